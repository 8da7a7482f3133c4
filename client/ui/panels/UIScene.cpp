/*
 * Drives one camera, real or virtual, that films objects for display in a raw image. Awake settles
 * the layer and the camera transform that AddLayer and SetCameraTransform later rely on, so it has
 * to run before them. Where both kinds of camera are set, the real one wins in Awake, Init and
 * SetExpandEnabled. The render texture is shared between the camera and the raw image from
 * SetRawImage until Dispose hands it back.
 */
#include "client/ui/panels/UIScene.h"

#include <stdexcept>
#include <string>

#include "client/uikit/CameraBackground.h"
#include "client/uikit/TransformExtension.h"
#include "client/ui/panels/UICanvasRoot.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/log/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/VirtualCamera.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

namespace Vorex::Client::UI {

// With neither camera set, the layer comes from this object itself and _cameraTransform stays as
// it was; if that is null, SetCameraTransform does nothing.
void UIScene::Awake() {
    if (_camera) {
        _layerName = _camera->GetSceneObject()->GetLayer();
        _cameraTransform = _camera->GetTransform();
    } else if (_vcamera) {
        _layerName = _vcamera->GetSceneObject()->GetLayer();
        _cameraTransform = _vcamera->GetTransform();
    } else if (auto owner = GetSceneObject()) {
        _layerName = owner->GetLayer();
    }
}

// Switches the camera off; in this class only SetCameraBackgroundTexture switches it on again, and
// only when the background belonging to that kind of camera is set.
void UIScene::Init() {
    if (_camera)
        _camera->SetEnabled(false);
    else if (_vcamera)
        _vcamera->SetEnabled(false);
}

void UIScene::SetExpandEnabled(bool enabled) {
    _isExpand = enabled;
    if (_camera)
        ResetFieldOfView();
    else if (_vcamera)
        ResetFieldOfViewRig();
}

// A negative _fieldOfView means nothing has been captured yet. With an angle of 60 and a scale
// factor of 0.8, the first expand stores 60 and yields 75; a repeated expand divides the stored 60
// again and still yields 75. Switching expand off puts 60 back, and without a capture the angle is
// left alone.
void UIScene::ResetFieldOfViewOf(float& fieldOfView) {
    if (_isExpand) {
        if (_fieldOfView < 0)
            _fieldOfView = fieldOfView;
        fieldOfView = _fieldOfView / UICanvasRoot::ScaleFactor();
    } else if (_fieldOfView >= 0) {
        fieldOfView = _fieldOfView;
    }
}

void UIScene::ResetFieldOfView() {
    if (_camera) {
        float fieldOfView = _camera->FieldOfView();
        ResetFieldOfViewOf(fieldOfView);
        _camera->SetFieldOfView(fieldOfView);
    }
    if (_cameraBackground)
        _cameraBackground->resetSize();
}

void UIScene::ResetFieldOfViewRig() {
    // The lens angle is passed by reference and changed in place, so no setter call follows as it
    // does for the real camera.
    if (_vcamera)
        ResetFieldOfViewOf(_vcamera->m_Lens.FieldOfView);
    if (_cameraBackgroundRig)
        _cameraBackgroundRig->resetSize();
}

void UIScene::SetPostProcessEnabled(bool) {}

// Recurses through the children that are active in the hierarchy. An inactive child keeps its
// layer, and so does everything below it, so objects activated later need another call. The object
// passed in is changed whether it is active or not.
void UIScene::AddLayer(const std::shared_ptr<Platform::SceneObject>& obj) {
    if (!obj)
        return;
    obj->SetLayer(_layerName);
    auto transform = obj->GetTransform();
    for (int i = 0; i < transform->ChildCount(); ++i)
        if (auto child = transform->GetChild(i)->GetSceneObject(); child && child->ActiveInHierarchy())
            AddLayer(child);
}

void UIScene::AddChild(const std::shared_ptr<Platform::SceneObject>& obj) {
    if (!obj)
        return;
    AddLayer(obj);
    obj->GetTransform()->SetParent(GetTransform(), true);
}

void UIScene::SetCameraTransform(Platform::Vector3 pos, Platform::Vector3 rot) {
    if (!_cameraTransform)
        return;
    using Platform::Quaternion;
    _cameraTransform->SetPosition(pos);
    _cameraTransform->SetRotation(Quaternion::AngleAxis(rot.y, {0, 1, 0}) * Quaternion::AngleAxis(rot.x, {1, 0, 0}) *
                                  Quaternion::AngleAxis(rot.z, {0, 0, 1}));
}

void UIScene::SetCameraBackgroundTexture(const std::shared_ptr<Platform::Texture2D>& texture, Platform::Color blurColor,
                                         float w, float h) {
    if (_cameraBackground) {
        _cameraBackground->SetTexture(texture, blurColor, w, h);
        if (_camera)
            _camera->SetEnabled(true);
    }
    if (_cameraBackgroundRig) {
        _cameraBackgroundRig->SetTexture(texture, blurColor, w, h);
        if (_vcamera)
            _vcamera->SetEnabled(true);
    }
}

void UIScene::SetRawImage(const std::shared_ptr<Platform::RawImage>& rawImage) {
    if (!_camera || !rawImage)
        return;
    auto size = Shell::TransformExtension::GetScreenSpaceSize(
        std::dynamic_pointer_cast<Platform::RectTransform>(rawImage->GetTransform()));
    // The texture keeps the size of the first raw image. If that was 200 x 100 and a later one is
    // 400 x 300, the later one shows the 200 x 100 texture, while the backgrounds are still given
    // 400 x 300.
    if (!_renderTexture) {
        int width = static_cast<int>(size.x);
        int height = static_cast<int>(size.y);
        // The sizes are truncated first, so a width of 0.9 becomes 0 and is refused. Returning
        // here leaves the camera's target and the raw image untouched.
        if (width < 1 || height < 1) {
            Platform::Log::Error(std::string(kNoSize) + " (" + std::to_string(size.x) + " x " + std::to_string(size.y) +
                                 ")");
            return;
        }
        _renderTexture =
            Platform::RenderTexture::GetTemporary(width, height, kDepthBits, Platform::RenderTextureFormat::ARGB32);
    }
    _camera->SetTargetTexture(_renderTexture);
    rawImage->SetTexture(_renderTexture);
    if (_cameraBackground)
        _cameraBackground->SetViewSize(size);
    if (_cameraBackgroundRig)
        _cameraBackgroundRig->SetViewSize(size);
}

void UIScene::Dispose() {
    if (_renderTexture) {
        Platform::RenderTexture::ReleaseTemporary(_renderTexture);
        // Dropping the reference keeps a second Dispose from releasing the same texture twice.
        _renderTexture.reset();
    }
    if (auto owner = GetSceneObject())
        Platform::Object::Destroy(owner);
}

} // namespace Vorex::Client::UI
