// client/shell/components/ViewComponents.h
//
// Scene components about what cameras show: the field-of-view correction for screens narrower than the design
// aspect (following the canvas root's scale factor and its orientation event), a follower that keeps a UI
// object over a point of the 3D scene, and a placeholder face picture downloaded into a raw image. The face
// service's address is a process setting (empty until set).
// Threads: main thread.
#pragma once
#include <memory>
#include <string>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Math.h"

namespace Platform {
class Camera;
class RawImage;
class Transform;
} // namespace Platform

namespace Vorex::Shell {

class FieldOfViewMatch : public Platform::Behaviour {
public:
    std::shared_ptr<Platform::Camera> _camera;
    float _fieldOfView = 60;
    float _matchRate = 1;
    float scaleFactor = 1;

    void Start() override;
    void OnDestroy() override;
    // The editor's change notice: applies the correction again.
    void OnValidate() { Apply(); }
    // scaleFactor = 1 - (1 - s) * _matchRate with s the canvas root's scale factor; field of view =
    // _fieldOfView / scaleFactor.
    void Apply();

private:
    int m_listener = -1;
};

class ObjectSceneToUI : public Platform::Behaviour {
public:
    // The UI depth a point in front of the scene camera is placed at.
    static constexpr float kUIDepth = 220;

    Platform::Vector3 m_vPosition{};
    std::shared_ptr<Platform::Camera> m_sceneCamera;
    std::shared_ptr<Platform::Camera> m_uiCamera;
    std::shared_ptr<Platform::Transform> target;
    Platform::Vector3 offset{};

    void InitInfo(std::shared_ptr<Platform::Camera> sceneCamera, std::shared_ptr<Platform::Camera> uiCamera);
    void SetPosition(Platform::Vector3 pos) { m_vPosition = pos; }
    void SetPosition(float x, float y, float z) { m_vPosition = {x, y, z}; }
    void InitTarget(std::shared_ptr<Platform::Transform> targetTransform, Platform::Vector3 targetOffset);
    void LateUpdate() override;
};

class AutoFace : public Platform::Behaviour {
public:
    static constexpr const char* kDownloadError = "Download face error:";
    static constexpr const char* kNoAddress = "no face service address set";

    std::shared_ptr<Platform::RawImage> image;

    static void SetServiceUrl(std::string url);
    static std::string ServiceUrl();

    void Start() override;
};

} // namespace Vorex::Shell
