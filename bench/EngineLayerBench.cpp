// The engine layer's hot paths against plain peers doing the same work, in paired alternating rounds
// (bench/PairedRuns.h), each ratio printed beside its goal with its spread and the load average:
//   - render system: add and remove records (10k to 200k over 100 to 2000 keys) against a hash-keyed batch
//     lookup with the same first-non-full rule and the same dense swap-back slots; both end with the same batches;
//     a steady frame (draw of unchanged batches) is counted for allocations;
//   - worker queue: commands from the main thread to the worker, against a mutex and condition-variable queue;
//   - quadtree cull: the loose quadtree's frustum pass over 10k to 100k items against a six-plane scan of a
//     contiguous array of their boxes; both see the same visible count.
//   EngineLayerBench                      default run (15 pairs per row)
//   VOREX_BENCH_PAIRS=21 EngineLayerBench
//   EngineLayerBench worker               one row group alone (render, worker or cull), for profiling
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "bench/CountingNew.h"
#include "bench/PairedRuns.h"
#include "engine/core/ElvoraThread.h"
#include "engine/culling/QuadTreeNode.h"
#include "engine/render/RenderSystem.h"
#include "platform/engine/Engine.h"
#include "platform/render/Graphics.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"

namespace {

using namespace ElvoraEngine;
using Vorex::Bench::Pairs;

// ---- Render system -------------------------------------------------------------------------------------------

struct Keys {
    // The keys share one mesh and differ by material alone, so the peer can use the material's
    // address as its whole key.
    std::vector<RendererKey> keys;
    explicit Keys(int n) {
        auto mesh = std::make_shared<Platform::Mesh>();
        for (int i = 0; i < n; ++i)
            keys.push_back({mesh, std::make_shared<Platform::Material>()});
    }
};

// The peer: batches found through a hash of the key, the first of the key that is not full, dense slots.
struct PeerBatch {
    // Parallel arrays: slot i of both belongs to the same record, and that record's m_Index is i.
    // Each change to one must be made to the other.
    std::vector<RenderData*> records;
    std::vector<Platform::Matrix4x4> matrices;
};
struct PeerRenderer {
    // Owned through unique_ptr, so the raw pointers in `where` stay valid while a key's vector
    // grows or drops another batch.
    std::unordered_map<const void*, std::vector<std::unique_ptr<PeerBatch>>> byKey;
    std::unordered_map<RenderData*, PeerBatch*> where;
    // Goes through the key's batches in the order they were made and takes the first with fewer
    // than 1023 records, opening a new one when all are full. The record remembers its slot, and
    // `where` its batch, so Remove needs no search for either.
    void Add(const void* key, RenderData& r) {
        auto& batches = byKey[key];
        PeerBatch* target = nullptr;
        for (auto& b : batches)
            if (b->records.size() < 1023) {
                target = b.get();
                break;
            }
        if (!target)
            target = batches.emplace_back(std::make_unique<PeerBatch>()).get();
        // A slot is at most 1022, which fits the 16-bit index.
        r.m_Index = static_cast<std::int16_t>(target->records.size());
        target->records.push_back(&r);
        target->matrices.push_back(r.m_Matrix);
        where[&r] = target;
    }
    // Takes time independent of the batch's size. The record must have been added under this same
    // key: the key is used to find the vector an emptied batch is erased from.
    void Remove(const void* key, RenderData& r) {
        PeerBatch* b = where[&r];
        const std::size_t slot = static_cast<std::size_t>(r.m_Index), last = b->records.size() - 1;
        // The last record fills the hole, so the arrays stay dense. In a batch of 100, removing
        // slot 3 moves record 99 there, sets its m_Index to 3 and shortens both arrays to 99. When
        // the removed record is itself the last, nothing moves.
        if (slot != last) {
            b->records[slot] = b->records[last];
            b->records[slot]->m_Index = static_cast<std::int16_t>(slot);
            b->matrices[slot] = b->matrices[last];
        }
        b->records.pop_back();
        b->matrices.pop_back();
        r.m_Index = -1;
        where.erase(&r);
        // An emptied batch goes at once, so Batches() counts batches with records in them. The
        // key's own entry stays in the map with an empty vector and adds 0.
        if (b->records.empty()) {
            auto& batches = byKey[key];
            std::erase_if(batches, [b](const auto& p) { return p.get() == b; });
        }
    }
    std::size_t Batches() const {
        std::size_t n = 0;
        for (const auto& [key, batches] : byKey)
            n += batches.size();
        return n;
    }
};

// Adds every record, removes every other one and adds those back: 2 * records operations per round.
struct RenderRow {
    int records, keys;
};

// Each round builds both sides from nothing and reuses the same records, so a record must be back
// in its unregistered state before the next round starts.
void RenderRows(const std::vector<RenderRow>& rows, int pairs) {
    for (const RenderRow& row : rows) {
        Keys keys(row.keys);
        // Each side has its own records, because adding one writes its slot into the record
        // itself.
        std::vector<RenderData_Single> ours(static_cast<std::size_t>(row.records)), peer(ours.size());
        Pairs result;
        std::size_t oursBatches = 0, peerBatches = 0;
        for (int round = 0; round < pairs; ++round) {
            RenderSystem system;
            const double a = Vorex::Bench::SecondsOf([&] {
                for (std::size_t i = 0; i < ours.size(); ++i)
                    system.AddRenderer(keys.keys[i % keys.keys.size()], ours[i]);
                // The key counts in use are even, so record i and its key have the same parity.
                // Removing the even records therefore empties the even keys completely and leaves
                // the odd ones full: with 100 keys, 50 lose their batches here and get new ones in
                // the loop below.
                for (std::size_t i = 0; i < ours.size(); i += 2)
                    system.RemoveRenderer(ours[i]);
                for (std::size_t i = 0; i < ours.size(); i += 2)
                    system.AddRenderer(keys.keys[i % keys.keys.size()], ours[i]);
            });
            // Read before Clear, which would leave nothing to count; both steps are outside the
            // timed region.
            oursBatches = system.GetRenderBatchList().size();
            system.Clear();
            PeerRenderer other;
            const double b = Vorex::Bench::SecondsOf([&] {
                for (std::size_t i = 0; i < peer.size(); ++i)
                    other.Add(keys.keys[i % keys.keys.size()].pMaterial.get(), peer[i]);
                for (std::size_t i = 0; i < peer.size(); i += 2)
                    other.Remove(keys.keys[i % keys.keys.size()].pMaterial.get(), peer[i]);
                for (std::size_t i = 0; i < peer.size(); i += 2)
                    other.Add(keys.keys[i % keys.keys.size()].pMaterial.get(), peer[i]);
            });
            peerBatches = other.Batches();
            // The peer has no Clear. Its destructor frees the batches without touching the
            // records, so their slots are put back by hand to -1, the value Remove leaves.
            for (auto& r : peer)
                r.m_Index = -1;
            result.AddOurs(a);
            result.AddPeer(b);
        }
        // Compares the counts of the last round. With 100 records per key in each row, the peer
        // ends with one batch per key.
        if (oursBatches != peerBatches)
            std::printf("OUTPUT DIFFERS: %zu batches against %zu\n", oursBatches, peerBatches);
        // For 10,000 records: 10,000 added, 5,000 removed and 5,000 added back make 20,000
        // operations, printed as 20 k ops.
        const double ops = 2.0 * row.records;
        result.Print("render system add/remove, " + std::to_string(row.records) + " records over " +
                         std::to_string(row.keys) + " keys (" + std::to_string(oursBatches) + " batches each)",
                     "RenderSystem", "hash-keyed batches", Pairs::Figure::Throughput, ops / 1000, "k ops");
        std::printf("  goal: throughput ratio at or above 1 (the peer is another implementation of the job)\n");
    }
}

// The engine is declared first and the system last, so the system is destroyed while the records,
// keys and engine still exist.
void SteadyFrameAllocations() {
    Platform::Engine engine;
    Keys keys(100);
    std::vector<RenderData_Single> records(20000);
    RenderSystem system;
    for (std::size_t i = 0; i < records.size(); ++i)
        system.AddRenderer(keys.keys[i % keys.keys.size()], records[i]);
    // Three uncounted frames let buffers that grow on first use reach their size, so that the
    // count covers steady frames alone.
    for (int warm = 0; warm < 3; ++warm) {
        Platform::Graphics::BeginFrame();
        system.Render(true);
    }
    const long allocations = Vorex::Bench::AllocationsOf([&] {
        for (int frame = 0; frame < 100; ++frame) {
            Platform::Graphics::BeginFrame();
            // Frame f touches record f, which lies under key f because there are 100 keys; over
            // the 100 frames each key is touched once.
            system.SetDirty(records[static_cast<std::size_t>(frame)]); // a moved instance re-applies its batch
            system.Render(true);
        }
    });
    std::printf("render system steady frames: %ld allocations over 100 frames of %zu batches (goal: 0)\n", allocations,
                system.GetRenderBatchList().size());
}

// ---- Worker queue --------------------------------------------------------------------------------------------

constexpr int kCommands = 200000;

// The handler target of both queues. `sum` is a plain integer, so one thread at a time may run
// Fun_Count. The release on `ran` pairs with the waiter's acquire: once the waiter reads the full
// count, it also sees the final sum.
struct Counter {
    std::atomic<int> ran{0};
    // Adding 0 to 199,999 gives 19,999,900,000, more than 32 bits hold.
    std::uint64_t sum = 0;
    void Fun_Count(const CommandObject&, CommandParameters p) {
        sum += p.m_CustomUintData;
        ran.fetch_add(1, std::memory_order_release);
    }
};

// The peer: the same small command by value through a mutex and condition variable.
struct PeerCommand {
    // A null function is the stop mark that ends the worker's loop.
    void (*fn)(void*, const CommandParameters&);
    void* target;
    CommandParameters parameters;
};
class PeerWorker {
public:
    PeerWorker() : m_thread([this] { Loop(); }) {}
    // The stop mark goes in behind what is already queued, so earlier commands still run before
    // the join returns.
    ~PeerWorker() {
        Enqueue({nullptr, nullptr, {}});
        m_thread.join();
    }
    void Enqueue(PeerCommand c) {
        {
            std::lock_guard lock(m_mutex);
            m_queue.push_back(c);
        }
        // Notified after the lock is released, so the woken worker doesn't run straight into a
        // mutex the producer still holds.
        m_wake.notify_one();
    }

private:
    void Loop() {
        for (;;) {
            PeerCommand c;
            {
                std::unique_lock lock(m_mutex);
                // The predicate covers a command queued before the worker got here, as well as
                // spurious wake-ups.
                m_wake.wait(lock, [this] { return !m_queue.empty(); });
                // Copied out and popped under the lock, then run without it, so the producer can
                // go on queueing during a command.
                c = m_queue.front();
                m_queue.pop_front();
            }
            if (!c.fn)
                return;
            c.fn(c.target, c.parameters);
        }
    }
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<PeerCommand> m_queue;
    // Declared last: members are built in declaration order, and Loop uses the mutex, condition
    // variable and queue as soon as the thread starts.
    std::thread m_thread;
};

void WorkerRow(int pairs) {
    // Started once for all the rounds; the peer's thread is made anew each round, but before its
    // timing begins. Neither side's sample includes the start of a thread.
    ElvoraThread::Instance().Start();
    Pairs result;
    bool same = true;
    for (int round = 0; round < pairs; ++round) {
        Counter ours;
        const double a = Vorex::Bench::SecondsOf([&] {
            CommandParameters p;
            for (int i = 0; i < kCommands; ++i) {
                p.m_CustomUintData = static_cast<std::uint32_t>(i);
                ElvoraThread::Instance().EnqueueCommand(CommandFuntion::Bind<&Counter::Fun_Count>(&ours), p, false);
            }
            // The sample ends when the last command has run, not when it is queued. The wait also
            // keeps `ours` alive, since the commands hold its address and it dies with the round.
            while (ours.ran.load(std::memory_order_acquire) < kCommands)
                std::this_thread::yield();
        });
        Counter peer;
        double b = 0;
        {
            // This scope stops and joins the peer's thread outside the timed region.
            PeerWorker worker;
            b = Vorex::Bench::SecondsOf([&] {
                // A lambda without captures converts to the plain function pointer the command
                // needs. Fun_Count ignores its first argument, so null will do.
                PeerCommand c{
                    [](void* t, const CommandParameters& p) { static_cast<Counter*>(t)->Fun_Count(nullptr, p); },
                    &peer,
                    {}};
                for (int i = 0; i < kCommands; ++i) {
                    c.parameters.m_CustomUintData = static_cast<std::uint32_t>(i);
                    worker.Enqueue(c);
                }
                while (peer.ran.load(std::memory_order_acquire) < kCommands)
                    std::this_thread::yield();
            });
        }
        same &= ours.sum == peer.sum;
        result.AddOurs(a);
        result.AddPeer(b);
    }
    ElvoraThread::Instance().Shutdown();
    if (!same)
        std::printf("OUTPUT DIFFERS: the handlers saw different values\n");
    result.Print("worker queue, 200,000 commands main thread to worker", "ElvoraThread", "mutex+condvar deque",
                 Pairs::Figure::Throughput, kCommands, "commands");
    std::printf("  goal: throughput ratio at or above 1 (the peer is another implementation of the job)\n");
}

// ---- Quadtree cull -------------------------------------------------------------------------------------------

struct Box : IQuadTreeItem {
    void SetVisible(bool v) override { visible = v; }
    bool IsVisible() const override { return visible; }
    bool visible = false;
};

void CullRows(const std::vector<int>& sizes, int pairs) {
    // As a view matrix this lowers the world by 20, which puts the camera 20 above the plane of
    // the box centres.
    Platform::Matrix4x4 view = Platform::Matrix4x4::Translate({0, -20, 0});
    const Frustum frustum(Platform::Matrix4x4::Perspective(60, 16.0f / 9, 0.3f, 600) * view);
    for (int n : sizes) {
        std::vector<Box> items(static_cast<std::size_t>(n));
        std::vector<Platform::Bounds> flat(items.size());
        std::vector<std::uint8_t> flatVisible(items.size());
        QuadTreeNode<Box> root({0, 0, 0}, {4096, 4096, 4096});
        std::uint32_t seed = 7;
        auto next = [&] {
            // A fixed seed gives the same boxes on each run. The unsigned product wraps modulo
            // 2^32; the top 24 bits, divided by 2^24, give an exact float from 0 up to but not
            // including 1.
            seed = seed * 1664525u + 1013904223u;
            return static_cast<float>(seed >> 8) / 16777216.0f;
        };
        for (std::size_t i = 0; i < items.size(); ++i) {
            // The declarators are evaluated left to right, so the draws go to x, z and r in that
            // order: x and z lie within 2000 of the origin, r between 1 and 7.
            const float x = next() * 4000 - 2000, z = next() * 4000 - 2000, r = 1 + next() * 6;
            items[i].m_Bounds = {{x, 0, z}, {r, r, r}};
            flat[i] = items[i].m_Bounds;
            // The tree is given the address of an element, so `items` must not be resized while
            // the tree is in use.
            root.Insert(&items[i]);
        }
        Pairs result;
        std::size_t oursVisible = 0, peerVisible = 0;
        for (int round = 0; round < pairs; ++round) {
            const double a = Vorex::Bench::SecondsOf([&] { root.Trigger(frustum); });
            const double b = Vorex::Bench::SecondsOf([&] {
                for (std::size_t i = 0; i < flat.size(); ++i)
                    flatVisible[i] = Platform::GeometryUtility::TestPlanesAABB(frustum.Planes(), flat[i]);
            });
            // Counted after both timings, so that adding up the flags costs neither side anything.
            oursVisible = peerVisible = 0;
            for (std::size_t i = 0; i < items.size(); ++i) {
                oursVisible += items[i].visible;
                peerVisible += flatVisible[i];
            }
            result.AddOurs(a);
            result.AddPeer(b);
        }
        if (oursVisible != peerVisible)
            std::printf("OUTPUT DIFFERS: %zu visible against %zu\n", oursVisible, peerVisible);
        result.Print("quadtree cull of " + std::to_string(n) + " items (" + std::to_string(oursVisible) + " visible)",
                     "QuadTreeNode::Trigger", "six-plane scan of an array", Pairs::Figure::Throughput, n, "items");
        std::printf("  goal: throughput ratio at or above 1 (the peer is another implementation of the job)\n");
    }
}

} // namespace

int main(int argc, char** argv) {
    const int pairs = Vorex::Bench::PairCount(15);
    // One row group by name (render, worker, cull) when profiling it alone; all of them by default.
    const std::string only = argc > 1 ? argv[1] : "";
    // A name that matches no group runs nothing, and the program still returns 0.
    if (only.empty() || only == "render") {
        RenderRows({{10000, 100}, {50000, 500}, {200000, 2000}}, pairs);
        SteadyFrameAllocations();
    }
    if (only.empty() || only == "worker")
        WorkerRow(pairs);
    if (only.empty() || only == "cull")
        CullRows({10000, 100000}, pairs);
    return 0;
}
