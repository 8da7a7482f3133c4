// The sample world of samples/bundles/world, as the content builder builds it, streamed by the big-world manager
// through the bundle-backed asset manager and the engine's asset seam: the configuration comes from the bundle, the
// root block brings both sub-blocks, every object becomes an actor with its per-quality template, the HLOD group's
// tree arrives, the lightmap tile lands in the scene's table, the terrain's runtime record arrives and its tiles are
// placed; the load-finish callback fires once; Destroy ends with its log line and every reference the world held is
// given back. Installing the host's loader (SetLoader) is all the registration the records need.
#include <gtest/gtest.h>

#include "client/app/EngineAssetLoader.h"
#include "client/app/tests/BundleManagerFixture.h"
#include "engine/actors/ActorManager.h"
#include "engine/core/ElvoraEngineTick.h"
#include "engine/core/ElvoraThread.h"
#include "engine/core/SceneCommandQueue.h"
#include "foliage-camera/TempCameraManager.h"
#include "foliage/grass/GrassRecords.h"
#include "framework/asset/loader/IAssetRef.h"
#include "framework/asset/manager/AssetManager.h"
#include "platform/bundles/DataAsset.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/render/LightmapSettings.h"
#include "platform/testing/WaitUntil.h"
#include "world/config/BigWorldPaths.h"
#include "world/streaming/BigWorldManager.h"
#include "world/streaming/ObjectsBlockManager.h"
#include "world/terrain/TerrainQuadTree.h"

namespace Vorex::Testing::AssetTest {
namespace {

using namespace Vorex::Framework::Asset;

constexpr const char* kConfig = "SampleWorld/SampleWorld_config.asset";

class SampleWorldTest : public BundleManagerFixture {
protected:
    void SetUp() override {
        BundleManagerFixture::SetUp();
        // The sample world's foliage blocks carry grass.
        Foliage::GrassRecords::Register();
        auto description = CB::BundleBuilder::ReadBundleFolder(std::string(VOREX_SAMPLES_DIR) + "/bundles", "Android");
        std::erase_if(description.bundles, [](const CB::BundleDescription& b) { return b.name != "world"; });
        ASSERT_EQ(description.bundles.size(), 1u);
        description.unloadableBundles.clear();
        Start(description);
        auto cameraObject = Platform::SceneObject::Create("Main Camera");
        cameraObject->SetTag(Platform::Camera::kMainCameraTag);
        camera = cameraObject->AddComponent<Platform::Camera>();
        camera->SetFieldOfView(60);
        Elvora::BigWorldManager::SetLoader(std::make_shared<Vorex::Client::EngineAssetLoader>());
    }
    void TearDown() override {
        Elvora::BigWorldManager::SetLoader(nullptr);
        ElvoraEngine::ElvoraEngineTick::DestroyTickObject();
        ElvoraEngine::ElvoraThread::Instance().Shutdown();
        Vorex::Testing::WaitUntil([] { return !ElvoraEngine::ElvoraThread::Instance().IsWorkerAlive(); });
        Foliage::TempCameraManager::m_Instance->m_GameCamera.reset();
        BundleManagerFixture::TearDown();
    }
    // One frame of the streaming tick with player and camera at `at`, then the worker's and main thread's queues.
    void Tick(Platform::Vector3 at) {
        Elvora::BigWorldManager::Instance().Update(at, at);
        engine->Step(1.0f / 60);
        ElvoraEngine::SceneCommandQueue::Instance().Drain();
    }
    std::shared_ptr<Platform::Camera> camera;
};

TEST_F(SampleWorldTest, TheSampleWorldStreamsFromItsBundleAndGivesEverythingBack) {
    auto configRef = AssetManager::LoadAsset(kConfig);
    auto config =
        configRef ? std::dynamic_pointer_cast<Platform::RecordAsset<Elvora::TerrainBlockData>>(configRef->AssetObject())
                  : nullptr;
    ASSERT_TRUE(config) << "the configuration is a typed record of the bundle";
    EXPECT_EQ(config->record.sceneName, "SampleWorld");

    auto& world = Elvora::BigWorldManager::Instance();
    world.Init(Elvora::BigWorldRuntimeConfig{std::make_shared<Elvora::TerrainBlockData>(config->record), camera, 300},
               ArtCode::TATools::PerformanceLevel::High);
    int finished = 0;
    world.Start([&] { ++finished; });
    const Platform::Vector3 centre{100, 0, 100};
    auto& actors = ElvoraEngine::ActorManager::Instance();
    ASSERT_TRUE(StepUntil([&] {
        Tick(centre);
        return finished == 1 && actors.ActorCount() >= 5;
    })) << "finished "
        << finished << ", actors " << actors.ActorCount() << ", blocks "
        << Elvora::ObjectsBlockManager::Instance().Blocks().size() << ", lightmaps "
        << Platform::LightmapSettings::Lightmaps().size() << "\n"
        << [&] {
               std::string all;
               for (const auto& e : log.Entries())
                   all += e.message.substr(0, 200) + "\n";
               return all.substr(0, 4000);
           }();
    const auto& blocks = Elvora::ObjectsBlockManager::Instance().Blocks();
    EXPECT_EQ(blocks.size(), 3u) << "the root and both sub-blocks";
    EXPECT_GE(actors.ActorCount(), 5u) << "every object of the sub-blocks";
    ASSERT_EQ(Platform::LightmapSettings::Lightmaps().size(), 1u) << "the one tile's lightmap";
    EXPECT_TRUE(Platform::LightmapSettings::Lightmaps()[0].shadowMask);
    for (int i = 0; i < 5; ++i)
        Tick(centre);
    EXPECT_EQ(finished, 1) << "the load-finish callback fires once";
    const auto& terrain = Elvora::TerrainQuadTreeManager::Instance();
    EXPECT_TRUE(terrain.initSceneDone) << "the terrain's runtime asset came from the bundle as its typed record";
    EXPECT_GT(terrain.counts.tilesLoaded, 0);
    ASSERT_TRUE(terrain.TerrainRoot());
    EXPECT_EQ(terrain.TerrainRoot()->ChildCount(), terrain.counts.tilesLoaded - terrain.counts.tilesReleased);
    EXPECT_FALSE(log.HasContaining(Platform::LogLevel::Error, "")) << [&] {
        std::string errors;
        for (const auto& e : log.Entries())
            if (e.level == Platform::LogLevel::Error)
                errors += e.message.substr(0, 300) + "\n";
        return errors;
    }();

    auto tile = AssetManager::LoadAsset(Elvora::BigWorldPaths::LightmapTile("SampleWorld", 0, 0));
    auto block = AssetManager::LoadAsset(Elvora::BigWorldPaths::RootObjectBlock("SampleWorld"));
    ASSERT_TRUE(tile && block);
    EXPECT_GT(tile->RefCount(), 0);
    world.Destroy();
    Tick(centre);
    EXPECT_TRUE(log.Has(Platform::LogLevel::Info, Elvora::BigWorldManager::kDestroyed));
    EXPECT_EQ(tile->RefCount(), 0);
    EXPECT_EQ(block->RefCount(), 0);
}

} // namespace
} // namespace Vorex::Testing::AssetTest
