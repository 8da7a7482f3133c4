#include "client/app/WorldSample.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "client/app/ClientRun.h"
#include "client/app/EngineAssetLoader.h"
#include "engine/core/SceneCommandQueue.h"
#include "foliage-camera/TempCameraManager.h"
#include "framework/asset/loader/IAssetRef.h"
#include "framework/asset/manager/AssetManager.h"
#include "platform/bundles/DataAsset.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/LightmapSettings.h"
#include "world/streaming/AssetLoadListener.h"
#include "world/streaming/BigWorldManager.h"
#include "world/streaming/HLODClusterProxy.h"
#include "world/streaming/ObjectsBlockManager.h"
#include "world/terrain/TerrainQuadTree.h"

namespace Vorex::Client {

namespace {

constexpr const char* kConfig = "SampleWorld/SampleWorld_config.asset";
constexpr float kClipDistance = 100;
// The walk: from one corner block's objects to the far corner's and back, one unit along each axis a frame.
constexpr float kPathStart = 10;
constexpr float kPathEnd = 190;
constexpr int kLegFrames = 180;
constexpr int kSettleFrames = 600;
constexpr float kCameraHeight = 2;

// The host's bundle-backed loader, counting the references it hands the world and gets back.
class CountingLoader : public EngineAssetLoader {
public:
    using EngineAssetLoader::LoadAssetAsync;
    void LoadAssetAsync(const std::string& path, const std::string& type, ElvoraEngine::AssetLoadCallback callback,
                        std::any param) override {
        EngineAssetLoader::LoadAssetAsync(
            path, type,
            [this, callback = std::move(callback)](std::shared_ptr<ElvoraEngine::IAssetRef> ref, std::any p) {
                loads += ref ? 1 : 0;
                if (callback)
                    callback(std::move(ref), std::move(p));
            },
            std::move(param));
    }
    void Release(const std::shared_ptr<ElvoraEngine::IAssetRef>& asset) override {
        ++releases;
        EngineAssetLoader::Release(asset);
    }
    int loads = 0;
    int releases = 0;
};

const char* StateName(Elvora::HLODClusterProxy::VisibleState state) {
    using State = Elvora::HLODClusterProxy::VisibleState;
    return state == State::Origin ? "its origin objects" : state == State::Proxy ? "its proxy" : "nothing";
}

// What the world holds in one frame: the blocks with their data, the objects made actors (by guid) and each HLOD
// cluster's shown state (by block, group and cluster: the root, then its children numbered depth first).
struct Snapshot {
    std::set<std::int32_t> blocks;
    std::set<std::uint32_t> actors;
    std::map<std::string, Elvora::HLODClusterProxy::VisibleState> clusters;
    std::size_t lightmaps = 0;

    static void AddActor(std::set<std::uint32_t>& into, const Elvora::BigWorldActorProxy* proxy) {
        if (proxy && proxy->GetActor())
            into.insert(proxy->GetActor()->guid);
    }
    void AddCluster(const std::string& group, const Elvora::HLODClusterProxy& cluster, int& index) {
        clusters[group + (index == 0 ? std::string(" root") : " child " + std::to_string(index))] =
            cluster.CurVisibleState();
        ++index;
        AddActor(actors, cluster.ProxyMesh());
        for (const auto* origin : cluster.OriginObjects())
            AddActor(actors, origin);
        for (const auto& child : cluster.Children())
            AddCluster(group, *child, index);
    }
    static Snapshot Take() {
        Snapshot s;
        for (const auto& block : Elvora::ObjectsBlockManager::Instance().Blocks()) {
            if (!block->HasData())
                continue;
            s.blocks.insert(block->BlockID());
            for (const auto* proxy : block->Actors())
                AddActor(s.actors, proxy);
            int group = 0;
            for (const auto& hlod : block->HlodActors()) {
                int index = 0;
                if (hlod && hlod->ClusterProxy())
                    s.AddCluster("block " + std::to_string(block->BlockID()) + " group " + std::to_string(group),
                                 *hlod->ClusterProxy(), index);
                ++group;
            }
        }
        s.lightmaps = Platform::LightmapSettings::Lightmaps().size();
        return s;
    }
};

// The counts of the walk, and the lines for each change between two frames.
struct Walk {
    int frames = 0;
    int blocksLoaded = 0, blocksUnloaded = 0, actorsMade = 0, actorsRemoved = 0, switches = 0;
    int tilesLoaded = 0, tilesUnloaded = 0;
    Snapshot last;
    Elvora::TerrainQuadTreeManager::Counts terrain;

    void Note(const Snapshot& now, Platform::Vector3 viewer) {
        char at[64];
        std::snprintf(at, sizeof at, " at viewer (%.0f, %.0f)", viewer.x, viewer.z);
        for (auto id : now.blocks)
            if (!last.blocks.contains(id)) {
                ++blocksLoaded;
                PrintLine("world: block " + std::to_string(id) + " loaded" + at);
            }
        for (auto id : last.blocks)
            if (!now.blocks.contains(id)) {
                ++blocksUnloaded;
                PrintLine("world: block " + std::to_string(id) + " unloaded" + at);
            }
        for (auto guid : now.actors)
            actorsMade += last.actors.contains(guid) ? 0 : 1;
        for (auto guid : last.actors)
            actorsRemoved += now.actors.contains(guid) ? 0 : 1;
        for (const auto& [name, state] : now.clusters) {
            auto before = last.clusters.find(name);
            const auto was =
                before == last.clusters.end() ? Elvora::HLODClusterProxy::VisibleState::Hide : before->second;
            if (state != was) {
                ++switches;
                PrintLine("world: HLOD " + name + " shows " + StateName(state) + at);
            }
        }
        if (now.lightmaps != last.lightmaps) {
            (now.lightmaps > last.lightmaps ? tilesLoaded : tilesUnloaded) += static_cast<int>(
                now.lightmaps > last.lightmaps ? now.lightmaps - last.lightmaps : last.lightmaps - now.lightmaps);
            PrintLine("world: lightmap tiles held " + std::to_string(now.lightmaps) + at);
        }
        last = now;
        const auto& t = Elvora::TerrainQuadTreeManager::Instance().counts;
        if (t.tilesLoaded != terrain.tilesLoaded || t.tilesSwapped != terrain.tilesSwapped ||
            t.tilesReleased != terrain.tilesReleased) {
            terrain = t;
            PrintLine("terrain: tiles loaded " + std::to_string(t.tilesLoaded) + ", swapped " +
                      std::to_string(t.tilesSwapped) + ", released " + std::to_string(t.tilesReleased) + ", held " +
                      std::to_string(TerrainTilesHeld()) + at);
        }
    }
    static int TerrainTilesHeld() {
        const auto root = Elvora::TerrainQuadTreeManager::TerrainRoot();
        return root ? root->ChildCount() : 0;
    }
};

void Fail(const std::string& why) {
    PrintLine("world: FAILED " + why);
}

} // namespace

bool RunWorldSample(Platform::Engine& engine) {
    namespace Asset = Vorex::Framework::Asset;
    auto loader = std::make_shared<CountingLoader>();
    Elvora::BigWorldManager::SetLoader(loader); // registers the world's records before the configuration loads
    auto configRef = Asset::AssetManager::LoadAsset(kConfig);
    auto config =
        configRef ? std::dynamic_pointer_cast<Platform::RecordAsset<Elvora::TerrainBlockData>>(configRef->AssetObject())
                  : nullptr;
    if (!config) {
        Fail(std::string("the configuration ") + kConfig + " did not load");
        Elvora::BigWorldManager::SetLoader(nullptr);
        return false;
    }
    const auto& c = config->record;
    PrintLine("world: configuration " + c.sceneName + ", " + std::to_string(c.blockCountX) + "x" +
              std::to_string(c.blockCountZ) + " blocks of " + std::to_string(c.blockSize.x) + "x" +
              std::to_string(c.blockSize.z));

    // The game's view camera when there is one (the world culls and streams for the camera the player sees), else
    // one of the sample's own; the camera the view manager held before is given back after the walk.
    auto& cameras = *Foliage::TempCameraManager::m_Instance;
    const auto heldBefore = cameras.m_GameCamera;
    std::shared_ptr<Platform::SceneObject> ownCamera;
    auto camera = cameras.GetGameViewCamera();
    if (!camera) {
        ownCamera = Platform::SceneObject::Create("world sample camera");
        camera = ownCamera->AddComponent<Platform::Camera>();
        camera->SetFieldOfView(60);
    }

    auto& world = Elvora::BigWorldManager::Instance();
    world.Init(Elvora::BigWorldRuntimeConfig{std::make_shared<Elvora::TerrainBlockData>(c), camera, kClipDistance},
               ArtCode::TATools::PerformanceLevel::High);
    int finished = 0;
    world.Start([&finished] { ++finished; });

    Walk walk;
    Platform::Vector3 viewer{kPathStart, 0, kPathStart};
    const auto frame = [&] {
        world.Update(viewer, {viewer.x, kCameraHeight, viewer.z});
        engine.Step(1.0f / 60);
        ElvoraEngine::SceneCommandQueue::Instance().Drain();
        ++walk.frames;
        walk.Note(Snapshot::Take(), viewer);
    };
    const auto settle = [&] {
        for (int i = 0; i < kSettleFrames && Elvora::AssetLoadListener::IsLoading(); ++i)
            frame();
    };
    settle(); // the root block's data, before the viewer sets off
    const float step = (kPathEnd - kPathStart) / kLegFrames;
    for (int i = 0; i < kLegFrames; ++i) {
        viewer.x += step;
        viewer.z += step;
        frame();
    }
    for (int i = 0; i < kLegFrames; ++i) {
        viewer.x -= step;
        viewer.z -= step;
        frame();
    }
    settle();
    const bool settled = !Elvora::AssetLoadListener::IsLoading();
    PrintLine("world: " + std::to_string(walk.frames) + " frames along the path, blocks loaded " +
              std::to_string(walk.blocksLoaded) + " unloaded " + std::to_string(walk.blocksUnloaded) +
              ", actors made " + std::to_string(walk.actorsMade) + " removed " + std::to_string(walk.actorsRemoved) +
              ", HLOD switches " + std::to_string(walk.switches) + ", lightmap tiles loaded " +
              std::to_string(walk.tilesLoaded) + " unloaded " + std::to_string(walk.tilesUnloaded) +
              ", load-finish callbacks " + std::to_string(finished));
    const auto& t = Elvora::TerrainQuadTreeManager::Instance().counts;
    PrintLine("terrain: " + std::to_string(t.rebuilds) + " quadtree rebuilds, tiles loaded " +
              std::to_string(t.tilesLoaded) + ", swapped " + std::to_string(t.tilesSwapped) + ", released " +
              std::to_string(t.tilesReleased) + ", held " + std::to_string(Walk::TerrainTilesHeld()));

    world.Destroy();
    for (int i = 0; i < 3; ++i) { // the removed actors' scene objects go at the end of a frame
        engine.Step(1.0f / 60);
        ElvoraEngine::SceneCommandQueue::Instance().Drain();
    }
    configRef.reset();
    Elvora::BigWorldManager::SetLoader(nullptr);
    cameras.m_GameCamera = heldBefore;
    if (ownCamera)
        Platform::Object::DestroyImmediate(ownCamera);
    PrintLine("world: destroyed; asset loads " + std::to_string(loader->loads) + ", releases " +
              std::to_string(loader->releases) + ", lightmap tiles left " +
              std::to_string(Platform::LightmapSettings::Lightmaps().size()));
    if (!settled)
        Fail("loads were still pending after the walk");
    return settled;
}

} // namespace Vorex::Client
