#include "client/uikit/CameraBackground.h"

#include <cmath>

#include "platform/engine/SceneObject.h"
#include "platform/engine/Screen.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture2D.h"
#include "platform/render/VirtualCamera.h"

namespace Vorex::Shell {

CameraBackgroundQuad::CameraBackgroundQuad(std::string shaderName)
    : _shaderName(std::move(shaderName)), _size{static_cast<float>(Platform::Screen::Width()),
                                                static_cast<float>(Platform::Screen::Height()), 0} {}

void CameraBackgroundQuad::Awake() {
    if (!_meshRenderer)
        _meshRenderer = GetComponent<Platform::MeshRenderer>();
}

void CameraBackgroundQuad::OnEnable() {
    PickCamera();
    _viewSize = {};
    if (auto lens = ViewLens(); lens && lens->transform) {
        Platform::Quaternion rotation = lens->transform->GetRotation();
        Platform::Vector3 forward = rotation * Platform::Vector3{0, 0, 1};
        auto t = GetTransform();
        t->SetPosition(lens->transform->GetPosition() + forward * (lens->farClip - lens->nearClip - 0.1f));
        t->SetRotation(rotation);
    }
    resetSize();
}

void CameraBackgroundQuad::OnDestroy() {
    if (_material)
        Platform::Object::DestroyImmediate(_material);
    _material = nullptr;
}

std::shared_ptr<Platform::Material> CameraBackgroundQuad::material() {
    if (_material)
        return _material;
    if (_meshRenderer && _meshRenderer->GetSharedMaterial()) {
        _material = _meshRenderer->GetSharedMaterial();
        return _material;
    }
    _material = std::make_shared<Platform::Material>(_shaderName);
    _material->SetHideFlags(Platform::HideFlags::HideAndDontSave);
    if (_meshRenderer)
        _meshRenderer->SetSharedMaterial(_material);
    return _material;
}

void CameraBackgroundQuad::SetViewSize(Platform::Vector2 size) {
    _viewSize = size;
    resetSize();
}

void CameraBackgroundQuad::SetTexture(const std::shared_ptr<Platform::Texture2D>& texture, Platform::Color blurColor,
                                      float w, float h) {
    auto m = material();
    m->SetTexture(kMainTexture, texture);
    m->SetColor(kColor, blurColor);
    _size.x = w;
    _size.y = h;
    resetSize();
}

void CameraBackgroundQuad::resetSize() {
    auto lens = ViewLens();
    if (!lens)
        return;
    _matchH = 2 * std::tan(lens->fieldOfView * 0.5f * 3.14159265358979323846f / 180.0f) * lens->farClip;
    float aspect = _viewSize.x * _viewSize.x + _viewSize.y * _viewSize.y < 1e-10f
                       ? static_cast<float>(Platform::Screen::Width()) / static_cast<float>(Platform::Screen::Height())
                       : _viewSize.x / _viewSize.y;
    _matchW = _matchH * aspect;
    _matchAspectRatio = aspect;
    _aspectRatio = _size.x / _size.y;
    const float r = _aspectRatio;
    // Width-led: as wide as the view, the height from the texture's aspect; height-led: the reverse.
    const Platform::Vector2 widthLed{_matchW, _matchW * _size.y / _size.x};
    const Platform::Vector2 heightLed{_matchH * r, _matchH};
    std::optional<Platform::Vector2> fitted;
    if (_quadMatchMode == QuadMatchMode::Expand || _quadMatchMode == QuadMatchMode::Shrink) {
        const bool expand = _quadMatchMode == QuadMatchMode::Expand;
        if (aspect == r)
            fitted = Platform::Vector2{_matchW, _matchH};
        else if (aspect < r)
            fitted = expand ? heightLed : widthLed;
        else
            fitted = expand ? widthLed : heightLed;
    }
    if (fitted) {
        _size.x = fitted->x;
        _size.y = fitted->y;
    }
    if (auto t = GetTransform())
        t->SetLocalScale(_size);
}

std::optional<CameraBackgroundQuad::Lens> CameraBackground::ViewLens() const {
    if (!_camera)
        return std::nullopt;
    return Lens{_camera->GetTransform(), _camera->FieldOfView(), _camera->NearClipPlane(), _camera->FarClipPlane()};
}

void CameraBackground::PickCamera() {
    if (!_camera)
        _camera = Platform::Camera::Main();
}

std::optional<CameraBackgroundQuad::Lens> CameraBackgroundCinemachine::ViewLens() const {
    if (!_camera)
        return std::nullopt;
    const auto& lens = _camera->m_Lens;
    return Lens{_camera->GetTransform(), lens.FieldOfView, lens.NearClipPlane, lens.FarClipPlane};
}

} // namespace Vorex::Shell
