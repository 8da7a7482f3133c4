// The native memory layer against the allocators users would otherwise pick, every peer on the same operation
// stream in one process, rounds in alternating order (A B C, then C B A), every ratio taken inside a round and
// given as a median with its spread (bench/PairedRuns.h):
// - the frame pattern: a few thousand temporary blocks of 8 to 256 bytes per frame, then the frame ends
//   (AllocatorManager Temp + ClearTemp; malloc and one free per block; a monotonic buffer resource over the
//   same 1 MiB; a plain pointer bump, the floor, and that floor with a header and record per block, its state
//   in registers or in memory between calls);
// - persistent blocks of 16 B to 64 KiB, 80 % below 256 B, allocated and freed in a random order on 1 and 8
//   threads (AllocatorManager Persistent; glibc malloc; jemalloc; mimalloc, the last two loaded privately so
//   that glibc's malloc stays glibc's);
// - MemValidate against a plain null test, the containers' cost per liveness check.
// Every peer writes the first and last byte of each block and reads them back before releasing it; the sums
// are compared, so a peer that skipped work would show.
// "heaps alone" is the persistent allocator called directly, the share of the heaps and their catalogues.
// What the peers skip: ours records every block and checks every release against its record table (a stale or
// double free is a no-op); a persistent block takes its heap's lock and the main table's lock, a temporary one
// bumps in its thread's region and records in its thread's batch without a lock; malloc and the buffer resource
// check nothing; the buffer resource and the bump pointer are single-threaded.
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory_resource>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/PairedRuns.h"

#include "native/core/memory/AllocatorManager.h"
#include "native/core/memory/IAllocator.h"
#include "native/core/memory/QmDebug.h"

namespace {

using framework::Native::core::AllocatorManager;
using framework::Native::core::AllocatorType;
using framework::Native::core::NativePtr;
using Clock = std::chrono::steady_clock;

const int kRounds = Vorex::Bench::PairCount(15); // paired rounds

using Vorex::Bench::Pairs;

// Per scenario: every peer's round times, in round order (so round i of one peer pairs with round i of ours),
// and the check sums that must agree, for the summary.
std::map<std::string, std::map<std::string, std::vector<double>>> g_times;
std::map<std::string, std::map<std::string, std::uint64_t>> g_sums;
std::vector<std::string> g_notes;

// Runs every peer once per round, in alternating order (A B C, then C B A), so that a drift of the machine's
// load or of the caches does not always favour the same peer; `timed` runs one peer and returns its seconds.
template <class PeerList, class Timed>
void AlternatingRounds(const std::string& scenario, const PeerList& peers, Timed timed) {
    for (int round = 0; round < kRounds; ++round) {
        for (std::size_t k = 0; k < peers.size(); ++k) {
            const auto& [name, run] = peers[round % 2 == 0 ? k : peers.size() - 1 - k];
            std::uint64_t sum = 0;
            g_times[scenario][name].push_back(timed(run, sum));
            g_sums[scenario][name] = sum;
        }
    }
}

void Touch(void* p, int size, std::uint8_t v) {
    auto* b = static_cast<std::uint8_t*>(p);
    b[0] = v;
    b[size - 1] = v;
}
std::uint64_t Read(const void* p, int size) {
    auto* b = static_cast<const std::uint8_t*>(p);
    return b[0] + b[size - 1];
}

// ---- peers loaded privately -------------------------------------------------------------------------------

struct LoadedAllocator {
    std::string name;
    void* (*alloc)(std::size_t) = nullptr;
    void (*release)(void*) = nullptr;
};

std::vector<LoadedAllocator> LoadPeers() {
    std::vector<LoadedAllocator> peers;
    const struct {
        const char* name;
        const char* library;
        const char* alloc;
        const char* release;
    } wanted[] = {{"jemalloc", "libjemalloc.so.2", "malloc", "free"},
                  {"mimalloc", "libmimalloc.so.2", "mi_malloc", "mi_free"}};
    for (const auto& w : wanted) {
        // Local and deep-bound: the library serves only the calls made through these pointers.
        void* handle = dlopen(w.library, RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND);
        if (!handle) {
            g_notes.push_back(std::string(w.name) + " not measured: " + dlerror());
            continue;
        }
        LoadedAllocator peer{w.name, reinterpret_cast<void* (*)(std::size_t)>(dlsym(handle, w.alloc)),
                             reinterpret_cast<void (*)(void*)>(dlsym(handle, w.release))};
        if (peer.alloc && peer.release)
            peers.push_back(peer);
    }
    return peers;
}

// ---- the frame pattern ------------------------------------------------------------------------------------

constexpr int kFrameBlocks = 3000;
constexpr int kFrames = 200;
constexpr std::size_t kFrameBuffer = 1 << 20;

const std::vector<int>& FrameSizes() {
    static const std::vector<int> sizes = [] {
        std::mt19937 random(11);
        std::vector<int> s(kFrameBlocks);
        for (int& v : s)
            v = 8 + static_cast<int>(random() % 249);
        return s;
    }();
    return sizes;
}

template <class Alloc, class EndFrame> std::uint64_t RunFrames(Alloc alloc, EndFrame endFrame) {
    const std::vector<int>& sizes = FrameSizes();
    std::vector<void*> blocks(sizes.size());
    std::uint64_t sum = 0;
    for (int f = 0; f < kFrames; ++f) {
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            blocks[i] = alloc(sizes[i]);
            Touch(blocks[i], sizes[i], static_cast<std::uint8_t>(i));
        }
        for (std::size_t i = 0; i < sizes.size(); ++i)
            sum += Read(blocks[i], sizes[i]);
        endFrame(blocks);
    }
    return sum;
}

struct FloorCursor {
    std::size_t at;
    std::int32_t count;
    std::uint32_t id;
};

// The frames through the floor allocator over `buffer`. With `stateKept` its cursor, count and id are read and
// written as relaxed atomics of a thread-local cursor that starts a cache line, so that the block stores between
// calls cannot fold them into registers; without, they are a local cursor the compiler keeps in registers (the
// alignment stays off the type: an over-aligned local was kept on the stack, one store per block).
template <bool stateKept> std::uint64_t FloorFrames(std::uint8_t* buffer) {
    static std::uint64_t records[2 * kFrameBlocks];
    alignas(64) static thread_local FloorCursor kept{};
    FloorCursor local{};
    FloorCursor& c = stateKept ? kept : local;
    auto load = [](auto& field) {
        if constexpr (stateKept)
            return std::atomic_ref(field).load(std::memory_order_relaxed);
        else
            return field;
    };
    auto store = [](auto& field, auto value) {
        if constexpr (stateKept)
            std::atomic_ref(field).store(value, std::memory_order_relaxed);
        else
            field = value;
    };
    return RunFrames(
        [&](int size) {
            const std::size_t at = load(c.at);
            const std::int32_t count = load(c.count);
            const std::uint32_t id = load(c.id) + 1;
            std::uint8_t* p = buffer + at;
            const std::uint64_t header = (std::uint64_t{id} << 32) | static_cast<std::uint32_t>(~count);
            std::memcpy(p, &header, sizeof header);
            records[2 * count] = reinterpret_cast<std::uintptr_t>(p);
            records[2 * count + 1] = header;
            benchmark::DoNotOptimize(records);
            store(c.count, count + 1);
            store(c.id, id);
            store(c.at, at + ((static_cast<std::size_t>(size) + 7) & ~std::size_t{7}) + 8);
            return static_cast<void*>(p + 8);
        },
        [&](std::vector<void*>&) {
            c.at = 0;
            c.count = 0;
        });
}

void BM_TempFrames(benchmark::State& state) {
    AllocatorManager::Init();
    alignas(16) static std::uint8_t buffer[kFrameBuffer];
    auto* tempAllocator = AllocatorManager::AllocatorOf(AllocatorType::Temp);
    std::vector<std::pair<std::string, std::function<std::uint64_t()>>> peers = {
        {"Temp",
         [] {
             return RunFrames([](int size) { return AllocatorManager::Alloc(size, AllocatorType::Temp).ToPointer(); },
                              [](std::vector<void*>&) { AllocatorManager::ClearTemp(); });
         }},
        {"malloc/free",
         [] {
             return RunFrames([](int size) { return std::malloc(static_cast<std::size_t>(size)); },
                              [](std::vector<void*>& blocks) {
                                  for (void* p : blocks)
                                      std::free(p);
                              });
         }},
        {"pmr monotonic",
         [] {
             std::pmr::monotonic_buffer_resource resource(buffer, kFrameBuffer, std::pmr::null_memory_resource());
             return RunFrames([&](int size) { return resource.allocate(static_cast<std::size_t>(size), 8); },
                              [&](std::vector<void*>&) { resource.release(); });
         }},
        {"pointer bump",
         [] {
             std::size_t at = 0;
             return RunFrames(
                 [&](int size) {
                     void* p = buffer + at;
                     at += (static_cast<std::size_t>(size) + 7) & ~std::size_t{7};
                     return p;
                 },
                 [&](std::vector<void*>&) { at = 0; });
         }},
        // The floor of what a temporary block must cost: the bump, the 8-byte header and a 16-byte record
        // appended to an array, with no thread slot, version or bounds checks.
        {"bump+header+record", [] { return FloorFrames<false>(buffer); }},
        // The same floor with its cursor, count and id kept in memory between calls, as any allocator called
        // from elsewhere must keep its own: the share of Temp's cost that loading and storing that state takes.
        {"floor, state kept", [] { return FloorFrames<true>(buffer); }},
        // Where the time goes: the temporary allocator's own per-thread bump through its virtual Alloc, without
        // the manager's header, size checks and record table.
        {"TempAllocator alone",
         [tempAllocator] {
             return RunFrames([&](int size) { return tempAllocator->Alloc((size + 15) & ~7).ToPointer(); },
                              [](std::vector<void*>&) { AllocatorManager::ClearTemp(); });
         }},
    };
    for (auto _ : state) {
        AlternatingRounds("frames", peers, [](const std::function<std::uint64_t()>& run, std::uint64_t& sum) {
            const auto start = Clock::now();
            sum = run();
            return std::chrono::duration<double>(Clock::now() - start).count();
        });
        state.SetIterationTime(Vorex::Bench::Median(g_times["frames"]["Temp"]));
    }
    AllocatorManager::Dispose();
}

// ---- persistent blocks on 1 and 8 threads -----------------------------------------------------------------

constexpr int kSlots = 1024;
constexpr int kOps = 200000;

struct Op {
    int slot;
    int size;
};

std::vector<Op> Stream(unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0, 1);
    std::vector<Op> ops(kOps);
    for (Op& op : ops) {
        op.slot = static_cast<int>(random() % kSlots);
        // 80 % from 16 to 255 bytes, the rest log-uniform from 256 B to 64 KiB.
        op.size = unit(random) < 0.8 ? 16 + static_cast<int>(random() % 240)
                                     : static_cast<int>(std::exp(std::log(256.0) + unit(random) * std::log(256.0)));
    }
    return ops;
}

template <class Alloc, class Release>
std::uint64_t RunStream(const std::vector<Op>& ops, Alloc alloc, Release release) {
    std::vector<void*> slot(kSlots, nullptr);
    std::vector<int> size(kSlots, 0);
    std::uint64_t sum = 0;
    for (const Op& op : ops) {
        if (void* p = slot[static_cast<std::size_t>(op.slot)]) {
            sum += Read(p, size[static_cast<std::size_t>(op.slot)]);
            release(p);
        }
        void* p = alloc(op.size);
        Touch(p, op.size, static_cast<std::uint8_t>(op.size));
        slot[static_cast<std::size_t>(op.slot)] = p;
        size[static_cast<std::size_t>(op.slot)] = op.size;
    }
    for (std::size_t i = 0; i < slot.size(); ++i) {
        if (slot[i]) {
            sum += Read(slot[i], size[i]);
            release(slot[i]);
        }
    }
    return sum;
}

using StreamRunner = std::function<std::uint64_t(const std::vector<Op>&)>;

// Wall time until every thread has run its own stream, started together: from the first thread's start to the
// last one's end, as the threads themselves read the clock (on a loaded machine the main thread may wake from
// the barrier only after the workers are done, so its own clock would miss their work).
double OnThreads(int threads, const std::vector<std::vector<Op>>& streams, const StreamRunner& run,
                 std::uint64_t& sum) {
    std::barrier start(threads);
    std::atomic<std::uint64_t> total{0};
    std::vector<Clock::time_point> begins(static_cast<std::size_t>(threads)), ends(begins);
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
        pool.emplace_back([&, t] {
            start.arrive_and_wait();
            begins[static_cast<std::size_t>(t)] = Clock::now();
            total += run(streams[static_cast<std::size_t>(t)]);
            ends[static_cast<std::size_t>(t)] = Clock::now();
        });
    }
    for (auto& thread : pool)
        thread.join();
    sum = total.load();
    return std::chrono::duration<double>(*std::max_element(ends.begin(), ends.end()) -
                                         *std::min_element(begins.begin(), begins.end()))
        .count();
}

void BM_Persistent(benchmark::State& state) {
    const int threads = static_cast<int>(state.range(0));
    const std::string scenario = "persistent x" + std::to_string(threads);
    // Heaps large enough that eight threads' live blocks never reach the heap limit.
    AllocatorManager::Init(64 << 20, 32 << 20);
    std::vector<std::vector<Op>> streams;
    for (int t = 0; t < threads; ++t)
        streams.push_back(Stream(100u + static_cast<unsigned>(t)));
    std::vector<std::pair<std::string, StreamRunner>> peers = {
        {"Persistent",
         [](const std::vector<Op>& ops) {
             return RunStream(
                 ops, [](int size) { return AllocatorManager::Alloc(size, AllocatorType::Persistent).ToPointer(); },
                 [](void* p) { AllocatorManager::Free(NativePtr(p)); });
         }},
        {"glibc malloc",
         [](const std::vector<Op>& ops) {
             return RunStream(
                 ops, [](int size) { return std::malloc(static_cast<std::size_t>(size)); },
                 [](void* p) { std::free(p); });
         }},
    };
    // Where the time goes: the heaps alone, without the manager's header, record table and its lock.
    auto* persistent = AllocatorManager::AllocatorOf(AllocatorType::Persistent);
    peers.emplace_back("heaps alone", [persistent](const std::vector<Op>& ops) {
        return RunStream(
            ops, [&](int size) { return persistent->Alloc(size).ToPointer(); },
            [&](void* p) { persistent->Free(NativePtr(static_cast<std::uint8_t*>(p))); });
    });
    for (const LoadedAllocator& peer : LoadPeers()) {
        peers.emplace_back(peer.name, [peer](const std::vector<Op>& ops) {
            return RunStream(
                ops, [&](int size) { return peer.alloc(static_cast<std::size_t>(size)); },
                [&](void* p) { peer.release(p); });
        });
    }
    for (auto _ : state) {
        AlternatingRounds(scenario, peers, [&](const StreamRunner& run, std::uint64_t& sum) {
            return OnThreads(threads, streams, run, sum);
        });
        state.SetIterationTime(Vorex::Bench::Median(g_times[scenario]["Persistent"]));
    }
    AllocatorManager::Dispose();
}

// ---- MemValidate against a null test ----------------------------------------------------------------------

constexpr int kChecked = 4096;
constexpr int kPasses = 500;

void BM_Validate(benchmark::State& state) {
    AllocatorManager::Init();
    // Containers keep their buffers in persistent blocks; system blocks lie outside the heaps, so their check
    // finds them by address under the main table's lock.
    std::vector<std::uint8_t*> persistent, system;
    for (int i = 0; i < kChecked; ++i) {
        persistent.push_back(AllocatorManager::Alloc(24 + (i % 5) * 8, AllocatorType::Persistent).ToPointer());
        system.push_back(AllocatorManager::Alloc(24 + (i % 5) * 8, AllocatorType::System).ToPointer());
    }
    auto& times = g_times["validate"];
    auto timed = [&](const std::string& name, const std::vector<std::uint8_t*>& blocks, auto check) {
        const auto start = Clock::now();
        std::uint64_t live = 0;
        for (int pass = 0; pass < kPasses; ++pass) {
            for (std::uint8_t* p : blocks) {
                benchmark::DoNotOptimize(p);
                live += check(p) ? 1 : 0;
            }
        }
        times[name].push_back(std::chrono::duration<double>(Clock::now() - start).count());
        g_sums["validate"][name] = live;
    };
    auto validate = [](const std::uint8_t* p) { return AllocatorManager::MemValidate(p); };
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            if (round % 2 == 1)
                timed("MemValidate system", system, validate);
            timed("MemValidate", persistent, validate);
            timed("null test", persistent, [](const std::uint8_t* p) { return p != nullptr; });
            if (round % 2 == 0)
                timed("MemValidate system", system, validate);
        }
        state.SetIterationTime(Vorex::Bench::Median(times["MemValidate"]));
    }
    for (std::uint8_t* p : persistent)
        AllocatorManager::Free(p);
    for (std::uint8_t* p : system)
        AllocatorManager::Free(p);
    AllocatorManager::Dispose();
}

BENCHMARK(BM_TempFrames)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Persistent)->Arg(1)->Arg(8)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Validate)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

Vorex::Bench::Spread RatioOf(const std::string& scenario, const std::string& ours, const std::string& peer) {
    Pairs pairs;
    for (double t : g_times[scenario][ours])
        pairs.AddOurs(t);
    for (double t : g_times[scenario][peer])
        pairs.AddPeer(t);
    return pairs.Ratio(Pairs::Figure::Time);
}

// Each peer's median time per operation (min-max, p90), and the ratio ours / peer taken inside each round
// (median, min-max, p90), with the output check.
void PrintScenario(const std::string& scenario, const std::string& ours, double perOp, const char* unit) {
    const auto& times = g_times[scenario];
    const auto& sums = g_sums[scenario];
    if (!times.contains(ours))
        return;
    std::printf("\n%s (%d rounds in alternating order; time per op: median (min-max, p90); ratio = our time / "
                "peer time, per round):\n",
                scenario.c_str(), kRounds);
    for (const auto& [name, t] : times) {
        const Vorex::Bench::Spread s = Vorex::Bench::SpreadOf(t);
        const double k = 1e9 / perOp;
        std::printf("  %-20s %9.2f %-8s (%.2f-%.2f, p90 %.2f)", name.c_str(), s.median * k, unit, s.min * k, s.max * k,
                    s.p90 * k);
        if (name != ours) {
            const Vorex::Bench::Spread r = RatioOf(scenario, ours, name);
            std::printf("  ratio %.3f (%.3f-%.3f, p90 %.3f)", r.median, r.min, r.max, r.p90);
        }
        std::printf("%s\n", sums.at(name) == sums.at(ours) ? "" : "   OUTPUT DIFFERS");
    }
}

// The goal line of one pair: ours / peer per round against `limit` (our time at most `limit` times the peer's).
void PrintGoal(const std::string& scenario, const std::string& ours, const std::string& peer, double limit,
               const char* goal) {
    if (!g_times[scenario].contains(ours) || !g_times[scenario].contains(peer))
        return;
    const Vorex::Bench::Spread r = RatioOf(scenario, ours, peer);
    std::printf("  goal: %s: %s / %s = %.3f (%.3f-%.3f, p90 %.3f), %s; load average %s\n", goal, ours.c_str(),
                peer.c_str(), r.median, r.min, r.max, r.p90, r.median <= limit ? "met" : "MISSED",
                Vorex::Bench::LoadAverage().c_str());
}

} // namespace

int main(int argc, char** argv) {
    // jemalloc uses initial-exec thread-local storage; loading it privately needs room in the static TLS
    // block, which glibc sizes at start-up: run again with that room once.
    if (!std::getenv("VOREX_BENCH_TLS")) {
        const char* tunables = std::getenv("GLIBC_TUNABLES");
        std::string value = tunables ? std::string(tunables) + ":" : std::string();
        value += "glibc.rtld.optional_static_tls=16384";
        setenv("GLIBC_TUNABLES", value.c_str(), 1);
        setenv("VOREX_BENCH_TLS", "1", 1);
        execv("/proc/self/exe", argv);
    }
    VeRaze::QmDebug::SetLevel(VeRaze::QmDebug::LogLevel::Error); // heap creation warnings are expected here
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("\nmachine: %u hardware threads; the figures below are medians, so load elsewhere mostly "
                "cancels out of the ratios\n",
                std::thread::hardware_concurrency());
    PrintScenario("frames", "Temp", static_cast<double>(kFrames) * kFrameBlocks, "ns/block");
    PrintGoal("frames", "Temp", "malloc/free", 0.2, "Temp + ClearTemp at least 5x faster than malloc/free");
    if (g_times["frames"].contains("Temp")) {
        auto median = [](const char* name) {
            return Vorex::Bench::Median(g_times["frames"][name]) / (kFrames * kFrameBlocks) * 1e9;
        };
        std::printf("  floor (pointer bump) %.2f ns/block; with the header and record every block carries %.2f; Temp "
                    "spends %.2f ns/block above that (thread slot and version check, region and batch bounds)\n",
                    median("pointer bump"), median("bump+header+record"),
                    median("Temp") - median("bump+header+record"));
        std::printf(
            "  the same with its state kept in memory between calls %.2f ns/block; Temp spends %.2f above that\n",
            median("floor, state kept"), median("Temp") - median("floor, state kept"));
    }
    PrintScenario("persistent x1", "Persistent", kOps, "ns/op");
    PrintGoal("persistent x1", "Persistent", "glibc malloc", 2.0, "Persistent within 2x of glibc malloc, 1 thread");
    PrintScenario("persistent x8", "Persistent", kOps, "ns/op"); // wall time over one thread's stream
    PrintGoal("persistent x8", "Persistent", "glibc malloc", 2.0, "Persistent within 2x of glibc malloc, 8 threads");
    PrintScenario("validate", "MemValidate", static_cast<double>(kPasses) * kChecked, "ns/check");
    for (const std::string& note : g_notes)
        std::printf("note: %s\n", note.c_str());
    return 0;
}
