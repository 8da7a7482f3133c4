// Foliage against plain peers, in paired rounds (bench/PairedRuns.h):
//  - a culling and batching frame of N instances over K keys: the frustum detector's box test, then
//    AddRenderer, the draw pass and RemoveRenderer, against a plain loop doing the same tests with batches of
//    1023 found in a hash map and drawn the same way; steady frames are checked to allocate nothing;
//  - the indirect batch's UpdateBuffers of 200,000 instances against std::memcpy of the same bytes (the limit);
//  - queue-to-apply latency of the polled foliage worker against a condition-variable worker.
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "bench/CountingNew.h"
#include "bench/PairedRuns.h"
#include "foliage/render/IndirectBatch.h"
#include "foliage/render/RenderData.h"
#include "foliage/render/RenderSystem.h"
#include "foliage/runtime/FrustumDetector.h"
#include "foliage/runtime/GlobalDefine.h"
#include "foliage/runtime/ThreadWorker.h"
#include "platform/engine/Engine.h"
#include "platform/render/Graphics.h"
#include "platform/render/Material.h"
#include "platform/render/Texture2D.h"

namespace {

using namespace Foliage;
using Vorex::Bench::Pairs;

// A frustum looking down +z from the origin, 90 degrees wide, out to 1000.
FrustumDetector::Planes Frustum() {
    // One over the square root of 2, which makes the diagonal side normals unit length.
    const float s = 0.70710678f;
    // A point p is inside when normal · p + distance is not negative for all six planes. The side
    // planes reduce to |x| <= z and |y| <= z: (50, 0, 100) is inside, while (150, 0, 100) fails
    // the second plane with s * (100 - 150). The last two keep z between 0.3 and 1000.
    return {{{{s, 0, s}, 0}, {{-s, 0, s}, 0}, {{0, s, s}, 0}, {{0, -s, s}, 0}, {{0, 0, 1}, -0.3f}, {{0, 0, -1}, 1000}}};
}

struct Instance {
    Platform::Vector3 center;
    RenderData_Single record;
};

// Here the keys differ by mesh and share one material, so the peer hashes the mesh's address
// alone.
struct Keys {
    std::vector<std::shared_ptr<Platform::Mesh>> meshes;
    std::shared_ptr<Platform::Material> material = std::make_shared<Platform::Material>();
    explicit Keys(int n) {
        for (int i = 0; i < n; ++i)
            meshes.push_back(std::make_shared<Platform::Mesh>());
    }
};

// The peer: the same box tests, batches of 1023 matrices per key in a hash map, one instanced draw per batch.
struct PeerBatches {
    struct Batch {
        std::vector<Platform::Matrix4x4> matrices;
    };
    // Batches outlive the frame: they are emptied, not erased, so a warmed peer reuses its memory
    // just as the system under test is meant to.
    std::unordered_map<const Platform::Mesh*, std::vector<Batch>> byKey;
    std::size_t Frame(const std::vector<Instance>& instances, const Keys& keys, const FrustumDetector::Planes& planes) {
        // clear() keeps each vector's capacity. Without this pass, the matrices of the previous
        // frame would be drawn again.
        for (auto& [mesh, batches] : byKey)
            for (auto& b : batches)
                b.matrices.clear();
        std::size_t visible = 0;
        for (std::size_t i = 0; i < instances.size(); ++i) {
            if (!FrustumDetector::IntersectAABBFrustum(planes, instances[i].center, {1, 1, 1}))
                continue;
            ++visible;
            auto& batches = byKey[keys.meshes[i % keys.meshes.size()].get()];
            auto it =
                std::find_if(batches.begin(), batches.end(), [](const Batch& b) { return b.matrices.size() < 1023; });
            // Room for a full batch is reserved at once, so adding matrices to it never
            // reallocates. The iterator is taken again because emplace_back may have moved the
            // batches.
            if (it == batches.end()) {
                batches.emplace_back();
                batches.back().matrices.reserve(1023);
                it = batches.end() - 1;
            }
            it->matrices.push_back(instances[i].record.m_Matrix);
        }
        // Batches left empty this frame are skipped, so the number of draws can be compared with
        // the system's.
        for (auto& [mesh, batches] : byKey)
            for (auto& b : batches)
                if (!b.matrices.empty())
                    Platform::Graphics::DrawMeshInstanced(keys.meshes[0], 0, keys.material, b.matrices.data(),
                                                          static_cast<int>(b.matrices.size()), nullptr,
                                                          Platform::ShadowCastingMode::On, true, 0, nullptr,
                                                          Platform::LightProbeUsage::BlendProbes);
        return visible;
    }
};

// The producer's frame: it registers what it sees, lets the system draw, and takes back what it registered
// (a producer knows its own records; removing one never registered would only measure a refusal).
std::size_t OurFrame(std::vector<Instance>& instances, const Keys& keys, RenderSystem& system,
                     const FrustumDetector::Planes& planes, std::vector<RenderData*>& registered) {
    // Keeps the capacity that CullRows reserved for all the instances, so the push_back below
    // doesn't allocate.
    registered.clear();
    for (std::size_t i = 0; i < instances.size(); ++i) {
        if (!FrustumDetector::IntersectAABBFrustum(planes, instances[i].center, {1, 1, 1}))
            continue;
        // A record is listed when AddRenderer accepts it. The returned count is thus the accepted
        // records, and a refused one shows up as a difference from the peer's visible count.
        if (system.AddRenderer(keys.meshes[i % keys.meshes.size()], keys.material, instances[i].record, 0, 0,
                               Platform::ShadowCastingMode::On, true, Platform::LightProbeUsage::BlendProbes))
            registered.push_back(&instances[i].record);
    }
    system.Render(true);
    // Removal has to follow Render, or there would be nothing left to draw. It also leaves each
    // record free to be registered again in the next frame.
    for (RenderData* record : registered)
        system.RemoveRenderer(*record);
    return registered.size();
}

void CullRows(int pairs) {
    GlobalDefine::InstancedThreshold = 0;
    const auto planes = Frustum();
    // Instances and keys. That makes 10, 200 and 20 instances per key, all below 1023, so the peer
    // needs one batch for each key with something visible.
    for (const auto& [n, k] : {std::pair{10000, 1000}, {200000, 1000}, {200000, 10000}}) {
        Keys keys(k);
        std::vector<Instance> instances(static_cast<std::size_t>(n));
        for (std::size_t i = 0; i < instances.size(); ++i) {
            // A grid of 400 columns, x from -200 to 199, with rows 2 apart starting at z = -20.
            // Instance 8,250 is in column 250 and row 20, at (50, 0, 20), and is culled because
            // its x is well beyond its z. The last of 200,000 lies at z = 978, so the far plane
            // cuts nothing.
            instances[i].center = {static_cast<float>(i % 400) - 200, 0, static_cast<float>(i / 400) * 2.0f - 20};
            instances[i].record.m_Matrix = Platform::Matrix4x4::Translate(instances[i].center);
        }
        RenderSystem system;
        PeerBatches peer;
        std::vector<RenderData*> registered;
        registered.reserve(instances.size());
        // One untimed frame for each side, so the batches and maps exist before the first sample.
        OurFrame(instances, keys, system, planes, registered); // warm the pools
        peer.Frame(instances, keys, planes);
        Pairs result;
        std::size_t oursDraws = 0, peerDraws = 0, oursVisible = 0, peerVisible = 0;
        for (int round = 0; round < pairs; ++round) {
            // Called before each side's frame, so the recorded draws counted afterwards belong to
            // that side alone.
            Platform::Graphics::BeginFrame();
            result.AddOurs(
                Vorex::Bench::SecondsOf([&] { oursVisible = OurFrame(instances, keys, system, planes, registered); }));
            oursDraws = Platform::Graphics::Recording().instanced.size();
            Platform::Graphics::BeginFrame();
            result.AddPeer(Vorex::Bench::SecondsOf([&] { peerVisible = peer.Frame(instances, keys, planes); }));
            peerDraws = Platform::Graphics::Recording().instanced.size();
        }
        // Checks the last round; instances and planes don't change, so the rounds repeat the same
        // work.
        if (oursVisible != peerVisible || oursDraws != peerDraws)
            std::printf("OUTPUT DIFFERS: %zu visible in %zu draws against %zu in %zu\n", oursVisible, oursDraws,
                        peerVisible, peerDraws);
        // The counted frame starts from a new recording, like the timed ones, and comes after all
        // the rounds, when the buffers have grown.
        Platform::Graphics::BeginFrame();
        const long allocations =
            Vorex::Bench::AllocationsOf([&] { OurFrame(instances, keys, system, planes, registered); });
        result.Print("culling and batching frame, " + std::to_string(n) + " instances over " + std::to_string(k) +
                         " keys (" + std::to_string(oursVisible) + " visible, " + std::to_string(oursDraws) + " draws)",
                     "FrustumDetector + RenderSystem", "plain loop, hash-map batches", Pairs::Figure::Throughput, n,
                     "instances");
        std::printf("  steady frame allocations: %ld (goal 0)\n", allocations);
        std::printf("  goal: throughput ratio at or above 1 (the peer is another implementation of the job)\n");
    }
}

// 200 records of 1000 colours make the 200,000 instances. They share one mesh and one material,
// and the peer copies the same lists end to end.
void UpdateBuffersRow(int pairs) {
    constexpr int kRecords = 200, kPerRecord = 1000;
    auto mesh = std::make_shared<Platform::Mesh>();
    auto material = std::make_shared<Platform::Material>();
    std::deque<RenderDataIndirect> records(kRecords);
    RenderSystem system;
    for (auto& r : records) {
        r.m_Mesh = mesh;
        r.m_Material = material;
        r.m_InstancedBuffList.assign(kPerRecord, Platform::Color{1, 2, 3, 4});
        r.m_ValidNum = kPerRecord;
        system.AddRenderer(r);
    }
    // The first pass sets up the batch and is not timed.
    system.Render(true);
    // 1,048,576 colours, more than the 200,000 copied. The vector is built before the timing, so
    // the peer's samples hold no allocation.
    std::vector<Platform::Color> target(static_cast<std::size_t>(1024) * 1024);
    Pairs result;
    for (int round = 0; round < pairs; ++round) {
        // Marks the data as changed before each sample, outside the timing. The sample then covers
        // the whole Render call, draw pass included, and not just the copy.
        system.SetDirty();
        result.AddOurs(Vorex::Bench::SecondsOf([&] { system.Render(true); }));
        result.AddPeer(Vorex::Bench::SecondsOf([&] {
            std::size_t at = 0;
            for (const auto& r : records) {
                std::memcpy(target.data() + at, r.m_InstancedBuffList.data(), kPerRecord * sizeof(Platform::Color));
                at += kPerRecord;
            }
            // Nothing reads the copied data, so without this the compiler could drop the copies.
            benchmark::DoNotOptimize(target.data());
        }));
        Platform::Graphics::BeginFrame();
    }
    result.Print("indirect UpdateBuffers, 200,000 instances", "IndirectBatch", "std::memcpy of the same bytes",
                 Pairs::Figure::Time, 0, "");
    std::printf("  goal: time ratio at most 1.5 (memcpy is the limit)\n");
    system.Clear();
}

// Each job is queued after the previous one has finished, so a sample is 20 full round trips one
// after another and measures delay, not throughput.
void LatencyRow(int pairs) {
    constexpr int kJobs = 20;
    ThreadWorkerManager::OnInit(1);
    // The peer: one worker sleeping on a condition variable, woken per job.
    std::mutex lock;
    std::condition_variable wake;
    std::deque<std::function<void()>> queue;
    bool stop = false;
    // The thread uses the locals above by reference, so it has to be joined before this function
    // returns.
    std::thread peerWorker([&] {
        std::unique_lock held(lock);
        while (true) {
            wake.wait(held, [&] { return stop || !queue.empty(); });
            // Stop is tested before the queue, so a job still waiting would be dropped. None is:
            // the main thread waits for each job before it sets stop.
            if (stop)
                return;
            auto fn = std::move(queue.front());
            queue.pop_front();
            // The job runs without the mutex, which the main thread needs to queue the next one.
            held.unlock();
            fn();
            held.lock();
        }
    });
    Pairs result;
    for (int round = 0; round < pairs; ++round) {
        result.AddOurs(Vorex::Bench::SecondsOf([&] {
            for (int i = 0; i < kJobs; ++i) {
                auto job = std::make_shared<ThreadJob>();
                // A plain bool is enough as long as Apply runs inside Update on this thread. The
                // peer's flag is set by the other thread and has to be atomic.
                bool applied = false;
                job->Apply = [&](const std::shared_ptr<void>&) { applied = true; };
                ThreadWorkerManager::AddThreadJob(job);
                // The callback refers to `applied` on this stack frame, so the loop must not go on
                // to the next job before it has run.
                while (!applied)
                    ThreadWorkerManager::Update(); // the main thread's frames, as fast as they come
            }
        }));
        result.AddPeer(Vorex::Bench::SecondsOf([&] {
            for (int i = 0; i < kJobs; ++i) {
                std::atomic<bool> done{false};
                {
                    std::lock_guard held(lock);
                    queue.push_back([&] { done = true; });
                }
                wake.notify_one();
                while (!done)
                    std::this_thread::yield();
            }
        }));
    }
    {
        // Set under the mutex: otherwise the change could fall between the worker's test of the
        // predicate and its sleep, the notify would be missed and the join would never return.
        std::lock_guard held(lock);
        stop = true;
    }
    wake.notify_one();
    peerWorker.join();
    ThreadWorkerManager::OnExit();
    result.Print("queue-to-apply latency, 20 jobs one after another", "polled ThreadWorker",
                 "condition-variable worker", Pairs::Figure::Time, 0, "");
    std::printf("  goal: time ratio at or below 1 (the peer is another implementation of the job); the polled\n"
                "  design wakes on its 17 ms period by intent\n");
}

} // namespace

// Rows by name on the command line ("cull", "buffers", "latency"; all without one), so one row can be profiled alone.
int main(int argc, char** argv) {
    // Declared before the rows run, so one engine serves them all and outlives their systems.
    Platform::Engine engine;
    const int pairs = Vorex::Bench::PairCount(15);
    const auto wanted = [&](std::string_view row) { return Vorex::Bench::RowWanted(argc, argv, row); };
    if (wanted("cull"))
        CullRows(pairs);
    if (wanted("buffers"))
        UpdateBuffersRow(pairs);
    if (wanted("latency"))
        LatencyRow(pairs);
    return 0;
}
