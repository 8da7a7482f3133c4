/*
 * Runs the sample world in two ways and prints what streams in and out. RunWorldSample drives the
 * world manager itself along a diagonal walk, with a counting loader, PVS, trees and grass;
 * RunStandaloneWorld lets the world's own driver follow a moving player. Both take a Snapshot
 * after each frame and hand it to Walk::Note, which prints the differences from the previous one
 * and adds up the totals for PrintSummary. The world, its loaders and the terrain manager are
 * shared singletons, so each run installs its hooks before the world starts and removes them after
 * it is destroyed.
 */
#include "client/app/WorldSample.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "client/app/ClientRun.h"
#include "client/app/EngineAssetLoader.h"
#include "client/app/WorldGrass.h"
#include "client/app/WorldTrees.h"
#include "engine/assets/IAssetLoader.h"
#include "engine/core/SceneCommandQueue.h"
#include "engine/instances/InstanceRecords.h"
#include "engine/render/RenderSystem.h"
#include "foliage-camera/TempCameraManager.h"
#include "framework/asset/loader/IAssetRef.h"
#include "framework/asset/manager/AssetManager.h"
#include "platform/bundles/AssetBundle.h"
#include "platform/bundles/DataAsset.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/Graphics.h"
#include "platform/render/LightmapSettings.h"
#include "platform/render/Renderer.h"
#include "world/foliage-blocks/FoliageManager.h"
#include "world/pvs/PVSAssetLoader.h"
#include "world/pvs/PVSMgr.h"
#include "world/pvs/PVSVisibilityItemMgr.h"
#include "world/pvs/PrecomputedVisibilitySceneAsync.h"
#include "world/pvs/VisibilityItemComponent.h"
#include "world/standalone/AssetLoaderWithoutVorex.h"
#include "world/standalone/BigWorldMain.h"
#include "world/standalone/FollowTarget.h"
#include "world/streaming/AssetLoadListener.h"
#include "world/streaming/BigWorldManager.h"
#include "world/streaming/HLODClusterProxy.h"
#include "world/streaming/ObjectsBlockManager.h"
#include "world/streaming/WorldRecords.h"
#include "world/terrain/SLMaterialManager.h"
#include "world/terrain/TerrainQuadTree.h"

namespace Vorex::Client {

namespace {

constexpr const char* kConfig = "SampleWorld/SampleWorld_config.asset";
constexpr float kClipDistance = 100;
// The walk: from one corner block's objects to the far corner's and back, one unit along each axis a frame.
constexpr float kPathStart = 10;
constexpr float kPathEnd = 190;
constexpr int kLegFrames = 180;
// At 1/60 second a step this caps one wait for pending loads at 10 seconds of simulated time.
constexpr int kSettleFrames = 600;
constexpr float kCameraHeight = 2;
// The stand-alone run's walk: out and back in this many frames each way.
constexpr int kStandaloneLegFrames = 90;

// The host's bundle-backed loader, counting the references it hands the world and gets back.
class CountingLoader : public EngineAssetLoader {
public:
    using EngineAssetLoader::LoadAssetAsync;
    // Wraps the callback so that a load is counted when its answer arrives, and only if the answer
    // holds a reference; a failed load leaves the count alone. The wrapper keeps a plain pointer
    // to this loader, so the loader must outlive its pending requests. The using line above keeps
    // the base's other overloads visible, which this override would otherwise hide.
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
    // Printed side by side once the world is destroyed: a difference between them means references
    // were not handed back one for one.
    int loads = 0;
    int releases = 0;
};

// Any state but Origin and Proxy reads as "nothing", which includes the Hide that Walk::Note
// assumes for a cluster it has not met.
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
    // A count only, so a tile loaded and another unloaded between two snapshots cancel out and go
    // unnoticed.
    std::size_t lightmaps = 0;
    std::set<std::int32_t> foliage; // the foliage blocks in range
    int foliagePlaced = 0;          // their templates placed under the foliage root

    // Proxies that have no actor yet are passed over. The set keeps one entry per guid, so an
    // object reached both from its block and from an HLOD cluster counts once.
    static void AddActor(std::set<std::uint32_t>& into, const Elvora::BigWorldActorProxy* proxy) {
        if (proxy && proxy->GetActor())
            into.insert(proxy->GetActor()->guid);
    }
    // The index is shared by the whole recursion, which makes the names depth first: the root is
    // 0, its first child 1, that child's own child 2, and the root's second child 3. The names are
    // the keys Walk::Note compares, so they stay comparable between frames only while the order of
    // the children does.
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
            // A block counts as loaded from the moment it has data; one still waiting for its data
            // adds neither an id nor actors.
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
                // Counted for groups without a cluster too, so a group's number is its position in
                // the block and does not shift when a neighbour's cluster appears.
                ++group;
            }
        }
        s.lightmaps = Platform::LightmapSettings::Lightmaps().size();
        const auto& foliage = Elvora::FoliageManager::Instance().VisibleList();
        s.foliage.insert(foliage.begin(), foliage.end());
        const auto& root = Elvora::FoliageManager::FoliageRoot();
        s.foliagePlaced = root ? root->ChildCount() : 0;
        return s;
    }
};

// The terrain's streaming splat material as the quadtree's requests rewrite it: a line when the material has
// arrived, and one for each completed update (the leaf blocks whose maps it holds, each layer's array slice, the
// tiles drawn with it), all read from the current material manager.
struct SplatWalk {
    bool announced = false;
    std::vector<std::int32_t> blocks;
    int updates = 0;
    std::set<std::int32_t> slicesUsed, layersSeen;

    // Null when there is no current manager or it is of another kind; callers treat both as no
    // splat material.
    static std::shared_ptr<Elvora::VariableSLMaterialManager> Manager() {
        return std::dynamic_pointer_cast<Elvora::VariableSLMaterialManager>(Elvora::SLMaterialManager::Instance());
    }
    // Compares material pointers, so a tile with its own copy of the material is not counted.
    static int TilesDrawnWith(const std::shared_ptr<Platform::Material>& mat) {
        const auto root = Elvora::TerrainQuadTreeManager::TerrainRoot();
        int drawn = 0;
        if (mat && root && root->GetSceneObject())
            for (const auto& r : root->GetSceneObject()->GetComponentsInChildren<Platform::MeshRenderer>())
                drawn += r->GetSharedMaterial() == mat ? 1 : 0;
        return drawn;
    }
    void Note(const std::string& at) {
        const auto manager = Manager();
        if (!manager || !manager->initDone || !manager->mat)
            return;
        if (!announced) {
            announced = true;
            PrintLine("terrain: splat material " + manager->mat->GetName() + " of " +
                      std::to_string(manager->textureNames.size()) + " layers over " +
                      std::to_string(manager->blockTextureID.size()) + " leaf blocks");
        }
        // Sorted in a copy, so the manager's order is untouched and the same blocks in another
        // order do not count as an update. The stored list starts empty, so a manager without
        // blocks prints no update line either.
        auto now = manager->blocks;
        std::sort(now.begin(), now.end());
        if (now == blocks)
            return;
        blocks = now;
        ++updates;
        std::string list, slices;
        for (const auto index : now)
            list += (list.empty() ? "" : " ") + std::to_string(index);
        for (const auto& [id, slice] : manager->textureInArray) {
            slices += (slices.empty() ? "" : ", ") + manager->textureNames[static_cast<std::size_t>(id)] +
                      " in slice " + std::to_string(slice);
            // These two sets grow over the whole walk, while the printed line shows only the
            // current mapping; the summary thus tells how many layers passed through how few
            // slices.
            slicesUsed.insert(slice);
            layersSeen.insert(id);
        }
        PrintLine("terrain: splat blocks (" + list + ") use " + std::to_string(manager->textureInArray.size()) +
                  " layers (" + slices + "), " + std::to_string(TilesDrawnWith(manager->mat)) + " tiles drawn with it" +
                  at);
    }
    void PrintSummary() const {
        const auto manager = Manager();
        PrintLine("terrain: splat updates " + std::to_string(updates) + ", slices used " +
                  std::to_string(slicesUsed.size()) + ", layers seen " + std::to_string(layersSeen.size()) + " of " +
                  std::to_string(manager ? manager->textureNames.size() : 0));
    }
};

// The counts of the walk, and the lines for each change between two frames.
struct Walk {
    int frames = 0;
    int blocksLoaded = 0, blocksUnloaded = 0, actorsMade = 0, actorsRemoved = 0, switches = 0;
    int tilesLoaded = 0, tilesUnloaded = 0;
    int foliageLoaded = 0, foliageUnloaded = 0;
    Snapshot last;
    Elvora::TerrainQuadTreeManager::Counts terrain;
    SplatWalk splat;

    // Compares one frame's snapshot with the previous one, prints a line for each kind of change
    // and adds to the totals. The first call compares with an empty snapshot, so what is already
    // there counts as loaded. Actors are only counted, not printed one by one.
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
            // A cluster not in the previous frame is taken as hidden, so it gets a line only if it
            // already shows something. Clusters that vanish with their block are not visited and
            // print no switch; if they return they start from hidden again.
            auto before = last.clusters.find(name);
            const auto was =
                before == last.clusters.end() ? Elvora::HLODClusterProxy::VisibleState::Hide : before->second;
            if (state != was) {
                ++switches;
                PrintLine("world: HLOD " + name + " shows " + StateName(state) + at);
            }
        }
        // Adds the net difference to one of the two totals: going from 1 tile to 3 adds 2 loaded,
        // going back to 1 adds 2 unloaded.
        if (now.lightmaps != last.lightmaps) {
            (now.lightmaps > last.lightmaps ? tilesLoaded : tilesUnloaded) += static_cast<int>(
                now.lightmaps > last.lightmaps ? now.lightmaps - last.lightmaps : last.lightmaps - now.lightmaps);
            PrintLine("world: lightmap tiles held " + std::to_string(now.lightmaps) + at);
        }
        // The range and the placed templates may change in different frames, so either one
        // triggers the line; the totals follow the range alone.
        if (now.foliage != last.foliage || now.foliagePlaced != last.foliagePlaced) {
            std::string blocks;
            for (auto index : now.foliage) {
                blocks += (blocks.empty() ? "" : " ") + std::to_string(index);
                foliageLoaded += last.foliage.contains(index) ? 0 : 1;
            }
            for (auto index : last.foliage)
                foliageUnloaded += now.foliage.contains(index) ? 0 : 1;
            PrintLine("world: foliage blocks in range (" + blocks + "), " + std::to_string(now.foliagePlaced) +
                      " placed" + at);
        }
        last = now;
        const auto& t = Elvora::TerrainQuadTreeManager::Instance().counts;
        // The manager's counters are running totals, so any difference from the kept copy means
        // tiles moved since the last line. The number held is read from the scene, independently
        // of those counters.
        if (t.tilesLoaded != terrain.tilesLoaded || t.tilesSwapped != terrain.tilesSwapped ||
            t.tilesReleased != terrain.tilesReleased) {
            terrain = t;
            PrintLine("terrain: tiles loaded " + std::to_string(t.tilesLoaded) + ", swapped " +
                      std::to_string(t.tilesSwapped) + ", released " + std::to_string(t.tilesReleased) + ", held " +
                      std::to_string(TerrainTilesHeld()) + at);
        }
        splat.Note(at);
    }
    static int TerrainTilesHeld() {
        const auto root = Elvora::TerrainQuadTreeManager::TerrainRoot();
        return root ? root->ChildCount() : 0;
    }
};

// The world's renderers drawn with the scene (objects made actors without an instanced description, and terrain
// tiles): active, enabled and held off for no reason.
int RenderersShown() {
    int shown = 0;
    for (const auto& root :
         {Elvora::ObjectsBlockManager::Instance().ObjectsRoot(), Elvora::TerrainQuadTreeManager::TerrainRoot()})
        if (root && root->GetSceneObject())
            for (const auto& r : root->GetSceneObject()->GetComponentsInChildren<Platform::MeshRenderer>())
                shown += r->IsEnabled() && !r->IsRenderingOff() ? 1 : 0;
    return shown;
}

// The sample world's PVS runtime: its cell files are text assets of the world's bundle (SampleWorld/runtime/pvs),
// handed to the PVS loader as it asks for them and held until it lets them go; the world's tick moves it with the
// viewer, and the objects it places register into its item table. Each change in the objects it culls is a line.
class WorldPvs {
public:
    static constexpr int kItems = 8;
    static constexpr float kCellSize = 50;

    // Installs the PVS loader hooks first, then builds the three components on an inactive host
    // and activates it once their settings are filled in, so activation finds all of them ready.
    // The hooks capture this object by plain pointer, so it must stay in place until the
    // destructor removes them.
    WorldPvs() {
        Elvora::BigWorldManager::SetPvsLoader(
            [this](const std::string& file, auto done) {
                // The answer is given inside the request itself, with null when the file is
                // missing or is not a text asset. That way the PVS loader hears back in both
                // cases.
                auto ref = Vorex::Framework::Asset::AssetManager::LoadAsset(std::string(kFolder) + file);
                auto text = ref ? std::dynamic_pointer_cast<Platform::TextAsset>(ref->AssetObject()) : nullptr;
                if (!text) {
                    done(file, nullptr);
                    return;
                }
                // One reference is kept per file name and matched by the Release in the second
                // hook or, for files never let go, in the destructor.
                ref->Retain();
                held[file] = ref;
                done(file, std::make_shared<PVS::PvsTextAsset>(PVS::PvsTextAsset{
                               file, std::make_shared<const std::vector<std::uint8_t>>(text->bytes())}));
            },
            [this](const std::string& file, std::shared_ptr<PVS::PvsTextAsset>) {
                // Counts each file handed back, even one that is not in the held map; a reference
                // is dropped only when the map has it.
                ++released;
                if (auto it = held.find(file); it != held.end()) {
                    it->second->Release();
                    held.erase(it);
                }
            });
        host = Platform::SceneObject::Create("world PVS");
        host->SetActive(false);
        items = host->AddComponent<PVS::PVSVisibilityItemMgr>();
        items->ItemCount = kItems;
        loader = host->AddComponent<PVS::PVSAssetLoader>();
        loader->m_BaseFile = "SampleWorld_pvs_base";
        loader->m_BlockDataFiles = {"SampleWorld_pvs_0", "SampleWorld_pvs_1", "SampleWorld_pvs_2", "SampleWorld_pvs_3"};
        loader->m_LoadRadius = 120;
        mgr = host->AddComponent<PVS::PVSMgr>();
        host->SetActive(true);
    }
    // The host goes first, while the hooks are still installed, so files let go during its
    // teardown can still reach the release hook. Then the hooks are removed, since they point into
    // this object, and only then are the remaining references released, with nothing left that
    // could change the map during the loop.
    ~WorldPvs() {
        Platform::Object::DestroyImmediate(host);
        Elvora::BigWorldManager::SetPvsLoader(nullptr, nullptr);
        for (auto& [file, ref] : held)
            ref->Release();
    }

    // The registered objects whose renderers the current cell switched off, as a line when they change.
    void Note(Platform::Vector3 viewer) {
        std::set<int> now;
        // An object counts as culled only when its PVS flag is set and its first renderer is
        // really switched off for visibility, so a flag without effect does not pass. Empty slots
        // and items without renderers are left out.
        for (int id = 0; id < kItems; ++id)
            if (const auto* item = items->ItemAt(id);
                item && (item->CullingFlag() & std::uint32_t(PVS::CullingFlags::PVS)) &&
                !item->m_CullingRenders.empty() &&
                item->m_CullingRenders.front()->IsRenderingOff(Platform::RenderingOffReason::Visibility))
                now.insert(id);
        registered = 0;
        for (int id = 0; id < kItems; ++id)
            registered += items->ItemAt(id) ? 1 : 0;
        maxRegistered = std::max(maxRegistered, registered);
        const auto* scene = mgr->VisibilityScene();
        // The cell is worked out from the viewer's position and recorded only while the PVS scene
        // has a current cell. Floor keeps negative positions in their own cell: 10 gives 0, 190
        // gives 3, -10 gives -1. The walk follows the diagonal from 10 to 190, so it can visit at
        // most four cells.
        if (scene && scene->CurrentCell())
            cells.insert({int(std::floor(viewer.x / kCellSize)), int(std::floor(viewer.z / kCellSize))});
        if (now == culled)
            return;
        std::string list;
        for (int id : now) {
            list += (list.empty() ? "" : " ") + std::to_string(id);
            // Going from culled {1, 2} to {2, 3} adds one hide, for 3, and one show, for 1 if it
            // is still registered.
            hides += culled.contains(id) ? 0 : 1;
        }
        for (int id : culled) // an object unloaded while culled is not shown
            shows += now.contains(id) || !items->ItemAt(id) ? 0 : 1;
        char at[96];
        std::snprintf(at, sizeof at, ") of %d placed, in cell (%d, %d) at viewer (%.0f, %.0f)", registered,
                      int(std::floor(viewer.x / kCellSize)), int(std::floor(viewer.z / kCellSize)), viewer.x, viewer.z);
        PrintLine("world: PVS culls objects (" + list + at);
        // Replaced only after both loops, which need the old set to tell new hides from continued
        // ones.
        culled = std::move(now);
    }
    void PrintSummary() const {
        PrintLine("world: PVS " + std::string(mgr->IsEnabled() ? "base loaded" : "base NOT loaded") + ", " +
                  std::to_string(loader->BlocksDecoded()) + " blocks decoded, " + std::to_string(cells.size()) +
                  " cells visited, objects culled " + std::to_string(hides) + " times, shown again " +
                  std::to_string(shows) + " times, up to " + std::to_string(maxRegistered) + " objects placed");
    }
    // One object hidden and one shown again is the least that proves the culling works in both
    // directions; hiding alone would also happen if nothing was ever switched back on.
    bool Worked() const { return mgr->IsEnabled() && hides > 0 && shows > 0; }
    int Released() const { return released; }
    std::size_t Held() const { return held.size(); }

private:
    static constexpr const char* kFolder = "SampleWorld/runtime/pvs/";
    std::shared_ptr<Platform::SceneObject> host;
    std::shared_ptr<PVS::PVSVisibilityItemMgr> items;
    std::shared_ptr<PVS::PVSAssetLoader> loader;
    std::shared_ptr<PVS::PVSMgr> mgr;
    std::map<std::string, std::shared_ptr<Vorex::Framework::Asset::IAssetRef>> held;
    std::set<int> culled;
    std::set<std::pair<int, int>> cells;
    int hides = 0, shows = 0, released = 0, registered = 0, maxRegistered = 0;
};

void Fail(const std::string& why) {
    PrintLine("world: FAILED " + why);
}

// The sample world's configuration record from its bundle (the world's record types registered first), with its
// line; null after a FAILED line. `ref` holds it.
std::shared_ptr<Platform::RecordAsset<Elvora::TerrainBlockData>>
LoadSampleConfig(std::shared_ptr<Vorex::Framework::Asset::IAssetRef>& ref) {
    Elvora::WorldRecords::Register();
    ElvoraEngine::InstanceRecords::Register();
    WorldGrass::RegisterRecords();
    ref = Vorex::Framework::Asset::AssetManager::LoadAsset(kConfig);
    auto config =
        ref ? std::dynamic_pointer_cast<Platform::RecordAsset<Elvora::TerrainBlockData>>(ref->AssetObject()) : nullptr;
    // Covers a missing asset as well as one that holds another type of record, since the cast
    // gives null for both.
    if (!config) {
        Fail(std::string("the configuration ") + kConfig + " did not load");
        return nullptr;
    }
    const auto& c = config->record;
    PrintLine("world: configuration " + c.sceneName + ", " + std::to_string(c.blockCountX) + "x" +
              std::to_string(c.blockCountZ) + " blocks of " + std::to_string(c.blockSize.x) + "x" +
              std::to_string(c.blockSize.z));
    return config;
}

// The foliage placed, the terrain tiles held and the terrain counters are read as they stand now,
// so this has to run before the world is destroyed.
void PrintSummary(const Walk& walk, int finished) {
    PrintLine("world: " + std::to_string(walk.frames) + " frames along the path, blocks loaded " +
              std::to_string(walk.blocksLoaded) + " unloaded " + std::to_string(walk.blocksUnloaded) +
              ", actors made " + std::to_string(walk.actorsMade) + " removed " + std::to_string(walk.actorsRemoved) +
              ", HLOD switches " + std::to_string(walk.switches) + ", lightmap tiles loaded " +
              std::to_string(walk.tilesLoaded) + " unloaded " + std::to_string(walk.tilesUnloaded) +
              ", load-finish callbacks " + std::to_string(finished));
    PrintLine("world: foliage blocks loaded " + std::to_string(walk.foliageLoaded) + " unloaded " +
              std::to_string(walk.foliageUnloaded) + ", " + std::to_string(walk.last.foliagePlaced) + " placed");
    const auto& t = Elvora::TerrainQuadTreeManager::Instance().counts;
    PrintLine("terrain: " + std::to_string(t.rebuilds) + " quadtree rebuilds, tiles loaded " +
              std::to_string(t.tilesLoaded) + ", swapped " + std::to_string(t.tilesSwapped) + ", released " +
              std::to_string(t.tilesReleased) + ", held " + std::to_string(Walk::TerrainTilesHeld()));
    walk.splat.PrintSummary();
}

} // namespace

// Walks the viewer out and back under direct control and returns true only if the loads settled,
// the trees finished and PVS both hid and showed something. The set-up order matters: record types
// and configuration, asset loader, camera, PVS hooks, and only then the world's Init and Start.
// The teardown goes from the world back to the hooks.
bool RunWorldSample(Platform::Engine& engine) {
    auto loader = std::make_shared<CountingLoader>();
    std::shared_ptr<Vorex::Framework::Asset::IAssetRef> configRef;
    const auto config = LoadSampleConfig(configRef);
    if (!config)
        return false;
    Elvora::BigWorldManager::SetLoader(loader);

    // The game's view camera when there is one (the world culls and streams for the camera the player sees), else
    // one of the sample's own; the camera the view manager held before is given back after the walk.
    auto& cameras = *Foliage::TempCameraManager::m_Instance;
    // Kept because WorldGrass::Note puts its own viewer into this same field on every frame.
    const auto heldBefore = cameras.m_GameCamera;
    std::shared_ptr<Platform::SceneObject> ownCamera;
    auto camera = cameras.GetGameViewCamera();
    if (!camera) {
        ownCamera = Platform::SceneObject::Create("world sample camera");
        camera = ownCamera->AddComponent<Platform::Camera>();
        camera->SetFieldOfView(60);
    }

    // Comes before Init so that the PVS hooks are in place when the world first asks for them. It
    // is held by pointer because it must be destroyed at a chosen point, after the world but
    // before this function ends.
    auto pvs = std::make_unique<WorldPvs>();
    auto& world = Elvora::BigWorldManager::Instance();
    // The world gets its own copy of the record, so its configuration is an object separate from
    // the loaded asset's.
    world.Init(Elvora::BigWorldRuntimeConfig{std::make_shared<Elvora::TerrainBlockData>(config->record), camera,
                                             kClipDistance},
               ArtCode::TATools::PerformanceLevel::High);
    int finished = 0;
    // The callback refers to a local variable, so the world must be destroyed before this function
    // returns.
    world.Start([&finished] { ++finished; });

    WorldTrees trees;
    const bool treesStarted = trees.Start();
    WorldGrass grass;
    Walk walk;
    Platform::Vector3 viewer{kPathStart, 0, kPathStart};
    // A quit asked for meanwhile (a development run ends itself) has shut the layers down: no frame runs after it.
    const auto engineFrame = [&engine] {
        if (engine.IsQuitRequested())
            return false;
        engine.Step(1.0f / 60);
        ElvoraEngine::SceneCommandQueue::Instance().Drain();
        return true;
    };
    // The world is updated first, the engine then steps, and the notes read the result, so each
    // line belongs to the viewer position just used. The grass note comes last because it also
    // places the camera for the next frame. After a quit request this does nothing and the frame
    // is not counted.
    const auto frame = [&] {
        if (engine.IsQuitRequested())
            return;
        world.Update(viewer, {viewer.x, kCameraHeight, viewer.z});
        engineFrame();
        trees.Frame();
        ++walk.frames;
        walk.Note(Snapshot::Take(), viewer);
        pvs->Note(viewer);
        grass.Note(viewer);
    };
    // Runs whole frames with the viewer standing still, since loads complete only as frames pass.
    // It ends when nothing is loading, when a quit is asked for or at the frame limit; with
    // nothing pending it runs no frame at all.
    const auto settle = [&] {
        for (int i = 0; i < kSettleFrames && Elvora::AssetLoadListener::IsLoading() && !engine.IsQuitRequested(); ++i)
            frame();
    };
    settle(); // the root block's data, before the viewer sets off
    // (190 - 10) / 180 is exactly 1, so the way back ends on the starting position without
    // rounding drift.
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
    if (engine.IsQuitRequested())
        PrintLine("world: the run is quitting; the walk stopped after " + std::to_string(walk.frames) + " frames");
    // Read here, before Destroy, so that it tells how the walk ended and not how the teardown
    // went.
    const bool settled = !Elvora::AssetLoadListener::IsLoading();
    PrintSummary(walk, finished);
    pvs->PrintSummary();
    grass.PrintSummary();
    // Taken now because the PVS object is gone by the time the result is returned.
    const bool pvsWorked = pvs->Worked();
    // Trees that did not start are not finished and make the result false. Finish is given the
    // frame function because it may need frames to run, and these no longer move the viewer or add
    // to the walk.
    const bool treesReleased = treesStarted && trees.Finish(engineFrame);

    world.Destroy();
    for (int i = 0; i < 3; ++i) // the removed actors' scene objects go at the end of a frame
        engineFrame();
    // The configuration and the asset loader are let go only after the world and the PVS object,
    // which were set up on top of them.
    pvs.reset();
    configRef.reset();
    Elvora::BigWorldManager::SetLoader(nullptr);
    // Undoes the grass viewer's place in the view manager, so the WorldGrass destructor, which
    // runs at the end of this function, finds another camera there and leaves it alone.
    cameras.m_GameCamera = heldBefore;
    if (ownCamera)
        Platform::Object::DestroyImmediate(ownCamera);
    // Printed after the teardown frames, so releases made during them are included.
    PrintLine("world: destroyed; asset loads " + std::to_string(loader->loads) + ", releases " +
              std::to_string(loader->releases) + ", lightmap tiles left " +
              std::to_string(Platform::LightmapSettings::Lightmaps().size()));
    if (!settled)
        Fail("loads were still pending after the walk");
    if (!pvsWorked)
        Fail("PVS neither culled nor showed an object along the walk");
    return settled && treesReleased && pvsWorked;
}

// Lets BigWorldMain build and move the world on its own; this function only moves the player,
// turns the camera, answers the driver's asset requests and measures. It returns false only when
// the configuration does not load; the measured figures are printed, not judged.
bool RunStandaloneWorld(Platform::Engine& engine, double seconds) {
    std::shared_ptr<Vorex::Framework::Asset::IAssetRef> configRef;
    const auto config = LoadSampleConfig(configRef);
    if (!config)
        return false;
    // At least one full trip out and back: 2 seconds would be 120 frames and is raised to 180,
    // while 5 seconds gives 300 and so repeats part of the trip.
    const int frames = std::max(2 * kStandaloneLegFrames, static_cast<int>(seconds * 60));
    PrintLine("standalone: the sample world through BigWorldMain and its own loader, " + std::to_string(frames) +
              " frames of an orbit camera over a walking player");

    // The player, the orbit camera that follows it (the main camera, which the driver streams for) and the driver.
    auto player = Platform::SceneObject::Create("standalone player");
    auto cameraObject = Platform::SceneObject::Create("standalone camera");
    cameraObject->SetTag(Platform::Camera::kMainCameraTag);
    cameraObject->AddComponent<Platform::Camera>()->SetFieldOfView(60);
    auto orbit = cameraObject->AddComponent<Elvora::FollowTarget>();
    orbit->target = player;
    orbit->MaxDistance = orbit->mDistance = orbit->mTargetDistance = 12;
    auto host = Platform::SceneObject::Create("standalone world");
    // The driver is added and filled in while its host is inactive, and activated once
    // configuration, player and view distance are all set.
    host->SetActive(false);
    auto driver = host->AddComponent<Elvora::BigWorldMain>();
    driver->worldConfig = std::make_shared<Elvora::TerrainBlockData>(config->record);
    driver->player = player;
    driver->farViewDistance = kClipDistance;
    host->SetActive(true);

    // The driver's loader answers only what its host registered: each asset the world asks for is taken from the
    // package's bundles as the request starts (answers come a frame later), held here until the run ends.
    std::map<std::string, std::shared_ptr<Vorex::Framework::Asset::IAssetRef>> held;
    // The handler captures locals by reference, so it must be removed before this function
    // returns. It skips requests made before the driver has a loader and paths that loader already
    // knows.
    const int subscription = ElvoraEngine::AssetLoaderAdaptor::onAssetLoadStart.Add([&](const std::string& path) {
        const auto& loader = driver->Loader();
        if (!loader || loader->assetRefs.contains(path))
            return;
        // Creates an empty entry even if the load then fails. The next request for that path tries
        // again, and the release loop at the end has to skip such entries.
        auto& ref = held[path];

        if (!ref && (ref = Vorex::Framework::Asset::AssetManager::LoadAsset(path)))
            ref->Retain(); // the manager keeps an asset only while someone holds it
        if (ref && ref->AssetObject())
            loader->Register(path, ref->AssetObject());
    });

    Walk walk;
    std::size_t maxBatches = 0;
    std::int64_t maxInstances = 0;
    int maxShown = 0;
    const Platform::Vector3 start{13, 0, 28}; // where the driver puts the player
    const Platform::Vector3 far{kPathEnd, 0, kPathEnd};
    for (int i = 0; i < frames && !engine.IsQuitRequested(); ++i) {
        // Out to the far corner and back, the camera circling the player.
        const float t = static_cast<float>(i % (2 * kStandaloneLegFrames)) / kStandaloneLegFrames;
        const float along = t <= 1 ? t : 2 - t;
        if (i > 0) // the driver places the player on its first frame
            player->GetTransform()->SetPosition(start + (far - start) * along);
        orbit->mTargetDegree += 3;
        engine.Step(1.0f / 60);
        Platform::Graphics::BeginFrame();
        ElvoraEngine::RenderSystem::Instance().Render(true);
        const auto& drawn = Platform::Graphics::Recording();
        // Plain draws count as one batch and one instance each. Each peak is kept on its own, so
        // the three figures may come from different frames.
        maxBatches = std::max(maxBatches, drawn.instanced.size() + drawn.plain.size());
        maxInstances = std::max(maxInstances, drawn.InstanceCount() + static_cast<std::int64_t>(drawn.plain.size()));
        maxShown = std::max(maxShown, RenderersShown());
        ++walk.frames;
        walk.Note(Snapshot::Take(), player->GetTransform()->GetPosition());
    }
    // The driver starts the world itself, so no finish callback is counted here and 0 is passed.
    PrintSummary(walk, 0);
    PrintLine("standalone: the render system drew up to " + std::to_string(maxBatches) + " batches (" +
              std::to_string(maxInstances) + " instances) a frame; up to " + std::to_string(maxShown) +
              " scene renderers of objects and terrain shown");

    // The world goes while the subscription and the held references are still there, so the assets
    // it uses outlive it. The few steps after it let removals that wait for the end of a frame
    // take place.
    Platform::Object::DestroyImmediate(host); // the driver destroys the world
    for (int i = 0; i < 3 && !engine.IsQuitRequested(); ++i)
        engine.Step(1.0f / 60);
    ElvoraEngine::AssetLoaderAdaptor::onAssetLoadStart.Remove(subscription);
    // Gives back the one Retain made per path; entries whose load failed are empty and are
    // skipped.
    for (const auto& [path, ref] : held)
        if (ref)
            ref->Release();
    held.clear();
    Elvora::BigWorldManager::SetLoader(nullptr);
    Platform::Object::DestroyImmediate(cameraObject);
    Platform::Object::DestroyImmediate(player);
    // Both figures are read after the teardown, so anything above 0 is something the world left
    // behind or that was there before it.
    PrintLine("standalone: destroyed; lightmap tiles left " +
              std::to_string(Platform::LightmapSettings::Lightmaps().size()) + ", terrain tiles left " +
              std::to_string(Walk::TerrainTilesHeld()));
    return true;
}

} // namespace Vorex::Client
