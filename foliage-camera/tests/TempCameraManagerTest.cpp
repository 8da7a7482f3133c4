/*
 * Tests the order in which the manager picks the viewing camera and how long it keeps its shadow
 * camera and light. The manager is shared by the whole process, so each test first clears the
 * state it depends on.
 */
#include "foliage-camera/TempCameraManager.h"

#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"

namespace {

using Foliage::TempCameraManager;

// The tag is set before the camera is added; it is what makes the camera the main one.
std::shared_ptr<Platform::Camera> MakeCamera(const char* name, bool main) {
    auto object = Platform::SceneObject::Create(name);
    if (main)
        object->SetTag(Platform::Camera::kMainCameraTag);
    return object->AddComponent<Platform::Camera>();
}

TEST(TempCameraManager, TheViewerIsTheKeptGameCameraElseTheMainElseTheFirstFound) {
    Platform::Engine engine;
    TempCameraManager& manager = *TempCameraManager::m_Instance;
    manager.m_GameCamera.reset();
    EXPECT_EQ(nullptr, manager.GetCullingCamera()); // no camera: callers skip their frame
    EXPECT_FALSE(manager.IsCameraVaild());

    // Made before the main camera, so picking main below shows that the tag outranks the order of
    // creation.
    auto first = MakeCamera("first", false);
    auto main = MakeCamera("main", true);
    EXPECT_EQ(main, manager.GetCullingCamera());
    EXPECT_EQ(main, manager.m_GameCamera); // kept
    EXPECT_TRUE(manager.IsCameraVaild());

    main->SetEnabled(false);
    EXPECT_EQ(main, manager.GetCullingCamera()); // the kept one while it lives
    EXPECT_FALSE(manager.IsCameraVaild());

    // The manager still holds a non-null pointer here; only its check for destroyed objects makes
    // it search again.
    Platform::Object::DestroyImmediate(main->GetSceneObject());
    EXPECT_EQ(first, manager.GetCullingCamera()); // no main camera left: the first found
    EXPECT_TRUE(manager.IsCameraVaild());

    auto configured = MakeCamera("configured", false);
    manager.m_GameCamera = configured; // as the big-world manager writes its own view camera
    EXPECT_EQ(configured, manager.GetCullingCamera());
    manager.m_GameCamera.reset();
}

TEST(TempCameraManager, TheShadowCameraIsTheOneOnTheFirstDirectionalLightAndIsForgottenOnEnable) {
    Platform::Engine engine;
    TempCameraManager& manager = *TempCameraManager::m_Instance;
    manager.OnEnable();
    EXPECT_EQ(nullptr, manager.GetShadowCamera()); // no directional light
    EXPECT_EQ(nullptr, manager.m_MainLight);

    // The spot light comes first and has a camera, so a search that ignored the light's type would
    // return the wrong one.
    auto spotObject = Platform::SceneObject::Create("spot");
    spotObject->AddComponent<Platform::Light>()->SetType(Platform::LightType::Spot);
    spotObject->AddComponent<Platform::Camera>();
    auto sunObject = Platform::SceneObject::Create("sun");
    auto sun = sunObject->AddComponent<Platform::Light>();
    EXPECT_EQ(nullptr, manager.GetShadowCamera()); // a directional light without a camera
    EXPECT_EQ(sun, manager.m_MainLight);

    auto shadowCamera = sunObject->AddComponent<Platform::Camera>();
    // The manager searches again only after forgetting its light, so the new camera stays unseen
    // until OnEnable.
    EXPECT_EQ(nullptr, manager.GetShadowCamera()); // the main light is kept, with what it had
    manager.OnEnable();
    EXPECT_EQ(nullptr, manager.m_GameCamera);
    EXPECT_EQ(shadowCamera, manager.GetShadowCamera());
    // Checks that OnDisable clears what the lookup just above has filled in.
    manager.OnDisable();
    EXPECT_EQ(nullptr, manager.m_ShadowCamera);
    EXPECT_EQ(nullptr, manager.m_MainLight);
}

} // namespace
