// foliage-camera/TempCameraManager.h
//
// TempCameraManager — the process-wide answer to "which camera is the viewer", shared by the engine layer, the
// world streaming and foliage. Its one instance is made at first use and reached through m_Instance only.
//  - GetCullingCamera: in the authoring tool the stored scene-view camera (may be none); in the player the game
//    camera: m_GameCamera while it lives, else the engine's main camera, else the first enabled camera found,
//    stored in m_GameCamera. None when the scene has no camera; callers then skip their frame's work.
//  - IsCameraVaild (spelled so): the game camera, found as above, exists and is active and enabled.
//  - GetSceneViewCamera / SetSceneViewCamera / SetGameViewCamera: the stored cameras; GetPlayingCamera: the game
//    camera.
//  - GetShadowCamera: none in the authoring tool; else the camera attached to the main light, the main light being
//    the first directional light found when none is kept (none, and no camera, when the scene has no such light).
//  - OnEnable / OnDisable: forget all four kept references (game, scene-view and shadow cameras, main light).
// Threads: main thread only (cameras are engine objects).
#pragma once
#include <memory>

namespace Platform {
class Camera;
class Light;
} // namespace Platform

namespace Foliage {

class TempCameraManager {
public:
    static TempCameraManager* const m_Instance;

    std::shared_ptr<Platform::Camera> GetCullingCamera();
    std::shared_ptr<Platform::Camera> GetGameViewCamera();
    bool IsCameraVaild();
    std::shared_ptr<Platform::Camera> GetPlayingCamera() { return GetGameViewCamera(); }
    std::shared_ptr<Platform::Camera> GetSceneViewCamera() const { return m_SceneCamera; }
    void SetGameViewCamera(std::shared_ptr<Platform::Camera> camera) { m_GameCamera = std::move(camera); }
    void SetSceneViewCamera(std::shared_ptr<Platform::Camera> camera) { m_SceneCamera = std::move(camera); }
    std::shared_ptr<Platform::Camera> GetShadowCamera();
    void OnEnable() { Forget(); }
    void OnDisable() { Forget(); }

    // The game-view camera; the big-world manager writes its own view camera here when one is configured.
    std::shared_ptr<Platform::Camera> m_GameCamera;
    // The scene-view camera of the authoring tool, set by its tooling.
    std::shared_ptr<Platform::Camera> m_SceneCamera;
    std::shared_ptr<Platform::Camera> m_ShadowCamera;
    std::shared_ptr<Platform::Light> m_MainLight;

private:
    void Forget();
};

} // namespace Foliage
