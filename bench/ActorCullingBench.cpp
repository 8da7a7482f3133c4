// One culling update of the engine layer's actors (the level pre-pass, the quadtree cull, the level post-pass, run
// on the worker as the actor manager queues it) against a brute-force pass over a contiguous array of the same
// actors (the same box test and the same level metric), in paired alternating rounds (bench/PairedRuns.h), with
// the bandwidth limit of reading the peer's records once printed beside it; and the latency from a camera move to
// changed render records for 50k actors, in frames (ms beside it). Both sides of a culling row must see the same
// visible count; each camera move must leave the records and level states a brute-force pass expects. A failed
// check fails the program.
//   ActorCullingBench                      default run (15 pairs per row)
//   VOREX_BENCH_PAIRS=21 ActorCullingBench
//   ActorCullingBench latency              one row only (cull, latency)
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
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
    Vorex::Bench::Check(oursVisible == peerVisible, "the update and the brute-force pass see the same actors");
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

// The shared render system's records: the instances of each mesh over its batches (main thread, under its lock).
using MeshCounts = std::map<const Platform::Mesh*, int>;

MeshCounts Records() {
    MeshCounts records;
    for (const auto& batch : RenderSystem::Instance().GetRenderBatchList())
        if (batch->GetInstanceCount() > 0)
            records[batch->m_Mesh.get()] += batch->GetInstanceCount();
    return records;
}

// A level actor's level state: what its next culling update starts from, and what one leaves.
struct LevelState {
    std::uint32_t mask = 0;
    bool fading = false;
    float fadeTime = 0;
    bool operator==(const LevelState&) const = default;

    static LevelState Of(const LODActor& actor) {
        return {actor.ActivedLODMask(), actor.Fade() == AnimatedFade::kFade, actor.FadeTime()};
    }
};

// The state of a shown actor after a culling update that selects `selected` with the time step `step`, by the rules
// of its cross-fade (every level's assets ready, as here): a fade starts towards a new level with both levels shown,
// and one under way only sums its steps until it reaches 1, when the mask becomes the level selected then, even where
// the camera came back meanwhile.
LevelState ExpectedState(LevelState state, std::uint32_t selected, float step) {
    if (!(step > 0) || selected == state.mask) {
        state.fading = false;
    } else if (!state.fading) {
        state = {state.mask | selected, true, 0};
    } else {
        state.fadeTime += step;
        if (state.fadeTime >= 1)
            state = {selected, false, state.fadeTime};
    }
    return state;
}

// The records a culling update at `view` must leave, found by brute force from the actors' states before it: the
// frustum's box test and the level metric for each actor, the fade rule above, one instance of each shown level's
// mesh per visible actor. `states` becomes each actor's expected state (a hidden one keeps its own).
MeshCounts ExpectedRecords(const std::vector<std::shared_ptr<LODActor>>& actors, std::vector<LevelState>& states,
                           const CommandParameters& view, float step,
                           const std::vector<const Platform::Mesh*>& meshes) {
    const auto planes = Platform::GeometryUtility::CalculateFrustumPlanes(view.m_WorldToProjectionMatrix);
    MeshCounts expected;
    for (std::size_t i = 0; i < actors.size(); ++i) {
        const LODActor& actor = *actors[i];
        if (!Platform::GeometryUtility::TestPlanesAABB(planes, actor.renderObject->m_Bounds))
            continue;
        int index = 0;
        const std::uint32_t selected = LODModule::IndexOfMetric(
            LODModule::CalculateScreenPercent(actor.WorldReferencePoint(), view.m_CameraPos), actor.LODValues(), index);
        states[i] = ExpectedState(states[i], selected, step);
        for (std::size_t level = 0; level < meshes.size(); ++level)
            if (states[i].mask & (1u << level))
                ++expected[meshes[level]];
    }
    return expected;
}

// Camera moves over 50k actors, back and forth between two places where a few thousand of them change level or
// visibility: the frames after the move's own frame until a draw sees the render records the move must leave, and
// the time from the move to that draw. What the move must leave is found by brute force for the new camera from the
// actors' states before it (ExpectedRecords): a move that comes back while the cross-fades it started still run must
// leave the records as they are (a fade goes on to its end whatever the camera selects meanwhile), so "the records
// changed" is no test of such a move, and only the moves the rules make change the records count in the frames.
// The frames follow the engine's order: each starts with the manager's tick (the scene queue drained, and in the
// move's frame the culling update queued after it) and draws last. The worker runs beside the main thread, which
// never waits for it, so the move's own draw may come before the update ran: it is not looked at. A frame's end is
// where the worker had its time.
void LatencyRow(int pairs) {
    constexpr int n = 50000;
    constexpr int kFrameCap = 1000;
    auto& manager = ActorManager::Instance();
    manager.Init({0, 0, 0}, {4096, 4096, 4096});
    auto asset = Template();
    std::vector<const Platform::Mesh*> meshes;
    for (const auto& group : asset->GetComponent<Manifest>()->renderEntityAsset->renderInfoGroups)
        meshes.push_back(group.renderInfos[0].mesh.get());
    std::vector<std::shared_ptr<LODActor>> actors;
    for (int i = 0; i < n; ++i)
        actors.push_back(std::static_pointer_cast<LODActor>(
            ActorGenerator::Generate(asset, static_cast<std::uint32_t>(i + 1), 70000, nullptr, nullptr,
                                     {static_cast<float>(i % 250) * 4 - 500, 0, static_cast<float>(i / 250) * 4},
                                     Platform::Quaternion::Identity(), {1, 1, 1})));
    WaitWorker();
    SceneCommandQueue::Instance().Drain();
    std::vector<double> frames, ms;
    std::vector<LevelState> states(actors.size());
    int unchanged = 0, late = 0, wrongRecords = 0, wrongActors = 0;
    for (int round = 0; round < pairs; ++round) {
        const CommandParameters view = Camera({0, 20, round % 2 ? -300.0f : -40.0f});
        OnWorker([&] {
            for (std::size_t i = 0; i < actors.size(); ++i)
                states[i] = LevelState::Of(*actors[i]);
        });
        const auto before = Records();
        MeshCounts expected, now;
        bool known = false;
        int frame = 0;
        using Clock = std::chrono::steady_clock;
        const auto start = Clock::now();
        Clock::duration aside{}; // the brute-force pass, not part of the move
        for (;; ++frame) {
            SceneCommandQueue::Instance().Drain();
            if (frame == 0) {
                ElvoraThread::Instance().EnqueueCommand(manager.Cmd_Update, view, true);
            } else {
                now = Records(); // the frame's draw
                if (!known) {
                    // The worker is idle here (the frame's end waited for it): the update's time step can be read.
                    const auto from = Clock::now();
                    expected = ExpectedRecords(actors, states, view, manager.LastPass().animationStep, meshes);
                    known = true;
                    aside += Clock::now() - from;
                }
                if (now == expected || frame == kFrameCap)
                    break;
            }
            WaitWorker(); // the frame's end: the worker had its time
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start - aside).count();
        // What the draw saw is all of it: nothing more arrives once the worker and the queue are done.
        WaitWorker();
        SceneCommandQueue::Instance().Drain();
        wrongRecords += Records() != expected;
        OnWorker([&] {
            for (std::size_t i = 0; i < actors.size(); ++i)
                wrongActors += LevelState::Of(*actors[i]) != states[i];
        });
        if (expected == before) {
            ++unchanged;
            late += frame != 1;
            continue;
        }
        frames.push_back(frame);
        ms.push_back(seconds * 1e3);
    }
    std::printf("camera move to changed render records, %d actors, %d moves (%d of them change nothing by the fade "
                "rule), load average %s:\n",
                n, pairs, unchanged, Vorex::Bench::LoadAverage().c_str());
    if (frames.empty()) {
        std::printf("  no move changed the records\n");
    } else {
        const auto f = Vorex::Bench::SpreadOf(frames), t = Vorex::Bench::SpreadOf(ms);
        std::printf("  %.0f frames after the move's own (%.0f-%.0f, p90 %.0f), %.1f ms (%.1f-%.1f, p90 %.1f) over the "
                    "%zu moves that change them\n",
                    f.median, f.min, f.max, f.p90, t.median, t.min, t.max, t.p90, frames.size());
    }
    std::printf("  goal: the records change within the frame after the move (1 frame)\n");
    Vorex::Bench::Check(wrongRecords == 0, "every move leaves the records a brute-force pass expects");
    Vorex::Bench::Check(wrongActors == 0, "every actor has the levels and fade a brute-force pass expects");
    Vorex::Bench::Check(late == 0, "a move that changes nothing keeps the expected records from the first draw");
    actors.clear();
    manager.Clear();
    WaitWorker();
    SceneCommandQueue::Instance().Drain();
    RenderSystem::Instance().Clear();
}

} // namespace

int main(int argc, char** argv) {
    Platform::Engine engine;
    ElvoraThread::Instance().Start();
    const int pairs = Vorex::Bench::PairCount(15);
    if (Vorex::Bench::RowWanted(argc, argv, "cull"))
        for (int n : {10000, 100000})
            CullRow(n, pairs);
    if (Vorex::Bench::RowWanted(argc, argv, "latency"))
        LatencyRow(pairs);
    ElvoraThread::Instance().Shutdown();
    return Vorex::Bench::CheckFailures() != 0;
}
