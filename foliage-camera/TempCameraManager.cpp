#include "foliage-camera/TempCameraManager.h"

#include "platform/engine/Application.h"
#include "platform/process/ProcessReset.h"
#include "platform/render/Camera.h"

namespace Foliage {

namespace {
TempCameraManager& TheManager() {
    static TempCameraManager manager;
    return manager;
}
bool Lives(const std::shared_ptr<Platform::Camera>& camera) {
    return camera && !camera->IsDestroyed();
}
[[maybe_unused]] const bool kResetRegistered =
    Platform::ProcessReset::Register(Platform::ProcessReset::Layer::Engine, "TempCameraManager", [] {
        TheManager().m_GameCamera.reset();
        TheManager().m_SceneCamera.reset();
    });
} // namespace

TempCameraManager* const TempCameraManager::m_Instance = &TheManager();

std::shared_ptr<Platform::Camera> TempCameraManager::GetGameViewCamera() {
    if (Lives(m_GameCamera))
        return m_GameCamera;
    std::shared_ptr<Platform::Camera> camera = Platform::Camera::Main();
    if (!camera) {
        auto cameras = Platform::Camera::AllCameras();
        if (!cameras.empty())
            camera = cameras.front();
    }
    m_GameCamera = camera;
    return camera;
}

std::shared_ptr<Platform::Camera> TempCameraManager::GetCullingCamera() {
    if (Platform::Application::IsEditor())
        return Lives(m_SceneCamera) ? m_SceneCamera : nullptr;
    return GetGameViewCamera();
}

bool TempCameraManager::IsCameraVaild() {
    auto camera = GetGameViewCamera();
    return camera && camera->IsActiveAndEnabled();
}

} // namespace Foliage
