// client/ui/panels/UIScene.h
//
// UIScene — the root of a small 3D stage that a panel shows inside a raw image: its camera (or, without one, a
// virtual camera of the camera rig) renders into a temporary render texture that the raw image displays. The
// hot-loaded UI code puts objects on the stage's layer and under it, places the camera, widens the field of view
// on screens narrower than the design (always from the field of view captured first, so widening never
// compounds), shows a background texture through the shell's camera backgrounds and releases everything.
// The render texture is taken on the first SetRawImage and reused afterwards; a raw image of no size takes none
// and logs kNoSize.
// Threads: main thread only.
#pragma once
#include <cstdint>
#include <memory>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Math.h"

namespace Platform {
class Camera;
class RawImage;
class RenderTexture;
class SceneObject;
class Texture2D;
class Transform;
class VirtualCamera;
} // namespace Platform

namespace Vorex::Shell {
class CameraBackground;
class CameraBackgroundCinemachine;
} // namespace Vorex::Shell

namespace Vorex::Client::UI {

class UIScene : public Platform::Behaviour {
public:
    static constexpr const char* kNoSize = "UIScene: the raw image has no size, no render texture taken";
    static constexpr int kDepthBits = 16;

    std::shared_ptr<Platform::Camera> _camera;
    std::shared_ptr<Platform::VirtualCamera> _vcamera;
    std::shared_ptr<Platform::Transform> _cameraTransform;
    std::shared_ptr<Shell::CameraBackground> _cameraBackground;
    std::shared_ptr<Shell::CameraBackgroundCinemachine> _cameraBackgroundRig;
    bool _isExpand = false;
    std::int32_t _layerName = 0;

    void Awake() override;

    void Init();
    void SetExpandEnabled(bool enabled);
    void ResetFieldOfView();
    void ResetFieldOfViewRig();
    // Kept for the game code; has no effect.
    void SetPostProcessEnabled(bool enabled);
    void AddLayer(const std::shared_ptr<Platform::SceneObject>& obj);
    void AddChild(const std::shared_ptr<Platform::SceneObject>& obj);
    // World position and world Euler angles (degrees, applied z, then x, then y).
    void SetCameraTransform(Platform::Vector3 pos, Platform::Vector3 rot);
    void SetCameraBackgroundTexture(const std::shared_ptr<Platform::Texture2D>& texture, Platform::Color blurColor,
                                    float w, float h);
    void SetRawImage(const std::shared_ptr<Platform::RawImage>& rawImage);
    void Dispose();

    const std::shared_ptr<Platform::RenderTexture>& RenderTexture() const { return _renderTexture; }
    float CapturedFieldOfView() const { return _fieldOfView; }

private:
    // Widens or restores `fieldOfView` as the expand switch says.
    void ResetFieldOfViewOf(float& fieldOfView);

    std::shared_ptr<Platform::RenderTexture> _renderTexture;
    float _fieldOfView = -1;
};

} // namespace Vorex::Client::UI
