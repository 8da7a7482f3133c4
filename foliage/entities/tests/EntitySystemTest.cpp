#include "foliage/entities/EntitySystem.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

#include "foliage/InstancedTick.h"
#include "foliage/entities/EntitySpawn.h"
#include "foliage/entities/LODEntity.h"
#include "foliage/entities/SimpleEntity.h"
#include "foliage/render/RenderData.h"
#include "foliage/entities/tests/EntityFixture.h"
#include "foliage/render/RenderSystem.h"
#include "foliage/runtime/ThreadWorker.h"
#include "platform/engine/Application.h"
#include "platform/log/Log.h"
#include "platform/render/Graphics.h"
#include "platform/testing/WaitUntil.h"
#include "platform/threading/WaitClock.h"

namespace Foliage {
namespace {

using Platform::Vector3;
using Platform::WaitClock;
using Vorex::Testing::WaitUntil;

class EntitySystemTest : public EntityFixture {
protected:
    void SetUp() override {
        EntityFixture::SetUp();
        WaitClock::UseManual();
    }
    // A spawner on an object of its own, enabled after its placements are set.
    std::shared_ptr<EntitySpawn> MakeSpawner(const std::shared_ptr<Platform::SceneObject>& asset,
                                             const std::vector<Vector3>& positions,
                                             Platform::Vector2 worldSize = {1024, 1024}) {
        auto object = Platform::SceneObject::Create("spawner");
        object->SetActive(false);
        auto spawn = object->AddComponent<EntitySpawn>();
        spawn->m_WorldSize = worldSize;
        if (asset) {
            auto& entry = spawn->AddAsset(asset);
            for (Vector3 p : positions)
                entry.m_TreeDataList.push_back({p, {}, {1, 1, 1}, nullptr, nullptr});
        }
        spawners.push_back(object);
        return spawn;
    }
    static void Enable(const std::shared_ptr<EntitySpawn>& spawn, bool on) { spawn->GetSceneObject()->SetActive(on); }

    // Ends the worker's sleep on the manual wait clock.
    static void WakeWorker() {
        ASSERT_TRUE(WaitUntil([] { return WaitClock::PendingWaits().size() == 1; }));
        WaitClock::Advance(WaitClock::PendingWaits().front());
    }
    // One worker pass: ends the worker's sleep on the manual wait clock and waits until it sleeps again.
    static void WorkerPass() {
        ASSERT_TRUE(WaitUntil([] { return WaitClock::PendingWaits().size() == 1; }));
        const auto begun = WaitClock::WaitsBegun();
        WaitClock::Advance(WaitClock::PendingWaits().front());
        ASSERT_TRUE(
            WaitUntil([&] { return WaitClock::WaitsBegun() > begun && WaitClock::PendingWaits().size() == 1; }));
    }
    // A frame of the asynchronous road: the main thread's frame (the tick's entity step), then a worker pass.
    void Frame(GameSide* game = nullptr) {
        if (game)
            game->Frame();
        engine->Step(1.0f / 30);
        WorkerPass();
    }
    // Entities of the tree shown now (main thread, with the worker asleep).
    static int Shown() {
        int shown = 0;
        CountShown(EntitySystem::Instance().QuadTree(), shown);
        return shown;
    }
    static void CountShown(QuadTreeNode<Entity>* node, int& shown) {
        if (!node)
            return;
        for (int slot = 0; slot < 4; ++slot)
            CountShown(node->Child(slot), shown);
        node->ForEachItem([&](Entity* e) { shown += e->IsShow() ? 1 : 0; });
    }

    EntitySystem& system = EntitySystem::Instance();
    std::vector<std::shared_ptr<Platform::SceneObject>> spawners;
};

TEST_F(EntitySystemTest, FirstSpawnerSizesTheTreeAndTheLastClearsTheSystem) {
    Platform::Application::SetPlaying(false); // synchronous: spawns and updates on the main thread
    auto first = MakeSpawner(SimpleTemplate(), {{0, 0, 40}, {5, 0, 60}, {0, 0, -40}}, {2048, 512});
    auto second = MakeSpawner(nullptr, {}, {64, 64});
    Enable(first, true);
    Enable(second, true);
    ASSERT_NE(nullptr, system.QuadTree());
    EXPECT_EQ((Vector3{2048, 2048, 512}), system.QuadTree()->m_Extents);
    EXPECT_TRUE(system.QuadTree()->m_IsRootNode);
    EXPECT_FALSE(system.AsyncCompute());
    EXPECT_EQ(3u, first->EntityCount());
    system.Update(); // the tree is dirty: the visibility pass runs now
    EXPECT_EQ(2, Shown());
    EXPECT_EQ(1u, RenderSystem::Instance().BatchCount());

    Enable(first, false);
    EXPECT_TRUE(system.IsActive());
    EXPECT_EQ(0u, first->EntityCount());
    EXPECT_EQ(0u, RenderSystem::Instance().BatchCount());
    Enable(second, false);
    EXPECT_FALSE(system.IsActive());
    EXPECT_EQ(nullptr, system.QuadTree());
}

// The quit's shutdown clears the entity system (recycling every entity) before the scene's spawners go: a spawner
// disabled after that forgets its entities instead of recycling them a second time, and spawns anew on enable.
TEST_F(EntitySystemTest, ASpawnerDisabledAfterTheSystemWasClearedLeavesItsRecycledEntitiesAlone) {
    Platform::Application::SetPlaying(false); // synchronous spawns
    auto spawn = MakeSpawner(SimpleTemplate(), {{0, 0, 40}, {5, 0, 60}, {0, 0, -40}});
    Enable(spawn, true);
    ASSERT_EQ(3u, spawn->EntityCount());
    system.Clear(); // as InstancedTick's shutdown does at quit
    const std::size_t free = DataStructPool<SimpleEntity>::Instance().FreeCount();
    Enable(spawn, false);
    EXPECT_EQ(free, DataStructPool<SimpleEntity>::Instance().FreeCount()) << "no entity recycled twice";
    EXPECT_EQ(0u, spawn->EntityCount());
    Enable(spawn, true);
    EXPECT_EQ(3u, spawn->EntityCount());
    EXPECT_EQ(free - 3, DataStructPool<SimpleEntity>::Instance().FreeCount());
}

TEST_F(EntitySystemTest, FirstSpawnRunsOnTheWorkerAndTheNextEnableSpawnsAtOnce) {
    auto spawn = MakeSpawner(LODTemplate(), {{0, 0, 10}, {0, 0, 30}, {0, 0, -30}});
    Enable(spawn, true);
    EXPECT_TRUE(system.AsyncCompute());
    EXPECT_EQ(0u, spawn->EntityCount()); // queued for the worker
    WorkerPass();
    EXPECT_EQ(3u, spawn->EntityCount());
    Frame(); // the visibility pass and the updates run on the worker
    EXPECT_EQ(2, Shown());

    // The camera stays still: no new visibility pass, yet the shown entities get their step every cycle.
    const auto before = system.Updates();
    for (int i = 0; i < 3; ++i)
        Frame();
    EXPECT_EQ(before + 3, system.Updates());
    EXPECT_FALSE(system.QuadTreeDirty());

    Enable(spawn, false);
    Enable(spawn, true);
    EXPECT_EQ(3u, spawn->EntityCount()); // spawned on the main thread
}

TEST_F(EntitySystemTest, SynchronousUpdatesRunOnlyWhenTheCameraMovesOrTheTreeIsDirty) {
    Platform::Application::SetPlaying(false);
    auto spawn = MakeSpawner(LODTemplate(), {{0, 0, 10}});
    Enable(spawn, true);
    system.Update();
    const auto after = system.Updates();
    system.Update();
    EXPECT_EQ(after, system.Updates());
    MoveCamera({0, 0, 1});
    EXPECT_EQ(after + 1, system.Updates());
    system.SetQuadTreeDirty();
    system.Update();
    EXPECT_EQ(after + 2, system.Updates());
}

TEST_F(EntitySystemTest, WithoutNullRenderNoRequestOrReplyIsHandled) {
    Platform::Application::SetPlaying(false);
    GameSide game(0);
    auto description = InstancePrefabManager::Instance().GetInstancePrefab(LODTemplate());
    description->GetRender(0)->Unload(false);
    auto keeper = MakeSpawner(nullptr, {});
    Enable(keeper, true);
    system.AssetRequest(description, 0, true);
    EntitySystem::InstancingPrefabAssetStandby(description, 0);
    MoveCamera({0, 3, 3});
    EXPECT_TRUE(game.calls.empty());
    EXPECT_EQ(1u, system.PendingRequestCount());
    EXPECT_EQ(1u, system.PendingReplyCount());
    EXPECT_EQ((Vector3{0, 0, 0}), system.GetComputePos());

    system.SetSupportNullRender(true);
    MoveCamera({0, 3, 4});
    EXPECT_EQ(1u, game.calls.size());
    EXPECT_EQ(0u, system.PendingReplyCount());
    EXPECT_EQ((Vector3{0, 3, 4}), system.GetComputePos());
    auto player = Platform::SceneObject::Create("player");
    player->GetTransform()->SetPosition({7, 0, 7});
    system.SetPlayer(player);
    system.Update();
    EXPECT_EQ((Vector3{7, 0, 7}), system.GetComputePos());
}

TEST_F(EntitySystemTest, ABiasChangeReDerivesTheDistancesOfEveryEntity) {
    Platform::Application::SetPlaying(false);
    auto spawn = MakeSpawner(LODTemplate(), {{0, 0, 10}, {300, 0, 300}});
    Enable(spawn, true);
    GlobalDefine::SetUnloadDitancesBias(1);
    GlobalDefine::SetLoadDitancesBias(4);
    for (Entity* entity : *spawn->GetTreeEntityList(0)) {
        const auto& lods = static_cast<LODEntity*>(entity)->m_LODs;
        EXPECT_FLOAT_EQ(21 * 21, lods[0]->m_UnloadDistance); // S / h0 = 20
        EXPECT_FLOAT_EQ(16 * 16, lods[1]->m_LoadDistance);
    }
}

TEST_F(EntitySystemTest, SyncDataTakesThePlacementAndLightmapsOnlyWhenTheFirstRendererHasOne) {
    auto placed = SimpleTemplate(2);
    placed->GetTransform()->SetPosition({5, 1, -3});
    placed->GetTransform()->SetLocalScale({2, 2, 2});
    placed->GetTransform()->SetRotation(Platform::Quaternion::AngleAxis(90, {0, 1, 0}));
    TreeData data = EntitySpawn::SyncData(*placed);
    EXPECT_EQ((Vector3{5, 1, -3}), data.position);
    EXPECT_EQ((Vector3{2, 2, 2}), data.scale);
    EXPECT_NEAR(90, data.eulerAngles.y, 1e-3);
    EXPECT_EQ(nullptr, data.m_LightmapIndexs); // the first renderer has no lightmap
    const Platform::Vector3 probe{1, 0, 0};
    const Platform::Vector3 turned = data.Matrix().MultiplyPoint(probe);
    EXPECT_NEAR(5, turned.x, 1e-4); // 90 degrees about y takes +x to -z, scaled by 2
    EXPECT_NEAR(-5, turned.z, 1e-4);

    auto renderers = placed->GetComponentsInChildren<Platform::MeshRenderer>(true);
    renderers[0]->SetLightmapIndex(3);
    renderers[0]->SetLightmapScaleOffset({0.5f, 0.5f, 0, 0});
    data = EntitySpawn::SyncData(*placed);
    ASSERT_NE(nullptr, data.m_LightmapIndexs);
    EXPECT_EQ((std::vector<std::int8_t>{3, -1}), *data.m_LightmapIndexs);
    EXPECT_EQ((Platform::Vector4{0.5f, 0.5f, 0, 0}), data.lightmapScaleOffsets->front());
}

TEST_F(EntitySystemTest, NonFinitePlacementsAreRefusedAndNeverInserted) {
    Platform::Application::SetPlaying(false);
    auto rock = SimpleTemplate();
    auto keeper = MakeSpawner(nullptr, {});
    Enable(keeper, true);
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    Platform::LogCapture log;
    for (const TreeData& bad : {TreeData{{nan, 0, 0}, {}, {1, 1, 1}, nullptr, nullptr},
                                TreeData{{0, 0, -inf}, {}, {1, 1, 1}, nullptr, nullptr},
                                TreeData{{0, 0, 0}, {0, nan, 0}, {1, 1, 1}, nullptr, nullptr},
                                TreeData{{0, 0, 0}, {}, {inf, 1, 1}, nullptr, nullptr}}) {
        Entity* entity = reinterpret_cast<Entity*>(1);
        EXPECT_FALSE(system.AddEntity(rock, bad, entity));
        EXPECT_EQ(nullptr, entity);
    }
    EXPECT_EQ(4u, log.Count(Platform::LogLevel::Error));
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error, EntitySystem::kBadPlacement));
    EXPECT_EQ(0u, system.QuadTree()->ItemCount());
    EXPECT_EQ(nullptr, system.QuadTree()->Child(0));
}

TEST_F(EntitySystemTest, DrawTreeDrawsTheShadowRecordsForOneCameraAndClearsThem) {
    Platform::Application::SetPlaying(false);
    auto tree = LODTemplate();
    auto description = InstancePrefabManager::Instance().GetInstancePrefab(tree);
    auto shadow = std::make_shared<InstanceRender>();
    shadow->AddInstanceRenderObj(MakeMesh("shadow", 1), std::make_shared<Platform::Material>("Standard", "shadow"),
                                 Platform::Matrix4x4::Identity(), 0, 0, Platform::ShadowCastingMode::ShadowsOnly, false,
                                 Platform::LightProbeUsage::Off);
    description->SetShadowInstanceRender(shadow);
    auto spawn = MakeSpawner(tree, {{0, 0, 20}, {4, 0, 30}, {0, 0, -200}});
    Enable(spawn, true);

    Platform::Graphics::BeginFrame();
    system.DrawTree(camera);
    ASSERT_NE(nullptr, system.ShadowRender());
    EXPECT_EQ(0u, system.ShadowRender()->BatchCount());
    const auto& drawn = Platform::Graphics::Recording();
    std::size_t instances = 0;
    for (const auto& draw : drawn.plain)
        instances += draw.mesh && draw.mesh->GetName() == "shadow" ? 1 : 0;
    for (const auto& draw : drawn.instanced)
        instances += draw.mesh && draw.mesh->GetName() == "shadow" ? static_cast<std::size_t>(draw.count) : 0;
    EXPECT_EQ(2u, instances); // the two placements in front of the camera
    Platform::Graphics::BeginFrame();
    system.DrawTree(camera); // the records left the cleared system: drawn again
    EXPECT_EQ(2u, Platform::Graphics::Recording().plain.size() +
                      (Platform::Graphics::Recording().instanced.empty() ? 0 : 2));
    Platform::Graphics::BeginFrame();
    system.DrawTree(nullptr);
    EXPECT_TRUE(Platform::Graphics::Recording().plain.empty());
}

TEST_F(EntitySystemTest, RemoveTreesUsesTheHorizontalDistanceOnly) {
    Platform::Application::SetPlaying(false);
    auto keeper = MakeSpawner(nullptr, {});
    Enable(keeper, true);
    EntitySpawnData data;
    data.AddAsset(SimpleTemplate());
    data.AddAsset(LODTemplate());
    for (Vector3 p : {Vector3{0, 300, 0}, Vector3{3, 0, 4}, Vector3{3.1f, 0, 4}})
        for (int entry = 0; entry < 2; ++entry) // placements are keys: the entries' differ in height
            data.TreeInstance(entry, p + Vector3{0, static_cast<float>(entry), 0}, {1, 1, 1},
                              Platform::Quaternion::Identity());
    EXPECT_EQ(6u, data.m_DataEntityMap.size());
    data.RemoveTrees({0, 0}, 5, {0, 7});
    ASSERT_EQ(1u, data.GetTreeDataList(0)->size());
    EXPECT_FLOAT_EQ(3.1f, data.GetTreeDataList(0)->front().position.x);
    EXPECT_EQ(3u, data.GetTreeDataList(1)->size()); // not listed
    EXPECT_EQ(4u, data.m_DataEntityMap.size());
    data.RemoveAsset(1);
    EXPECT_EQ(1u, data.m_DataEntityMap.size());
    EXPECT_EQ(nullptr, data.GetAsset(1));
}

// An entity whose update blocks until released, and which notes a recycle that comes while it is walked.
struct BlockingEntity : Entity {
    std::atomic<bool> walking{false}, release{false}, recycledWhileWalked{false}, recycled{false};
    void UpdateImpl(Vector3, Vector3, float, bool) override {
        walking = true;
        while (!release)
            std::this_thread::yield();
        walking = false;
    }
    void Recycle() override {
        if (walking)
            recycledWhileWalked = true;
        m_SharePrefab->RemoveRefEntity(this);
        recycled = true;
    }
};

TEST_F(EntitySystemTest, ClearWaitsForTheWalkOnTheWorker) {
    auto spawn = MakeSpawner(nullptr, {});
    Enable(spawn, true);
    system.SetSupportNullRender(true); // every entity gets the per-update step
    BlockingEntity entity;
    entity.m_SharePrefab = InstancePrefabManager::Instance().GetInstancePrefab(SimpleTemplate());
    entity.bounds = {{0, 0, 20}, {1, 1, 1}};
    system.AddEntity(&entity);
    engine->Step(1.0f / 30);
    // The worker walks (in this pass or the next) and blocks in the entity's update.
    ASSERT_TRUE(WaitUntil([&] {
        if (entity.walking)
            return true;
        if (const auto waits = WaitClock::PendingWaits(); waits.size() == 1)
            WaitClock::Advance(waits.front());
        return false;
    }));

    std::thread clearer([&] { system.Clear(); });
    ASSERT_TRUE(WaitUntil([&] { return !system.IsActive(); }));
    entity.release = true;
    clearer.join();
    EXPECT_TRUE(entity.recycled);
    EXPECT_FALSE(entity.recycledWhileWalked);
}

TEST_F(EntitySystemTest, DisablingStopsASpawnStillRunningOnTheWorker) {
    auto keeper = MakeSpawner(nullptr, {});
    Enable(keeper, true);
    WorkerPass(); // the first visibility pass, out of the way
    // Placements that straddle the root's split lines all land in the root, whose item lock the test holds.
    std::vector<Vector3> positions;
    for (int i = 0; i < 20; ++i)
        positions.push_back({0, 0, static_cast<float>(i)});
    auto spawn = MakeSpawner(SimpleTemplate(), positions);
    std::atomic<bool> held{false}, disabling{false};
    std::thread holder([&] {
        std::lock_guard lock(system.QuadTree()->ItemLock());
        held = true;
        EXPECT_TRUE(WaitUntil([&] { return disabling && !spawn->IsSpawnable(); }));
    });
    ASSERT_TRUE(WaitUntil([&] { return held.load(); }));
    Enable(spawn, true);
    WakeWorker(); // the spawn starts and blocks on its first insertion
    ASSERT_TRUE(WaitUntil([&] { return spawn->IsSpawning(); }));
    disabling = true;
    Enable(spawn, false); // waits for the spawn to stop
    holder.join();
    EXPECT_EQ(0u, spawn->EntityCount());
    EXPECT_EQ(0u, system.QuadTree()->ItemCount());
    WorkerPass();
    EXPECT_EQ(0u, system.QuadTree()->ItemCount());
}

// The game side answers every request a few frames later while the camera walks and turns among a few hundred
// placements; spawners come and go, so spawns run on the worker and on the main thread and the system is cleared
// and built again. Nothing drawn is ever freed, at rest the game side holds exactly the levels the entities hold,
// and after the last clear it holds none.
TEST_F(EntitySystemTest, LongWalkKeepsTheLoadedLevelsEqualToTheHeldOnes) {
    system.SetSupportNullRender(true);
    GameSide game(3);
    auto tree = LODTemplate({2, 1});
    auto rock = SimpleTemplate();
    std::vector<std::shared_ptr<InstancePrefab>> descriptions{
        InstancePrefabManager::Instance().GetInstancePrefab(tree),
        InstancePrefabManager::Instance().GetInstancePrefab(rock)};
    for (auto& description : descriptions) // templates that come without their meshes and materials
        for (int level = 0; level < description->GetRenderCount(); ++level)
            description->GetRender(level)->Unload(false);
    std::vector<Vector3> trees, rocks;
    for (int x = -10; x < 10; ++x)
        for (int z = -10; z < 10; ++z)
            (((x + z) & 3) == 0 ? rocks : trees).push_back({x * 12.0f + 3, 0, z * 12.0f + 5});
    auto treeSpawn = MakeSpawner(tree, trees);
    auto rockSpawn = MakeSpawner(rock, rocks);

    auto noFreedMeshDrawn = [&] {
        bool clean = true;
        RenderSystem::Instance().GetRenderBatch(
            [&](BatchBase& batch) { clean = clean && batch.m_Mesh && batch.m_Mesh->GetName() != GameSide::kFreed; });
        return clean;
    };
    auto heldMatchesLoaded = [&] {
        for (auto& description : descriptions)
            for (int level = 0; level < description->GetRenderCount(); ++level)
                if ((description->GetRender(level)->RefCount() > 0) != game.IsLoaded(description.get(), level))
                    return false;
        return true;
    };
    auto settle = [&] {
        for (int quiet = 0, frames = 0; quiet < 3 && frames < 200; ++frames) {
            Frame(&game);
            quiet = game.Pending() == 0 && system.PendingRequestCount() == 0 ? quiet + 1 : 0;
        }
    };

    int step = 0;
    for (int cycle = 0; cycle < 3; ++cycle) {
        Enable(treeSpawn, true);
        Enable(rockSpawn, true);
        for (int frame = 0; frame < 120; ++frame, ++step) {
            const float angle = static_cast<float>(step) * 3.0f;
            const float radius = 40.0f + static_cast<float>(step % 90);
            cameraTransform->SetPosition(
                {radius * std::sin(angle * 0.0174533f), 2, radius * std::cos(angle * 0.0174533f)});
            cameraTransform->SetRotation(Platform::Quaternion::AngleAxis(angle + 90, {0, 1, 0}));
            Frame(&game);
            ASSERT_TRUE(noFreedMeshDrawn()) << "frame " << step;
        }
        settle();
        EXPECT_TRUE(heldMatchesLoaded()) << "cycle " << cycle;
        EXPECT_GT(game.Loaded(), 0);
        EXPECT_GT(Shown(), 0);
        EXPECT_EQ(trees.size() + rocks.size(), treeSpawn->EntityCount() + rockSpawn->EntityCount());
        Enable(rockSpawn, false);
        settle();
        EXPECT_TRUE(heldMatchesLoaded()) << "cycle " << cycle;
        Enable(treeSpawn, false); // the last: the system is cleared
        EXPECT_FALSE(system.IsActive());
        EXPECT_EQ(0, game.Loaded()) << "cycle " << cycle;
        EXPECT_EQ(0u, RenderSystem::Instance().BatchCount());
    }
}

} // namespace
} // namespace Foliage
