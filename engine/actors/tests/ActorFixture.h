// engine/actors/tests/ActorFixture.h
//
// The layer with an actor manager on a main camera (60-degree field of view, at the origin looking along +z):
// each test starts the manager and clears it at the end, with every queued command run.
#pragma once
#include "engine/actors/ActorGenerator.h"
#include "engine/actors/ActorManager.h"
#include "engine/instances/tests/LayerFixture.h"
#include "platform/engine/Transform.h"
#include "platform/render/Camera.h"

namespace EngineTesting {

class ActorTest : public LayerTest {
protected:
    void SetUp() override {
        LayerTest::SetUp();
        cameraObject = Platform::SceneObject::Create("Main Camera");
        cameraObject->SetTag(Platform::Camera::kMainCameraTag);
        camera = cameraObject->AddComponent<Platform::Camera>();
        camera->SetFieldOfView(60);
        Foliage::TempCameraManager::m_Instance->m_GameCamera.reset();
        ElvoraEngine::FrustumDetector::Instance().OnEnable();
        Manager().Init({0, 0, 0}, {4096, 4096, 4096});
        Sync();
    }
    void TearDown() override {
        Manager().Clear();
        Frame();
        loader->AnswerAll();
        Frame();
        EXPECT_TRUE(loader->Balanced()) << "every level reference given back";
        ElvoraEngine::FrustumDetector::Instance().m_Camera.reset();
        // A camera left in the scene would be the next test's main camera.
        Platform::Object::DestroyImmediate(cameraObject);
        LayerTest::TearDown();
    }
    static ElvoraEngine::ActorManager& Manager() { return ElvoraEngine::ActorManager::Instance(); }
    // Moves the camera and runs the manager's tick, then lets the culling update run.
    void Look(Platform::Vector3 position) {
        cameraObject->GetTransform()->SetPosition(position);
        Tick();
    }
    void Tick() {
        Manager().Update();
        Frame();
    }
    std::shared_ptr<ElvoraEngine::Actor> Generate(const std::shared_ptr<Platform::SceneObject>& asset,
                                                  std::uint32_t guid, Platform::Vector3 position,
                                                  std::int32_t visibilityID = 70000,
                                                  ElvoraEngine::LightmapIndexArray index = nullptr,
                                                  ElvoraEngine::LightmapScaleOffsetArray offsets = nullptr) {
        return ElvoraEngine::ActorGenerator::Generate(asset, guid, visibilityID, index, offsets, position,
                                                      Platform::Quaternion::Identity(), {1, 1, 1});
    }

    std::shared_ptr<Platform::SceneObject> cameraObject;
    std::shared_ptr<Platform::Camera> camera;
};

// A description of one inline level of `parts` parts of one mesh, with an inline shadow part.
inline std::shared_ptr<ElvoraEngine::RenderEntityAsset> InlineAsset(const ElvoraEngine::RenderInfo& info,
                                                                    bool shadow = false) {
    auto asset = std::make_shared<ElvoraEngine::RenderEntityAsset>("inline");
    asset->AABB = {{0, 0, 0}, {1, 1, 1}};
    ElvoraEngine::RenderInfoGroup group;
    group.renderInfos = {info};
    group.renderCounts = {static_cast<std::uint8_t>(info.materials.size())};
    asset->renderInfoGroups = {group};
    if (shadow)
        asset->shadowRenderInfo = group;
    return asset;
}

} // namespace EngineTesting
