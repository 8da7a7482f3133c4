// client/uikit/CameraBackground.h
//
// CameraBackground and CameraBackgroundCinemachine (also known as CameraBackgroundRig) — a background quad
// fitted to what a camera sees: placed on the camera's forward ray just before the far plane, facing along it,
// and scaled so that a texture of `_size` either covers the whole view (Expand, the texture overflows) or fits
// inside it (Shrink). The view's aspect is `_viewSize` (pixels), or the screen's while that is zero. The first
// form follows a camera (the main camera when none is set), the second a virtual camera's lens.
// The quad's material is the mesh renderer's own when it has one; otherwise one is made with `_shaderName`,
// hidden and not saved, and destroyed with the component.
// Threads: main thread only.
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Math.h"

namespace Platform {
class Camera;
class Material;
class MeshRenderer;
class Texture2D;
class Transform;
class VirtualCamera;
} // namespace Platform

namespace Vorex::Shell {

enum class QuadMatchMode : int { Expand = 1, Shrink = 2 };

class CameraBackgroundQuad : public Platform::Behaviour {
public:
    static constexpr const char* kMainTexture = "_MainTex";
    static constexpr const char* kColor = "_Color";

    explicit CameraBackgroundQuad(std::string shaderName);

    std::string _shaderName;
    QuadMatchMode _quadMatchMode = QuadMatchMode::Expand;
    Platform::Vector2 _viewSize{};
    // The texture's size at first (the screen's until SetTexture), then the quad's fitted size.
    Platform::Vector3 _size;
    float _aspectRatio = 0;
    float _matchW = 0;
    float _matchH = 0;
    float _matchAspectRatio = 0;
    std::shared_ptr<Platform::MeshRenderer> _meshRenderer;
    std::shared_ptr<Platform::Material> _material;

    void SetViewSize(Platform::Vector2 size);
    void SetViewSize(float width, float height) { SetViewSize(Platform::Vector2{width, height}); }
    void SetTexture(const std::shared_ptr<Platform::Texture2D>& texture, Platform::Color blurColor, float w, float h);
    // Re-fits the quad; nothing without a camera.
    void resetSize();
    // The material the quad shows (made on first use when the renderer has none).
    std::shared_ptr<Platform::Material> material();

    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

protected:
    struct Lens {
        std::shared_ptr<Platform::Transform> transform;
        float fieldOfView;
        float nearClip;
        float farClip;
    };
    // The view being followed, or none.
    virtual std::optional<Lens> ViewLens() const = 0;
    // Called first when enabled (the camera form takes the main camera there).
    virtual void PickCamera() {}
};

class CameraBackground : public CameraBackgroundQuad {
public:
    static constexpr const char* kDefaultShader = "UI/Unlit/Transparent";
    CameraBackground() : CameraBackgroundQuad(kDefaultShader) {}
    std::shared_ptr<Platform::Camera> _camera;

protected:
    std::optional<Lens> ViewLens() const override;
    void PickCamera() override;
};

class CameraBackgroundCinemachine : public CameraBackgroundQuad {
public:
    static constexpr const char* kDefaultShader = "Unlit/Transparent-Color";
    CameraBackgroundCinemachine() : CameraBackgroundQuad(kDefaultShader) {}
    // Set on the object template.
    std::shared_ptr<Platform::VirtualCamera> _camera;

protected:
    std::optional<Lens> ViewLens() const override;
};

// The name the UI scene component knows the virtual-camera form by.
using CameraBackgroundRig = CameraBackgroundCinemachine;

} // namespace Vorex::Shell
