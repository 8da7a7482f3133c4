// The world's object-block tick: the streaming tick of the big-world manager over a root block of 100k objects
// (one slice of its slots checked per tick, with the view moving a little every tick so each slot's perspective
// distance is taken and compared with its load and unload bands; nothing is near enough to load), against a linear
// scan computing the same perspective distance and the same band tests over a contiguous array of the slice's
// centres (the limit: a plain loop). Both sides must find the same number of slots in their load band (none). The
// row is slots checked per ms, paired and alternating (bench/PairedRuns.h), with the goal of the plain-loop
// baseline (our time within 1.5x) and the allocations of a steady tick (goal: none).
// Then a streaming tick of a world with 2,000 actors (every object loaded, the view moving a little) against one
// culling update of the same actors on the engine's worker: no allocation in a steady tick (counting allocator),
// and the tick's time beside the culling update's (goal: within 1.5x of it).
//   ObjectBlockBench                      default run (15 pairs)
//   VOREX_BENCH_PAIRS=21 ObjectBlockBench
#include <any>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

#include "bench/CountingNew.h"
#include "bench/PairedRuns.h"
#include "engine/actors/ActorManager.h"
#include "engine/actors/LODActor.h"
#include "engine/assets/IAssetLoader.h"
#include "engine/core/ElvoraThread.h"
#include "engine/core/SceneCommandQueue.h"
#include "engine/instances/Manifest.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/Camera.h"
#include "world/config/BigWorldPaths.h"
#include "world/streaming/BigWorldActorProxy.h"
#include "world/streaming/BigWorldManager.h"
#include "world/streaming/ObjectsBlock.h"
#include "world/streaming/ObjectsBlockManager.h"

namespace {

using namespace Elvora;
using Vorex::Bench::Pairs;

constexpr int kObjects = 100'000;
constexpr int kTicks = 60;

// Answers the root block at once and counts object loads; answers them with `object` when it is set.
class BlockLoader : public ElvoraEngine::IAssetLoader {
public:
    std::shared_ptr<Platform::Object> root, object;
    int objectLoads = 0;
    void LoadAssetAsync(const std::string& path, ElvoraEngine::AssetLoadCallback callback, std::any param) override {
        LoadAssetAsync(path, ElvoraEngine::kAnyAssetType, std::move(callback), std::move(param));
    }
    void LoadAssetAsync(const std::string& path, const std::string&, ElvoraEngine::AssetLoadCallback callback,
                        std::any param) override {
        if (path == BigWorldPaths::RootObjectBlock("W"))
            callback(std::make_shared<ElvoraEngine::AssetRef>(path, root), param);
        else if (path.starts_with("opt_") && ++objectLoads && object) // the persistent root and lightmap table are not
            callback(std::make_shared<ElvoraEngine::AssetRef>(path, object), param);
    }
    void Release(const std::shared_ptr<ElvoraEngine::IAssetRef>&) override {}
    void UnloadAllAsset() override {}
    void LoadSceneAsync(const std::string&, Platform::LoadSceneMode, ElvoraEngine::SceneProgressCallback,
                        std::any) override {}
    void UnloadSceneAsync(const std::string&, ElvoraEngine::SceneProgressCallback, std::any) override {}
};

// The peer's record: a slot's centre and bands, contiguous.
struct FlatSlot {
    Platform::Vector3 centre;
    float loadDistance, unloadDistance;
};

// Runs `step` on the engine's worker after everything queued before it and waits for it.
struct Job {
    std::atomic<bool> done{false};
    void Fun_Run(const ElvoraEngine::CommandObject&, ElvoraEngine::CommandParameters) {
        done.store(true, std::memory_order_release);
    }
};
void WaitWorker() {
    Job job;
    ElvoraEngine::ElvoraThread::Instance().EnqueueCommand(ElvoraEngine::CommandFuntion::Bind<&Job::Fun_Run>(&job),
                                                          nullptr, false);
    while (!job.done.load(std::memory_order_acquire))
        std::this_thread::yield();
}

// A placed object with a manifest of one level: what each of the 2,000 slots becomes.
std::shared_ptr<Platform::SceneObject> Placed() {
    auto asset = std::make_shared<ElvoraEngine::RenderEntityAsset>("bench rock");
    asset->AABB = {{0, 1, 0}, {1, 1, 1}};
    ElvoraEngine::RenderInfo info;
    info.mesh = std::make_shared<Platform::Mesh>("bench rock");
    info.materials = {std::make_shared<Platform::Material>()};
    ElvoraEngine::RenderInfoGroup group;
    group.renderInfos = {info};
    group.renderCounts = {1};
    asset->renderInfoGroups.push_back(group);
    auto object = Platform::SceneObject::Create("bench template");
    object->AddComponent<ElvoraEngine::Manifest>()->renderEntityAsset = asset;
    return object;
}

std::shared_ptr<TerrainBlockData> Config() {
    auto config = std::make_shared<TerrainBlockData>();
    config->sceneName = "W";
    config->blockCountX = config->blockCountZ = 4;
    config->blockSize = {1000, 1000};
    config->worldSize = {4000, 100, 4000};
    return config;
}

// A root block of `n` rocks on a grid of `spacing` from `origin`, each with cull distance `cull`.
std::shared_ptr<BigWorldObjectsBlockData> Rocks(int n, Platform::Vector3 origin, float spacing, float cull) {
    auto root = std::make_shared<BigWorldObjectsBlockData>("root");
    root->cullDistance = -1;
    for (int i = 0; i < n; ++i) {
        BlockObjectData o;
        o.assetPath = "rock.fbx";
        o.UpdateOptimizePath();
        o.boundsCenterPos =
            origin + Platform::Vector3{static_cast<float>(i % 50) * spacing, 0, static_cast<float>(i / 50) * spacing};
        o.cullDistance = cull;
        o.manifestId = static_cast<std::uint32_t>(i + 1); // block (0, 0), one id per object: one actor each
        o.visibilityID = 70000;
        root->objects.push_back(o);
    }
    return root;
}

int StreamingTickRow(const std::shared_ptr<BlockLoader>& loader, const std::shared_ptr<Platform::Camera>& camera,
                     Platform::Engine& engine) {
    constexpr int kActors = 2000;
    loader->root = Rocks(kActors, {-50, 0, 10}, 2, 100000); // all within the load band
    loader->object = Placed();
    loader->objectLoads = 0;
    auto& world = BigWorldManager::Instance();
    world.Init(BigWorldRuntimeConfig{Config(), camera, 300}, ArtCode::TATools::PerformanceLevel::High);
    world.Start();
    float x = 0;
    for (int t = 0; t < 12; ++t) { // every slice checked a few times: every slot loaded
        world.Update({x += 0.5f, 0, 0}, {x, 0, 0});
        engine.Step(1.0f / 60);
        WaitWorker();
        ElvoraEngine::SceneCommandQueue::Instance().Drain();
    }
    auto& manager = ElvoraEngine::ActorManager::Instance();
    if (loader->objectLoads != kActors || manager.ActorCount() != static_cast<std::size_t>(kActors)) {
        std::printf("CHECK FAILED: %d loads, %zu actors, %d expected\n", loader->objectLoads, manager.ActorCount(),
                    kActors);
        world.Destroy();
        return 1;
    }
    ElvoraEngine::CommandParameters view;
    view.m_WorldToProjectionMatrix = Platform::Matrix4x4::Perspective(60, 16.0f / 9, 0.3f, 1000) *
                                     Platform::Matrix4x4::Scale({1, 1, -1}) *
                                     Platform::Matrix4x4::Translate(Platform::Vector3{x, 0, 0} * -1.0f);
    view.m_CameraPos = view.m_ComputePos = {x, 0, 0};
    view.m_HalfAngle = std::tan(30 * 0.017453292f);

    const auto tick = [&] { world.Update({x += 0.5f, 0, 0}, {x, 0, 0}); };
    const auto cull = [&] {
        ElvoraEngine::ElvoraThread::Instance().EnqueueCommand(manager.Cmd_Update, view, true);
        WaitWorker();
    };
    tick();
    cull();
    long allocations = 0;
    Pairs pairs;
    const int rounds = Vorex::Bench::PairCount(15);
    for (int r = 0; r < rounds; ++r) {
        double seconds = 0;
        allocations += Vorex::Bench::AllocationsOf([&] { seconds = Vorex::Bench::SecondsOf(tick); });
        pairs.AddOurs(seconds);
        pairs.AddPeer(Vorex::Bench::SecondsOf(cull));
    }
    pairs.Print("streaming tick, " + std::to_string(kActors) + " actors", "streaming tick", "culling update");
    const auto ratio = pairs.Ratio(Pairs::Figure::Time);
    std::printf("  per tick %.1f us (%.1f-%.1f), per culling update %.1f us (%.1f-%.1f)\n", pairs.Ours().median * 1e6,
                pairs.Ours().min * 1e6, pairs.Ours().max * 1e6, pairs.Peer().median * 1e6, pairs.Peer().min * 1e6,
                pairs.Peer().max * 1e6);
    std::printf("  goal: tick time / culling update at most 1.50: %s\n", ratio.median <= 1.5 ? "met" : "NOT met");
    std::printf("  allocations in %d steady ticks: %ld (goal: none): %s\n", rounds, allocations,
                allocations == 0 ? "met" : "NOT met");
    const int failures = loader->objectLoads == kActors ? 0 : 1; // a steady tick loads nothing more
    if (failures)
        std::printf("CHECK FAILED: %d loads after the steady ticks\n", loader->objectLoads);
    world.Destroy();
    engine.Step(1.0f / 60);
    WaitWorker();
    ElvoraEngine::SceneCommandQueue::Instance().Drain();
    return failures;
}

} // namespace

int main() {
    Platform::Engine engine{Platform::EngineOptions{}};
    ElvoraEngine::ElvoraThread::Instance().Start();
    auto cameraObject = Platform::SceneObject::Create("Main Camera");
    cameraObject->SetTag(Platform::Camera::kMainCameraTag);
    auto camera = cameraObject->AddComponent<Platform::Camera>();
    camera->SetFieldOfView(60);

    auto loader = std::make_shared<BlockLoader>();
    auto root = std::make_shared<BigWorldObjectsBlockData>("root");
    root->cullDistance = -1;
    for (int i = 0; i < kObjects; ++i) {
        BlockObjectData o;
        o.assetPath = "rock.fbx";
        o.UpdateOptimizePath();
        o.boundsCenterPos = {1000.0f + static_cast<float>(i % 1000), 0, 1000.0f + static_cast<float>(i / 1000)};
        o.cullDistance = 50; // far beyond: every slot is checked, none loads
        root->objects.push_back(o);
    }
    loader->root = root;
    auto config = Config();
    BigWorldManager::SetLoader(loader);
    auto& world = BigWorldManager::Instance();
    world.Init(BigWorldRuntimeConfig{config, camera, 300}, ArtCode::TATools::PerformanceLevel::High);
    world.Start();
    world.Update({0, 0, 0}, {0, 0, 0});
    engine.Step(1.0f / 60);

    const ObjectsBlock* block = ObjectsBlockManager::Instance().Blocks().empty()
                                    ? nullptr
                                    : ObjectsBlockManager::Instance().Blocks().front().get();
    if (!block || !block->HasData()) {
        std::printf("CHECK FAILED: the root block did not arrive\n");
        return 1;
    }
    const auto& slots = block->ActorDatas();
    const int interval = block->UpdateFrameInterval();
    const std::size_t perSlice = slots.size() / static_cast<std::size_t>(interval);
    std::vector<FlatSlot> flat;
    for (const auto& s : slots)
        flat.push_back({s.centerPos, s.loadDistance, s.unloadDistance});

    float x = 0;
    const auto ourTicks = [&] {
        for (int t = 0; t < kTicks; ++t) {
            x += 0.5f; // past the change threshold every tick: each checked slot takes its distance anew
            world.Update({x, 0, 0}, {x, 0, 0});
        }
    };
    std::size_t peerInBand = 0;
    double sink = 0;
    const auto peerTicks = [&] {
        for (int t = 0; t < kTicks; ++t) {
            x += 0.5f;
            const Platform::Vector3 view{x, 0, 0};
            const std::size_t begin = (static_cast<std::size_t>(t) % static_cast<std::size_t>(interval)) * perSlice;
            for (std::size_t i = begin; i < begin + perSlice; ++i) {
                const float d = ElvoraEngine::LODModule::CalculateScreenPercent(flat[i].centre, view);
                peerInBand += d <= flat[i].loadDistance;
                sink += d > flat[i].unloadDistance ? d : 0;
            }
        }
    };

    ourTicks(); // warm
    peerTicks();
    peerInBand = 0;
    Pairs pairs;
    const int rounds = Vorex::Bench::PairCount(15);
    for (int r = 0; r < rounds; ++r) {
        pairs.AddOurs(Vorex::Bench::SecondsOf(ourTicks));
        pairs.AddPeer(Vorex::Bench::SecondsOf(peerTicks));
    }
    const long allocations = Vorex::Bench::AllocationsOf([&] { world.Update({x += 0.5f, 0, 0}, {x, 0, 0}); });

    int failures = 0;
    if (loader->objectLoads != 0 || peerInBand != 0) {
        std::printf("CHECK FAILED: slots in their load band: ours %d loads, peer %zu\n", loader->objectLoads,
                    peerInBand);
        ++failures;
    }
    const double checked = static_cast<double>(perSlice) * kTicks;
    pairs.Print("object-block tick, " + std::to_string(kObjects) + " objects (" + std::to_string(perSlice) +
                    " slots checked per tick)",
                "streaming tick", "linear scan", Pairs::Figure::Time, checked, "slots");
    const auto ratio = pairs.Ratio(Pairs::Figure::Time);
    std::printf("  slots per ms: ours %.0f, peer %.0f\n", checked / pairs.Ours().median / 1e3,
                checked / pairs.Peer().median / 1e3);
    std::printf("  goal: our time / peer time at most 1.50: %s\n", ratio.median <= 1.5 ? "met" : "NOT met");
    std::printf("  allocations in a steady tick: %ld (goal: none): %s\n", allocations,
                allocations == 0 ? "met" : "NOT met");
    std::printf("  (checksum %.3g)\n", sink);

    world.Destroy();
    engine.Step(1.0f / 60);
    WaitWorker();
    failures += StreamingTickRow(loader, camera, engine);
    BigWorldManager::SetLoader(nullptr);
    ElvoraEngine::ElvoraThread::Instance().Shutdown();
    return failures;
}
