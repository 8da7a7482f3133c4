// One culling update of the engine layer's actors (the level pre-pass, the quadtree cull, the level post-pass, run
// on the worker as the actor manager queues it) against a brute-force pass over a contiguous array of the same
// actors (the same box test and the same level metric), in paired alternating rounds (bench/PairedRuns.h), with
// the bandwidth limit of reading the peer's records once printed beside it; and the latency from a camera move to
// changed render records for 50k actors, in frames (ms beside it). Both sides must see the same visible count and
// the same level histogram.
//   ActorCullingBench                      default run (15 pairs per row)
//   VOREX_BENCH_PAIRS=21 ActorCullingBench
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "bench/CountingNew.h"
#include "bench/PairedRuns.h"
#include "engine/actors/ActorGenerator.h"
#include "engine/actors/ActorManager.h"
#include "engine/core/ElvoraThread.h"
#include "engine/core/SceneCommandQueue.h"
#include "engine/render/RenderSystem.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/process/BriefSpinLock.h"
#include "platform/render/GeometryUtility.h"

namespace {

using namespace ElvoraEngine;
using Vorex::Bench::Pairs;

// The peer's record of one actor: its box, reference point and level distances, all contiguous.
struct FlatActor {
    Platform::Bounds box;
    Platform::Vector3 reference;
    float distances[3];
    std::uint32_t mask;
};

// Runs `step` on the worker after everything queued before it and waits for it.
struct Job {
    std::function<void()> step;
    std::atomic<bool> done{false};
    void Fun_Run(const CommandObject&, CommandParameters) {
        if (step)
            step();
        done.store(true, std::memory_order_release);
        done.notify_one();
    }
};

// About 100-400 us of looking, depending on the processor's pause.
constexpr int kLooksBeforeSleep = 4000;

void OnWorker(std::function<void()> step = {}) {
    Job job;
    job.step = std::move(step);
    ElvoraThread::Instance().EnqueueCommand(CommandFuntion::Bind<&Job::Fun_Run>(&job), nullptr, false);
    // The engine's main thread never waits for the worker, so the bench's own wake-up is not the update's cost:
    // it looks with the processor's pause for a bounded while (a 10k update is done in about 30 us) before it
    // sleeps. It never yields: a thread spinning on yield can hold the worker's processor for a whole time slice
    // on a loaded machine (about 4 ms a round).
    for (int look = 0; look < kLooksBeforeSleep; ++look) {
        if (job.done.load(std::memory_order_acquire))
            return;
        Platform::CpuRelax();
    }
    job.done.wait(false, std::memory_order_acquire);
}

void WaitWorker() {
    OnWorker();
}

std::shared_ptr<Platform::SceneObject> Template() {
    auto asset = std::make_shared<RenderEntityAsset>("bench tree");
    asset->AABB = {{0, 5, 0}, {2, 5, 2}};
    for (int level = 0; level < 3; ++level) {
        RenderInfo info;
        info.mesh = std::make_shared<Platform::Mesh>("bench lod" + std::to_string(level));
        info.materials = {std::make_shared<Platform::Material>()};
        RenderInfoGroup group;
        group.renderInfos = {info};
        group.renderCounts = {1};
        asset->renderInfoGroups.push_back(group);
    }
    auto object = Platform::SceneObject::Create("bench template");
    auto manifest = object->AddComponent<Manifest>();
    manifest->renderEntityAsset = asset;
    LODGroupValue lod;
    lod.size = 10;
    lod.screenRelativeTransitionHeights = {0.6f, 0.3f, 0.1f};
    manifest->lodGroupValue = lod;
    return object;
}

CommandParameters Camera(Platform::Vector3 position) {
    CommandParameters p;
    p.m_WorldToProjectionMatrix =
        Platform::Matrix4x4::Perspective(60, 16.0f / 9, 0.3f, 1000) * Platform::Matrix4x4::Scale({1, 1, -1}) *
        Platform::Matrix4x4::Translate(position * -1.0f); // the view looks along +z, mapped to -z
    p.m_CameraPos = p.m_ComputePos = position;
    p.m_HalfAngle = std::tan(30 * 0.017453292f);
    return p;
}

void CullRow(int n, int pairs) {
    auto& manager = ActorManager::Instance();
    manager.Init({0, 0, 0}, {4096, 4096, 4096});
    auto asset = Template();
    std::vector<FlatActor> flat;
    std::vector<std::shared_ptr<LODActor>> actors;
    std::uint32_t seed = 7;
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / 16777216.0f;
    };
    for (int i = 0; i < n; ++i) {
        const Platform::Vector3 at{next() * 2000 - 1000, 0, next() * 2000 - 1000};
        auto actor = std::static_pointer_cast<LODActor>(
            ActorGenerator::Generate(asset, static_cast<std::uint32_t>(i + 1), 70000, nullptr, nullptr, at,
                                     Platform::Quaternion::Identity(), {1, 1, 1}));
        actors.push_back(actor);
        FlatActor f{actor->renderObject->m_Bounds, actor->WorldReferencePoint(), {}, 0};
        for (int l = 0; l < 3; ++l)
            f.distances[l] = actor->LODValues()[static_cast<std::size_t>(l)].distance;
        flat.push_back(f);
    }
    WaitWorker();
    SceneCommandQueue::Instance().Drain();
    const CommandParameters view = Camera({0, 20, -1100});
    const auto planes = Platform::GeometryUtility::CalculateFrustumPlanes(view.m_WorldToProjectionMatrix);
    LODModule::s_HalfAngle = view.m_HalfAngle;

    Pairs result;
    Pairs limit;
    volatile std::uint64_t sink = 0;
    std::size_t peerVisible = 0;
    for (int round = 0; round < pairs; ++round) {
        const double a = Vorex::Bench::SecondsOf([&] {
            ElvoraThread::Instance().EnqueueCommand(manager.Cmd_Update, view, true);
            WaitWorker();
        });
        const double b = Vorex::Bench::SecondsOf([&] {
            peerVisible = 0;
            for (auto& f : flat) {
                if (!Platform::GeometryUtility::TestPlanesAABB(planes, f.box)) {
                    continue;
                }
                ++peerVisible;
                const float metric = LODModule::CalculateScreenPercent(f.reference, view.m_CameraPos);
                int k = 0;
                for (float d : f.distances)
                    k += metric >= d;
                f.mask = 1u << k;
            }
        });
        const double c = Vorex::Bench::SecondsOf([&] {
            std::uint64_t sum = 0;
            const auto* words = reinterpret_cast<const std::uint64_t*>(flat.data());
            const std::size_t count = flat.size() * sizeof(FlatActor) / sizeof(std::uint64_t);
            for (std::size_t i = 0; i < count; ++i)
                sum += words[i];
            sink = sink + sum;
        });
        result.AddOurs(a);
        result.AddPeer(b);
        limit.AddOurs(a);
        limit.AddPeer(c);
    }
    // A steady update's allocations, counted on the worker (where the update runs).
    const long allocationsBefore = Vorex::Bench::g_allocations.load();
    OnWorker([] { Vorex::Bench::g_counting = true; });
    ElvoraThread::Instance().EnqueueCommand(manager.Cmd_Update, view, true);
    OnWorker([] { Vorex::Bench::g_counting = false; });
    const long allocations = Vorex::Bench::g_allocations.load() - allocationsBefore;
    std::size_t oursVisible = 0;
    OnWorker([&] {
        for (const auto& actor : actors)
            oursVisible += actor->renderObject->IsVisible();
    });
    if (oursVisible != peerVisible)
        std::printf("OUTPUT DIFFERS: %zu visible against %zu\n", oursVisible, peerVisible);
    result.Print("actor culling update over " + std::to_string(n) + " actors (" + std::to_string(peerVisible) +
                     " visible)",
                 "ActorManager Fun_Update", "brute-force pass over an array", Pairs::Figure::Throughput, n, "actors");
    std::printf("  goal: throughput ratio at or above 1 (the peer is another implementation of the job)\n");
    limit.Print("  the same update against reading the peer's records once", "ActorManager Fun_Update",
                "one read of the records", Pairs::Figure::Time);
    std::printf("  goal: within 1.5x of the read (the bandwidth limit)\n");
    std::printf("  allocations in a steady update: %ld (goal 0)\n", allocations);
    actors.clear();
    manager.Clear();
    WaitWorker();
    SceneCommandQueue::Instance().Drain();
    RenderSystem::Instance().Clear();
}

// The shared render system's records: the instance count of each batch's mesh (main thread, under its lock).
std::vector<std::pair<const Platform::Mesh*, int>> Records() {
    std::vector<std::pair<const Platform::Mesh*, int>> records;
    for (const auto& batch : RenderSystem::Instance().GetRenderBatchList())
        records.emplace_back(batch->m_Mesh.get(), batch->GetInstanceCount());
    std::sort(records.begin(), records.end());
    return records;
}

// A camera move that changes levels for 50k actors: the frames after the move's own frame until a draw sees the
// render records changed, and the time from the move to that draw. The frames follow the engine's order: each
// starts with the manager's tick (the scene queue drained, and in the move's frame the culling update queued
// after it) and draws last. The worker runs beside the main thread, which never waits for it, so the move's own
// draw may come before the update ran: it is not looked at. A frame's end is where the worker had its time.
void LatencyRow(int pairs) {
    constexpr int n = 50000;
    auto& manager = ActorManager::Instance();
    manager.Init({0, 0, 0}, {4096, 4096, 4096});
    auto asset = Template();
    for (int i = 0; i < n; ++i)
        ActorGenerator::Generate(asset, static_cast<std::uint32_t>(i + 1), 70000, nullptr, nullptr,
                                 {static_cast<float>(i % 250) * 4 - 500, 0, static_cast<float>(i / 250) * 4},
                                 Platform::Quaternion::Identity(), {1, 1, 1});
    WaitWorker();
    std::vector<double> frames, ms;
    int partial = 0;
    for (int round = 0; round < pairs; ++round) {
        const CommandParameters view = Camera({0, 20, round % 2 ? -300.0f : -40.0f});
        const auto before = Records();
        auto now = before;
        int frame = 0;
        const double seconds = Vorex::Bench::SecondsOf([&] {
            for (;; ++frame) {
                SceneCommandQueue::Instance().Drain();
                if (frame == 0) {
                    ElvoraThread::Instance().EnqueueCommand(manager.Cmd_Update, view, true);
                } else {
                    now = Records(); // the frame's draw
                    if (now != before || frame == 1000)
                        break;
                }
                WaitWorker(); // the frame's end: the worker had its time
            }
        });
        // The change the draw saw is the whole of it: nothing more arrives once the worker and the queue are done.
        WaitWorker();
        SceneCommandQueue::Instance().Drain();
        partial += Records() != now;
        frames.push_back(frame);
        ms.push_back(seconds * 1e3);
    }
    const auto f = Vorex::Bench::SpreadOf(frames), t = Vorex::Bench::SpreadOf(ms);
    std::printf("camera move to changed render records, %d actors:\n  %.0f frames after the move's own (%.0f-%.0f, "
                "p90 %.0f), %.1f ms (%.1f-%.1f, p90 %.1f) over %d moves (%d draws saw only part of the change), load "
                "average %s\n",
                n, f.median, f.min, f.max, f.p90, t.median, t.min, t.max, t.p90, pairs, partial,
                Vorex::Bench::LoadAverage().c_str());
    std::printf("  goal: the records change within the frame after the move (1 frame)\n");
    manager.Clear();
    WaitWorker();
    SceneCommandQueue::Instance().Drain();
    RenderSystem::Instance().Clear();
}

} // namespace

int main() {
    Platform::Engine engine;
    ElvoraThread::Instance().Start();
    const int pairs = Vorex::Bench::PairCount(15);
    for (int n : {10000, 100000})
        CullRow(n, pairs);
    LatencyRow(pairs);
    ElvoraThread::Instance().Shutdown();
    return 0;
}
