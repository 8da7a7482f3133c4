#include "foliage-camera/TempCameraManager.h"

#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/Camera.h"

namespace {

using Foliage::TempCameraManager;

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

    auto first = MakeCamera("first", false);
    auto main = MakeCamera("main", true);
    EXPECT_EQ(main, manager.GetCullingCamera());
    EXPECT_EQ(main, manager.m_GameCamera); // kept
    EXPECT_TRUE(manager.IsCameraVaild());

    main->SetEnabled(false);
    EXPECT_EQ(main, manager.GetCullingCamera()); // the kept one while it lives
    EXPECT_FALSE(manager.IsCameraVaild());

    Platform::Object::DestroyImmediate(main->GetSceneObject());
    EXPECT_EQ(first, manager.GetCullingCamera()); // no main camera left: the first found
    EXPECT_TRUE(manager.IsCameraVaild());

    auto configured = MakeCamera("configured", false);
    manager.m_GameCamera = configured; // as the big-world manager writes its own view camera
    EXPECT_EQ(configured, manager.GetCullingCamera());
    manager.m_GameCamera.reset();
}

} // namespace
