// The stand-alone world driver on the real big-world manager and engine layer: where the player starts, the HLOD
// switch taking effect the next frame, the orbit camera's placement and clamped frame time under scripted input,
// the loader that answers unknown paths with nothing one frame later, and the compressed-asset name splitting.
#include "world/standalone/BigWorldMain.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/ElvoraEngineTick.h"
#include "engine/instances/tests/LayerFixture.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "world/standalone/AssetLoaderWithoutVorex.h"
#include "world/standalone/CompressedAssetRecords.h"
#include "world/standalone/FollowTarget.h"
#include "world/streaming/BigWorldManager.h"
#include "world/streaming/HLODClusterProxy.h"

using namespace Elvora;

namespace {

// Cleans up what the driver leaves in state shared by the whole process: the manager's instance,
// its loader, the HLOD flag and the engine tick's object. These outlive a single test and would
// otherwise leak into the next.
class StandaloneDriverTest : public EngineTesting::LayerTest {
protected:
    void TearDown() override {
        // The driver goes first, so that its OnDestroy runs before the loader and the manager's
        // configuration are replaced.
        if (auto object = driverObject)
            Platform::Object::DestroyImmediate(object);
        HLODClusterProxy::IsUseHLODProxy = true;
        BigWorldManager::SetLoader(nullptr);
        // Replaces this test's configuration in the shared instance with a default one that has no
        // block data.
        BigWorldManager::Instance().Init(BigWorldRuntimeConfig{}, ArtCode::TATools::PerformanceLevel::VeryHigh);
        Frame();
        LayerTest::TearDown();
        // The world's start made the engine tick's object; it goes with this engine.
        ElvoraEngine::ElvoraEngineTick::DestroyTickObject();
    }
    // The tag is what makes this the main camera. Without one BigWorldMain::Update returns at
    // once, and neither the HLOD switch nor the streaming tick would run.
    std::shared_ptr<Platform::Camera> MainCamera() {
        auto object = Platform::SceneObject::Create("camera");
        object->SetTag(Platform::Camera::kMainCameraTag);
        return object->AddComponent<Platform::Camera>();
    }
    // Null when a test made no driver or has already destroyed it, which tells TearDown to skip
    // it.
    std::shared_ptr<Platform::SceneObject> driverObject;
};

TEST_F(StandaloneDriverTest, ThePlayerStartsAt13And28OnTheOffsetHeightAndTheHLODSwitchActsNextFrame) {
    auto camera = MainCamera();
    auto player = Platform::SceneObject::Create("player");
    auto config = std::make_shared<TerrainBlockData>();
    config->sceneName = "W";
    // Three different values, so that a mixed-up axis would show: only the 7 may reach the player.
    config->offset = {50, 7, 60};
    config->blockCountX = config->blockCountZ = 2;
    config->worldSize = {512, 64, 512};
    driverObject = Platform::SceneObject::Create("driver");
    auto driver = driverObject->AddComponent<BigWorldMain>();
    driver->worldConfig = config;
    driver->player = player;
    driver->farViewDistance = 300;
    // Set before the first frame to show that Start overwrites it: the player ends at (13, 7, 28),
    // not at (1, 7, 1).
    driver->SetPlayerInitPosition({1, 1});
    Frame();
    const auto at = player->GetTransform()->GetPosition();
    EXPECT_EQ(at.x, 13.0f);
    EXPECT_EQ(at.y, 7.0f);
    EXPECT_EQ(at.z, 28.0f);
    // The cast checks the actual type of the installed loader, not just that there is one.
    EXPECT_TRUE(std::dynamic_pointer_cast<AssetLoaderWithoutVorex>(BigWorldManager::AssetLoader()));
    EXPECT_EQ(BigWorldManager::Instance().SceneName(), "W");
    Frame();
    EXPECT_EQ(BigWorldManager::Instance().ClipDistance(), 300.0f);
    EXPECT_TRUE(HLODClusterProxy::IsUseHLODProxy);

    // Writing the field touches no shared state; the driver's Update has to notice that it differs
    // from lastUseHLODProxy.
    driver->useHLODProxy = false;
    EXPECT_TRUE(HLODClusterProxy::IsUseHLODProxy) << "not before the next frame";
    Frame();
    EXPECT_FALSE(HLODClusterProxy::IsUseHLODProxy);
    EXPECT_FALSE(driver->lastUseHLODProxy);

    // The destroy takes effect within the call, so the world can be checked without another frame.
    Platform::Object::DestroyImmediate(driverObject);
    driverObject = nullptr;
    EXPECT_EQ(BigWorldManager::Instance().WorldConfig(), nullptr) << "destroying the driver destroys the world";
}

// No input is scripted before the first step, so the placement follows from the defaults alone:
// distance 7, pitch -45, yaw 0, focus height 2.
TEST_F(StandaloneDriverTest, TheOrbitCameraSitsBehindAndAboveTheFocusAndClampsTheFrameTime) {
    auto target = Platform::SceneObject::Create("target");
    target->GetTransform()->SetPosition({10, 0, 20});
    auto cameraObject = Platform::SceneObject::Create("orbit");
    auto follow = cameraObject->AddComponent<FollowTarget>();
    follow->target = target;
    // 0.1 s is well above the limit of 1/33 s, so the clamp must act.
    engine.Step(0.1f);
    EXPECT_FLOAT_EQ(follow->dt, FollowTarget::fMaxDT);
    EXPECT_NEAR(follow->dt, 0.030303, 1e-6);
    const auto at = cameraObject->GetTransform()->GetPosition();
    // The focus is at (10, 2, 20) and 7 x cos 45° is 4.9497, which puts the camera at about (10,
    // 6.95, 15.05).
    EXPECT_NEAR(at.y - 2, 4.9497, 1e-3) << "above the focus";
    EXPECT_NEAR(at.z - 20, -4.9497, 1e-3) << "behind, opposite to yaw 0";
    EXPECT_NEAR(at.x, 10, 1e-4);
    const auto forward = cameraObject->GetTransform()->Forward();
    // From the camera to the focus is (0, -4.95, 4.95), which normalises to (0, -0.7071, 0.7071).
    EXPECT_NEAR(forward.y, -std::sqrt(0.5f), 1e-4) << "looking down at the focus";
    EXPECT_NEAR(forward.z, std::sqrt(0.5f), 1e-4);

    // The wheel backwards: the target distance grows by one, the distance eases by SmoothTime x dt.
    Platform::Input::Scroll({0, -1});
    engine.Step(0.1f);
    EXPECT_EQ(follow->mTargetDistance, 8.0f);
    // 7 + 4/33 is about 7.121. The camera was placed before the scroll was read, so in this step
    // it still stands at distance 7.
    EXPECT_NEAR(follow->mDistance, 7 + 4 * FollowTarget::fMaxDT, 1e-5);
}

// Uses a loader of its own, not installed in the manager, so the counts come from this test's
// calls alone.
TEST_F(StandaloneDriverTest, TheLoaderAnswersOneFrameLaterAndAnUnknownPathWithNothing) {
    AssetLoaderWithoutVorex loader;
    auto object = std::make_shared<Platform::Object>("known");
    loader.Register("known", object);
    // Holds the references past the callback, since Release needs the one that was handed out. The
    // checks by index rely on the answers coming in the order of the requests.
    std::vector<std::shared_ptr<ElvoraEngine::IAssetRef>> answers;
    int calls = 0;
    for (const char* path : {"known", "unknown"})
        loader.LoadAssetAsync(path, "Texture2D",
                              [&](std::shared_ptr<ElvoraEngine::IAssetRef> ref, std::any) {
                                  ++calls;
                                  answers.push_back(ref);
                              },
                              {});
    // Nothing may be answered inside the call itself, not even for a registered path.
    EXPECT_EQ(calls, 0);
    Frame();
    ASSERT_EQ(calls, 2);
    ASSERT_TRUE(answers[0]);
    EXPECT_EQ(answers[0]->AssetObject(), object);
    EXPECT_EQ(answers[1], nullptr);
    // One count from Register and one from the load.
    EXPECT_EQ(loader.assetRefs["known"]->RefCount(), 2);
    loader.Release(answers[0]);
    EXPECT_EQ(loader.assetRefs["known"]->RefCount(), 1);
    // A second release through the same reference gives back the count Register made, taking it
    // from 1 to 0.
    loader.Release(answers[0]);
    // Asked with contains, because operator[] would insert the missing path again.
    EXPECT_FALSE(loader.assetRefs.contains("known")) << "forgotten when no reference is left";
}

// Needs no fixture: the records are plain values and no engine runs.
TEST(CompressedAssetRecords, JoinedNamesSplitAtEveryHashKeepingEmptyParts) {
    struct Case {
        const char* joined;
        std::vector<std::string> parts;
    };
    // There is one part more than there are hashes: an empty string gives one empty part and "#"
    // gives two.
    for (const Case& c :
         {Case{"a##b", {"a", "", "b"}}, Case{"", {""}}, Case{"m1#m2", {"m1", "m2"}}, Case{"#", {"", ""}}}) {
        FbxCompressedData fbx;
        fbx.m_OriginalMeshNames = c.joined;
        const auto [count, parts] = FbxCompressedData::GetOriginalMeshNames(fbx);
        EXPECT_EQ(count, static_cast<int>(c.parts.size())) << c.joined;
        EXPECT_EQ(parts, c.parts) << c.joined;
    }
    MeshCompressedData mesh;
    mesh.m_CompressedMeshPaths = "p/a#p/b";
    // The material record's splitter takes a mesh record and passes it on, hence the mesh data
    // here.
    EXPECT_EQ(MaterialCompressedData::GetCompressedMeshPaths(mesh).first, 2);
    EXPECT_TRUE(MeshCompressedRecord("r").m_PrefabCompressedRecord.empty());
}

} // namespace
