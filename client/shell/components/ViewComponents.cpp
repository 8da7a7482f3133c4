/*
 * Fits a camera's field of view to the canvas scale, carries scene points over to the UI camera
 * and loads a face picture. FieldOfViewMatch recomputes at Start and on each orientation event
 * until it is destroyed. ObjectSceneToUI needs both cameras before LateUpdate does anything, and
 * follows target when there is one, otherwise the position last set. AutoFace reads the
 * process-wide address in Start, so SetServiceUrl has to come first.
 */
#include "client/shell/components/ViewComponents.h"

#include "client/ui/panels/UICanvasRoot.h"
#include "platform/engine/SceneObject.h"
#include "platform/log/Log.h"
#include "platform/net/DownloadHandlerTexture.h"
#include "platform/net/WebRequest.h"
#include "platform/process/ProcessReset.h"
#include "platform/render/Camera.h"
#include "platform/ui/Graphic.h"

namespace Vorex::Shell {

using Vorex::Client::UI::UICanvasRoot;

void FieldOfViewMatch::Start() {
    m_listener = UICanvasRoot::OnScreenOrientationChangeEvent().AddListener([this] { Apply(); });
    _camera = GetComponent<Platform::Camera>();
    Apply();
}

void FieldOfViewMatch::OnDestroy() {
    // The index is still -1 when the object goes before Start ran, and then there is nothing to
    // remove.
    if (m_listener >= 0)
        UICanvasRoot::OnScreenOrientationChangeEvent().RemoveListener(m_listener);
    m_listener = -1;
}

void FieldOfViewMatch::Apply() {
    if (!_camera)
        return;
    const float s = UICanvasRoot::ScaleFactor();
    // With s = 0.8 and _fieldOfView 60, a _matchRate of 1 gives 0.8 and a view of 75, while 0.5
    // gives 0.9 and about 66.7; a rate of 0 ignores the canvas scale.
    scaleFactor = 1 - (1 - s) * _matchRate;
    _camera->SetFieldOfView(_fieldOfView / scaleFactor);
}

void ObjectSceneToUI::InitInfo(std::shared_ptr<Platform::Camera> sceneCamera,
                               std::shared_ptr<Platform::Camera> uiCamera) {
    m_sceneCamera = std::move(sceneCamera);
    m_uiCamera = std::move(uiCamera);
}

void ObjectSceneToUI::InitTarget(std::shared_ptr<Platform::Transform> targetTransform, Platform::Vector3 targetOffset) {
    target = std::move(targetTransform);
    offset = targetOffset;
}

void ObjectSceneToUI::LateUpdate() {
    if (!m_sceneCamera || !m_uiCamera)
        return;
    const Platform::Rect saved = m_sceneCamera->GetRect();
    // The point is projected as if the scene camera filled the whole screen, whatever part it
    // draws to; the saved rectangle is put back at the end.
    m_sceneCamera->SetRect({0, 0, 1, 1});
    const Platform::Vector3 world = target ? target->GetPosition() + offset : m_vPosition;
    Platform::Vector3 screen = m_sceneCamera->WorldToScreenPoint(world);
    // A point behind the scene camera keeps its negative depth, so it stays out of the UI camera's view.
    if (screen.z > 0)
        screen.z = kUIDepth;
    GetTransform()->SetPosition(m_uiCamera->ScreenToWorldPoint(screen));
    m_sceneCamera->SetRect(saved);
}

namespace {
std::string& FaceUrl() {
    static std::string url; // main thread only
    return url;
}
[[maybe_unused]] const bool kResetRegistered =
    Platform::ProcessReset::Register(Platform::ProcessReset::Layer::Client, "AutoFace", [] { FaceUrl().clear(); });
} // namespace

void AutoFace::SetServiceUrl(std::string url) {
    FaceUrl() = std::move(url);
}

std::string AutoFace::ServiceUrl() {
    return FaceUrl();
}

void AutoFace::Start() {
    image = GetComponent<Platform::RawImage>();
    if (FaceUrl().empty()) {
        Platform::Log::Error(std::string(kDownloadError) + kNoAddress);
        return;
    }
    auto request = Platform::WebRequest::Get(FaceUrl());
    auto handler = std::make_shared<Platform::DownloadHandlerTexture>();
    request->SetDownloadHandler(handler);
    std::weak_ptr<AutoFace> self = std::static_pointer_cast<AutoFace>(shared_from_this());
    // The callback holds the component weakly, so a download in flight does not keep it alive, but
    // holds the request and handler strongly because it reads their results.
    request->SendWebRequest()->OnCompleted([self, request, handler](Platform::AsyncOperation&) {
        auto face = self.lock();
        if (!face || face->IsDestroyed())
            return;
        if (request->Result() != Platform::WebRequestResult::Success) {
            Platform::Log::Error(std::string(kDownloadError) + request->Error());
            return;
        }
        auto texture = handler->Texture();
        if (!texture) {
            Platform::Log::Error(std::string(kDownloadError) + handler->DecodeError());
            return;
        }
        if (face->image)
            face->image->SetTexture(texture);
    });
}

} // namespace Vorex::Shell
