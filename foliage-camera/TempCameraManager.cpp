/*
 * Finds and keeps the cameras that other code works with. Lookups go through one process-wide
 * manager, which searches the engine only when it has nothing usable kept. What it keeps lasts
 * until Forget runs, through OnEnable, OnDisable or the process reset registered here.
 */
#include "foliage-camera/TempCameraManager.h"

#include "platform/engine/Application.h"
#include "platform/process/ProcessReset.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"

namespace Foliage {

namespace {
// A function-local static is built on first call, so the initialisers below can use it whatever
// order they run in.
TempCameraManager& TheManager() {
    static TempCameraManager manager;
    return manager;
}
// A shared pointer can outlive its engine object, so a non-null pointer alone is not enough.
bool Lives(const std::shared_ptr<Platform::Camera>& camera) {
    return camera && !camera->IsDestroyed();
}
[[maybe_unused]] const bool kResetRegistered = Platform::ProcessReset::Register(
    Platform::ProcessReset::Layer::Engine, "TempCameraManager", [] { TheManager().OnDisable(); });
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
    // A failed search stores null, so the next call searches again.
    m_GameCamera = camera;
    return camera;
}

std::shared_ptr<Platform::Camera> TempCameraManager::GetCullingCamera() {
    if (Platform::Application::IsEditor())
        return Lives(m_SceneCamera) ? m_SceneCamera : nullptr;
    return GetGameViewCamera();
}

std::shared_ptr<Platform::Camera> TempCameraManager::GetShadowCamera() {
    if (Platform::Application::IsEditor())
        return nullptr;
    // A kept light also fixes its camera, null included, until Forget.
    if (m_MainLight)
        return m_ShadowCamera;
    m_MainLight = Platform::Light::FirstDirectional();
    m_ShadowCamera = m_MainLight ? m_MainLight->AttachedCamera() : nullptr;
    return m_ShadowCamera;
}

void TempCameraManager::Forget() {
    m_GameCamera.reset();
    m_SceneCamera.reset();
    m_ShadowCamera.reset();
    m_MainLight.reset();
}

bool TempCameraManager::IsCameraVaild() {
    auto camera = GetGameViewCamera();
    return camera && camera->IsActiveAndEnabled();
}

} // namespace Foliage
