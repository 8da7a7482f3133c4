// The big-world manager on the real engine layer (manual clock, worker started): the order of each phase over the
// sub-manager slots, the camera gate of the tick, the once-only load-finish callback over overlapping loads, and
// teardown and restart in one process.
#include "world/streaming/BigWorldManager.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "engine/instances/tests/LayerFixture.h"
#include "platform/log/Log.h"
#include "platform/render/Camera.h"
#include "world/config/BigWorldPaths.h"
#include "world/foliage-blocks/FoliageManager.h"
#include "world/lightmap/LightmapManager.h"
#include "world/pvs/PVSMgr.h"
#include "world/pvs/PVSVisibilityItemRegistry.h"
#include "world/streaming/AssetLoadListener.h"
#include "world/streaming/ObjectsBlockManager.h"
#include "world/terrain/TerrainQuadTree.h"
#include "world/visibility/VisibilityManager.h"

using namespace Elvora;
using ArtCode::TATools::PerformanceLevel;
using ElvoraEngine::AssetLoaderAdaptor;

namespace {

// Stands in for a sub-manager and writes each call as a line of text. The recorders of a test
// share one list, so it shows the order across sub-manager slots as well as within one.
class Recorder : public IBigWorldStreamer {
public:
    // The list is held by reference and belongs to the fixture, so the recorders must be out of
    // the manager's slots before the fixture is destroyed.
    Recorder(std::string name, std::vector<std::string>& calls) : name(std::move(name)), calls(calls) {}
    void Init(const TerrainBlockData& c, PerformanceLevel level) override {
        calls.push_back(name + " init " + c.sceneName + " " +
                        std::string(ArtCode::TATools::PerformanceLevelName(level)));
    }
    // The callback is ignored, so these streamers never report a load of their own. What a test
    // sees pending comes from the manager or from the test itself.
    void OnLoadScene(const TerrainBlockData&, PerformanceLevel, const std::function<void()>&) override {
        calls.push_back(name + " load");
    }
    // Positions and clip distance are cut to whole numbers, and only x is kept. Tests should pass
    // whole values and tell positions apart by x.
    void Update(const TerrainBlockData&, Platform::Vector3 player, Platform::Vector3 camera, float clip) override {
        calls.push_back(name + " update " + std::to_string(int(player.x)) + " " + std::to_string(int(camera.x)) + " " +
                        std::to_string(int(clip)));
    }
    void UpdatePerformanceLevel(PerformanceLevel level) override {
        calls.push_back(name + " level " + std::string(ArtCode::TATools::PerformanceLevelName(level)));
    }
    void OnUnloadScene() override { calls.push_back(name + " unload"); }

private:
    std::string name;
    std::vector<std::string>& calls;
};

class BigWorldManagerTest : public EngineTesting::LayerTest {
protected:
    // The loader and the recorders are in place before a test calls Init, so no real terrain,
    // object or foliage streamer takes part. The configuration is only prepared here; each test
    // decides when and how to pass it on.
    void SetUp() override {
        LayerTest::SetUp();
        BigWorldManager::SetLoader(loader);
        const std::pair<BigWorldSlot, const char*> slots[] = {{BigWorldSlot::Terrain, "terrain"},
                                                              {BigWorldSlot::ObjectBlocks, "objects"},
                                                              {BigWorldSlot::Foliage, "foliage"}};
        for (const auto& [slot, name] : slots)
            Manager().SetStreamer(slot, std::make_shared<Recorder>(name, calls));
        config = std::make_shared<TerrainBlockData>();
        config->sceneName = "W";
        config->blockCountX = config->blockCountZ = 4;
        config->enablePVS = true;
        config->worldSize = {1024, 256, 1024};
        // The table is registered but not delivered: a test calls Answer for its path when the
        // load should finish, and until then it stays pending.
        loader->assets[BigWorldPaths::LightmapTable("W")] = std::make_shared<LightmapBlockData>("table");
    }
    // Destroy comes first, while the recorders still hold the slots, so the unload calls go to
    // them and not to the shared managers. The slots are then emptied and the shared managers put
    // back, since the manager is one instance for the whole process.
    void TearDown() override {
        Manager().Destroy();
        for (int i = 0; i < static_cast<int>(BigWorldSlot::Count); ++i)
            Manager().SetStreamer(static_cast<BigWorldSlot>(i), nullptr);
        Manager().SetStreamer(BigWorldSlot::Terrain, TerrainQuadTreeManager::Shared());
        Manager().SetStreamer(BigWorldSlot::ObjectBlocks, ObjectsBlockManager::Shared());
        Manager().SetStreamer(BigWorldSlot::Foliage, FoliageManager::Shared());
        Manager().Init(BigWorldRuntimeConfig{}, PerformanceLevel::VeryHigh); // drops the test's camera
        Frame();
        BigWorldManager::SetLoader(nullptr);
        LayerTest::TearDown();
    }
    static BigWorldManager& Manager() { return BigWorldManager::Instance(); }
    // Makes a new camera and runs Init only; Start is left to the test, which may pass a callback.
    // The clip distance of 300 is the value expected in the recorded updates.
    void Run(PerformanceLevel level = PerformanceLevel::High) {
        camera = Platform::SceneObject::Create("Main Camera")->AddComponent<Platform::Camera>();
        Manager().Init(BigWorldRuntimeConfig{config, camera, 300}, level);
    }

    std::vector<std::string> calls;
    std::shared_ptr<TerrainBlockData> config;
    std::shared_ptr<Platform::Camera> camera;
};

TEST_F(BigWorldManagerTest, InitStartTickAndDestroyRunTheirStepsInOrder) {
    Platform::LogCapture log;
    Run();
    EXPECT_EQ(AssetLoaderAdaptor::AssetLoader(), loader);
    EXPECT_EQ(Manager().SceneName(), "W");
    EXPECT_FLOAT_EQ(Manager().ClipDistance(), 300);
    EXPECT_EQ(VisibilityManager::Instance().EnablePVS(), config->enablePVS);
    // The cast also fails on null, so this proves both that a registry is installed and that it is
    // the PVS one. Destroy has to take it away again, as checked below.
    EXPECT_TRUE(dynamic_cast<PVS::PVSVisibilityItemRegistry*>(ElvoraEngine::IVisibilityItemRegistry::s_Instance));
    Manager().Start();
    EXPECT_EQ(loader->loads[BigWorldPaths::LightmapTable("W")], 1);
    // This overload uses the clip distance from Init, 300. The next one brings its own, 90, for
    // that tick.
    Manager().Update({5, 0, 0}, {7, 0, 0});
    Manager().Update(1, 90, {6, 0, 0}, {8, 0, 0});
    Manager().Destroy();
    EXPECT_EQ(ElvoraEngine::IVisibilityItemRegistry::s_Instance, nullptr);
    // Not every slot takes part in every phase. Init reaches objects, then foliage, but not
    // terrain; the scene load reaches terrain, then objects, but not foliage. Updates and unloads
    // go to all three, in the order terrain, objects, foliage.
    const std::vector<std::string> want = {"objects init W High",    "foliage init W High",    "terrain load",
                                           "objects load",           "terrain update 5 7 300", "objects update 5 7 300",
                                           "foliage update 5 7 300", "terrain update 6 8 90",  "objects update 6 8 90",
                                           "foliage update 6 8 90",  "terrain unload",         "objects unload",
                                           "foliage unload"};
    EXPECT_EQ(calls, want);
    EXPECT_TRUE(log.Has(Platform::LogLevel::Info, BigWorldManager::kStart));
    // The message of Destroy must be the very last entry, so a teardown step that logs after it
    // breaks this test.
    const auto entries = log.Entries();
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.back().message, "BigWorld Destroyed !!!");
    EXPECT_TRUE(Manager().SceneName().empty());
    EXPECT_EQ(Manager().WorldOffset(), (Platform::Vector3{}));
}

TEST_F(BigWorldManagerTest, TheTickHandsThePvsManagerBothPositions) {
    auto object = Platform::SceneObject::Create("pvs");
    auto pvs = object->AddComponent<PVS::PVSMgr>();
    ASSERT_EQ(PVS::PVSMgr::Instance(), pvs.get());
    Run();
    Manager().Start();
    // The six values all differ, so a swap of the two positions or of two axes shows up in the
    // checks.
    Manager().Update({1, 2, 3}, {4, 5, 6});
    EXPECT_FLOAT_EQ(pvs->PlayerPos().y, 2);
    EXPECT_FLOAT_EQ(pvs->PlayerPos().z, 3);
    EXPECT_FLOAT_EQ(pvs->CameraPos().x, 4);
    EXPECT_FLOAT_EQ(pvs->CameraPos().z, 6);
    // PVSMgr::Instance() is process-wide, so the object is destroyed at once and not left for a
    // later test to find.
    Platform::Object::DestroyImmediate(object);
}

TEST_F(BigWorldManagerTest, AnEmptyConfigurationChangesNothingAndStartSaysSo) {
    Platform::LogCapture log;
    // A null configuration stops Init before it reaches a streamer, and Start then makes no load
    // call either. It only logs that the configuration and the camera are missing.
    Manager().Init(std::shared_ptr<TerrainBlockData>{});
    Manager().Start();
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(log.Has(Platform::LogLevel::Info, "[BigWorldManager]->Start, worldConfig == null"));
    EXPECT_TRUE(log.Has(Platform::LogLevel::Info, "[BigWorldManager]->Start, mainCamera == ? : True"));
}

TEST_F(BigWorldManagerTest, ATickWithoutAnyCameraChangesNothing) {
    Manager().Init(config);
    // The manager keeps its state between tests, so the positions are compared with what they were
    // before the tick and not with zero.
    const auto player = Manager().GetMainPlayerPosition();
    const auto camera = Manager().GetMainCameraPosition();
    Manager().Update({50, 0, 0}, {60, 0, 0});
    EXPECT_EQ(Manager().GetMainPlayerPosition(), player);
    EXPECT_EQ(Manager().GetMainCameraPosition(), camera);
    EXPECT_EQ(calls.size(), 2u); // the two inits, no update
}

// A camera destroyed after Init counts as none, as a missing one does.
TEST_F(BigWorldManagerTest, ATickAfterTheCameraWasDestroyedChangesNothing) {
    auto object = Platform::SceneObject::Create("view");
    Manager().Init(BigWorldRuntimeConfig{config, object->AddComponent<Platform::Camera>(), 300},
                   ArtCode::TATools::PerformanceLevel::High);
    // The destruction takes effect at once, so the very next Update must already notice it, with
    // no frame in between.
    Platform::Object::DestroyImmediate(object);
    const auto player = Manager().GetMainPlayerPosition();
    Manager().Update({50, 0, 0}, {60, 0, 0});
    EXPECT_EQ(Manager().GetMainPlayerPosition(), player);
    EXPECT_EQ(calls.size(), 2u); // the two inits, no update
}

// The callback is due at a tick that finds no load pending, not at the moment the last load
// finishes, which is why each check follows an Update.
TEST_F(BigWorldManagerTest, TheLoadFinishCallbackWaitsForEveryOverlappingLoadAndFiresOnce) {
    Run();
    int fired = 0;
    Manager().Start([&] { ++fired; });
    // Left unanswered, this load would keep the callback back by itself and hide what the two
    // loads of "a" do.
    ASSERT_TRUE(loader->Answer(BigWorldPaths::LightmapTable("W"))); // the one load Start makes itself
    AssetLoaderAdaptor::OnAssetLoadStart("a");
    AssetLoaderAdaptor::OnAssetLoadStart("a"); // two loads of one path in flight
    AssetLoaderAdaptor::OnAssetLoadFinish("a");
    Manager().Update({}, {});
    EXPECT_EQ(fired, 0) << "one load of the path is still pending";
    // A path is listed once however many of its loads are open; here one of the two is left.
    EXPECT_EQ(AssetLoadListener::GetLoadingAssets(), (std::vector<std::string>{"a"}));
    AssetLoaderAdaptor::OnAssetLoadFinish("a");
    Manager().Update({}, {});
    // The second tick also finds nothing pending, and the callback must not run again.
    Manager().Update({}, {});
    EXPECT_EQ(fired, 1);
    // Three starts and three finishes: the lightmap table once and "a" twice.
    EXPECT_EQ(AssetLoadListener::StartLoadCount(), 3);
    EXPECT_EQ(AssetLoadListener::FinishLoadCount(), 3);
}

TEST_F(BigWorldManagerTest, LoadsAreTrackedOnlyWithACallbackWhichFiresAtTheFirstTickWithNonePending) {
    Run();
    Manager().Start();
    AssetLoaderAdaptor::OnAssetLoadStart("a");
    // Start without a callback tracks nothing, so neither the table nor "a" is counted. The "a"
    // never finishes, yet it does not hold back the callback of the second run below.
    EXPECT_EQ(AssetLoadListener::StartLoadCount(), 0);
    Manager().Destroy();

    Run();
    int fired = 0;
    Manager().Start([&] { ++fired; });
    Manager().Update({}, {});
    EXPECT_EQ(fired, 0) << "the lightmap table is on its way";
    ASSERT_TRUE(loader->Answer(BigWorldPaths::LightmapTable("W")));
    Manager().Update({}, {});
    EXPECT_EQ(fired, 1);
}

TEST_F(BigWorldManagerTest, ARestartedWorldStreamsAgainAndALevelChangeReachesFoliageThenObjects) {
    Run();
    Manager().Start();
    Manager().Destroy();
    // Drops the lines of the first run, so that the list below holds the restarted world alone.
    calls.clear();
    Run(PerformanceLevel::Medium);
    Manager().Start();
    Manager().Update({1, 0, 0}, {2, 0, 0});
    // Medium is already the level given to Init, so this call reaches no streamer. Only the change
    // to Low does, foliage before objects, and terrain is not told.
    Manager().UpdatePerformanceLevel(PerformanceLevel::Medium);
    Manager().UpdatePerformanceLevel(PerformanceLevel::Low);
    const std::vector<std::string> want = {"objects init W Medium",  "foliage init W Medium",  "terrain load",
                                           "objects load",           "terrain update 1 2 300", "objects update 1 2 300",
                                           "foliage update 1 2 300", "foliage level Low",      "objects level Low"};
    EXPECT_EQ(calls, want);
}

} // namespace

// Pending loads are kept per path, apart from the two running totals. A finish without a start
// raises the total but leaves nothing pending and takes nothing from later loads.
TEST(AssetLoadListener, CountsEachPathPerStartAndIgnoresAStrayFinish) {
    // The counts are static and may hold what an earlier test left, so they are cleared first.
    AssetLoadListener::ClearLoadCount();
    AssetLoadListener::OnLoadAssetFinish("never started");
    EXPECT_FALSE(AssetLoadListener::IsLoading());
    AssetLoadListener::OnLoadAssetStart("x");
    AssetLoadListener::OnLoadAssetStart("x");
    AssetLoadListener::OnLoadAssetStart("y");
    AssetLoadListener::OnLoadAssetFinish("x");
    AssetLoadListener::OnLoadAssetFinish("y");
    // The totals are equal here, three starts and three finishes with the stray one, yet one load
    // of "x" is open. IsLoading therefore cannot be worked out by comparing the totals.
    EXPECT_TRUE(AssetLoadListener::IsLoading());
    AssetLoadListener::OnLoadAssetFinish("x");
    EXPECT_FALSE(AssetLoadListener::IsLoading());
    EXPECT_EQ(AssetLoadListener::StartLoadCount(), 3);
    // One stray finish, two for "x" and one for "y" make four, against three starts.
    EXPECT_EQ(AssetLoadListener::FinishLoadCount(), 4);
    AssetLoadListener::ClearLoadCount();
    EXPECT_EQ(AssetLoadListener::StartLoadCount(), 0);
}
