// The world's object-block tick: the streaming tick of the big-world manager over a root block of 100k objects
// (one slice of its slots checked per tick, with the view moving a little every tick so each slot's perspective
// distance is taken and compared with its load and unload bands; nothing is near enough to load), against a linear
// scan computing the same perspective distance and the same band tests over a contiguous array of the slice's
// centres (the limit: a plain loop). Both sides must find the same number of slots in their load band (none). The
// row is slots checked per ms, paired and alternating (bench/PairedRuns.h), with the goal of the plain-loop
// baseline (our time within 1.5x) and the allocations of a steady tick (goal: none).
//   ObjectBlockBench                      default run (15 pairs)
//   VOREX_BENCH_PAIRS=21 ObjectBlockBench
#include <any>
#include <cstdio>
#include <memory>
#include <vector>

#include "bench/CountingNew.h"
#include "bench/PairedRuns.h"
#include "engine/actors/LODActor.h"
#include "engine/assets/IAssetLoader.h"
#include "engine/core/ElvoraThread.h"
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

// Answers the root block at once and counts object loads (none: no object is near enough to load).
class BlockLoader : public ElvoraEngine::IAssetLoader {
public:
    std::shared_ptr<Platform::Object> root;
    int objectLoads = 0;
    void LoadAssetAsync(const std::string& path, ElvoraEngine::AssetLoadCallback callback, std::any param) override {
        LoadAssetAsync(path, ElvoraEngine::kAnyAssetType, std::move(callback), std::move(param));
    }
    void LoadAssetAsync(const std::string& path, const std::string&, ElvoraEngine::AssetLoadCallback callback,
                        std::any param) override {
        if (path == BigWorldPaths::RootObjectBlock("W"))
            callback(std::make_shared<ElvoraEngine::AssetRef>(path, root), param);
        else if (path.starts_with("opt_"))
            ++objectLoads; // never answered (the persistent root and the lightmap table are neither)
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
    auto config = std::make_shared<TerrainBlockData>();
    config->sceneName = "W";
    config->blockCountX = config->blockCountZ = 4;
    config->blockSize = {1000, 1000};
    config->worldSize = {4000, 100, 4000};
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
    BigWorldManager::SetLoader(nullptr);
    ElvoraEngine::ElvoraThread::Instance().Shutdown();
    return failures;
}
