/*
 * Keeps the shared state of the user interface root in one static record and serves it through
 * static calls. Awake looks up the child camera and canvases, takes the engine's main camera and
 * registers the object; until then the calls that need a root find none. Update compares the
 * screen's orientation with the stored one and passes a change on to the canvas scaler and then to
 * the listeners. The culling and overlay calls work on the stored main camera, which SetMainCamera
 * can replace, and not on the UI camera.
 */
#include "client/ui/panels/UICanvasRoot.h"

#include <algorithm>
#include <iostream>
#include <stdexcept>

#include "platform/engine/SceneObject.h"
#include "platform/log/Log.h"
#include "platform/process/ProcessReset.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace Vorex::Client::UI {
namespace {

// The class's static state. Main thread only.
struct Statics {
    // The mask that OpenMainCameraCulling applies. It holds the default until the first close
    // saves the camera's own mask.
    std::int32_t cullingIndex = UICanvasRoot::kDefaultCullingMask;
    // Set by a close, cleared by an open: a second close must not save the mask 0 it set itself.
    bool cullingClosed = false;
    std::shared_ptr<Platform::Camera> mainCamera;
    Platform::ScreenOrientation orientation = Platform::ScreenOrientation::Unknown;
    UICanvasRoot::ScreenOrientationChangeEvent onChange;
    std::shared_ptr<UICanvasRoot> instance;
};

// Built on first use, so it is ready for callers that run during static initialization.
Statics& S() {
    static Statics statics;
    return statics;
}

// Assigning a fresh value clears the root, the camera and the listeners but keeps the same object,
// so a reference from S() remains valid.
[[maybe_unused]] const bool kResetRegistered =
    Platform::ProcessReset::Register(Platform::ProcessReset::Layer::ClientUI, "UICanvasRoot", [] { S() = {}; });

std::shared_ptr<Platform::Camera> RequireMainCamera() {
    if (!S().mainCamera)
        Platform::Log::Error(UICanvasRoot::kNoMainCamera);
    return S().mainCamera;
}

// The component T of the named child, or throws (the guarded block of creation stops there).
template <class T> std::shared_ptr<T> ChildComponent(const Platform::Transform& root, const char* childName) {
    // A missing child throws, whereas a child that lacks a T is passed on as whatever GetComponent
    // returns.
    auto child = root.Find(childName);
    auto owner = child ? child->GetSceneObject() : nullptr;
    if (!owner)
        throw std::runtime_error(std::string(UICanvasRoot::kChildMissing) + childName);
    return owner->GetComponent<T>();
}

} // namespace

// The static pointer can outlast the destruction of the object it refers to, so a null check is
// not enough and liveness is asked each time.
bool UICanvasRoot::HasLiveRoot() {
    return Platform::IsAlive(S().instance);
}

std::shared_ptr<UICanvasRoot> UICanvasRoot::Instance() {
    return S().instance;
}

std::shared_ptr<Platform::Camera> UICanvasRoot::UICamera() {
    if (!HasLiveRoot()) {
        Platform::Log::Error(kNoRoot);
        return nullptr;
    }
    return S().instance->uiCamera;
}

std::shared_ptr<Platform::Camera> UICanvasRoot::MainCamera() {
    return S().mainCamera;
}

void UICanvasRoot::SetMainCamera(std::shared_ptr<Platform::Camera> camera) {
    S().mainCamera = std::move(camera);
}

std::shared_ptr<Platform::Canvas> UICanvasRoot::CommonCanvas() {
    if (!HasLiveRoot()) {
        Platform::Log::Error(kNoRoot);
        return nullptr;
    }
    return S().instance->commonCanvas;
}

std::shared_ptr<Platform::Canvas> UICanvasRoot::OverlayCanvas() {
    if (!HasLiveRoot()) {
        Platform::Log::Error(kNoRoot);
        return nullptr;
    }
    return S().instance->overlayCanvas;
}

std::shared_ptr<Platform::RectTransform> UICanvasRoot::CommonRoot() {
    if (!HasLiveRoot())
        return nullptr;
    auto& root = *S().instance;
    root.commonRoot = root.commonCanvas
                          ? std::dynamic_pointer_cast<Platform::RectTransform>(root.commonCanvas->GetTransform())
                          : nullptr;
    return root.commonRoot;
}

float UICanvasRoot::DesignAspectRatio() {
    // The same ratio as the default 1920x1080 design resolution, so the scale can be computed
    // before a root exists.
    if (!HasLiveRoot())
        return 16.0f / 9.0f;
    auto ratio = S().instance->designResolutionRatio;
    return ratio.x / ratio.y;
}

float UICanvasRoot::ScreenAspectRatio() {
    // Both sides are cast first, since integer division would turn 1920 / 1080 into 1.
    return static_cast<float>(Platform::Screen::Width()) / static_cast<float>(Platform::Screen::Height());
}

float UICanvasRoot::ScaleFactor() {
    float screen = ScreenAspectRatio();
    float design = DesignAspectRatio();
    // Shrinks only on screens narrower than the design. At 1024x768 the ratio is 1.333 against
    // 1.778, giving 0.75; at 2400x1080 the ratio is 2.222 and the factor stays 1.
    float factor = design <= screen ? 1.0f : screen / design;
    if (HasLiveRoot())
        S().instance->scaleFactor = factor;
    return factor;
}

Platform::ScreenOrientation UICanvasRoot::Orientation() {
    return S().orientation;
}

// Stores the value without raising the event. The next Update compares it with the screen and, if
// they differ, overwrites it and raises the event.
void UICanvasRoot::SetOrientation(Platform::ScreenOrientation orientation) {
    S().orientation = orientation;
}

UICanvasRoot::ScreenOrientationChangeEvent& UICanvasRoot::OnScreenOrientationChangeEvent() {
    return S().onChange;
}

std::int32_t UICanvasRoot::CullingIndex() {
    return S().cullingIndex;
}

void UICanvasRoot::CloseMainCameraCulling() {
    auto camera = RequireMainCamera();
    if (!camera)
        return;
    // For a camera with mask 5, the first close saves 5 and sets 0, a second close leaves the
    // saved 5 alone, and an open restores 5.
    if (!S().cullingClosed)
        S().cullingIndex = camera->CullingMask();
    S().cullingClosed = true;
    camera->SetCullingMask(0);
}

void UICanvasRoot::OpenMainCameraCulling() {
    auto camera = RequireMainCamera();
    if (!camera)
        return;
    camera->SetCullingMask(S().cullingIndex);
    S().cullingClosed = false;
}

void UICanvasRoot::AddOverlayCamera(const std::shared_ptr<Platform::Camera>& overlayCamera) {
    if (auto camera = RequireMainCamera())
        camera->CameraStack().push_back(overlayCamera);
}

void UICanvasRoot::AddOverlayCamera(const std::shared_ptr<Platform::Camera>& overlayCamera, int index) {
    auto camera = RequireMainCamera();
    if (!camera)
        return;
    auto& stack = camera->CameraStack();
    // A camera already in the stack keeps its place; the index does not move it.
    if (std::find(stack.begin(), stack.end(), overlayCamera) != stack.end())
        return;
    // Keeps the insert position within the stack: with two cameras, -3 becomes 0 and 9 becomes 2,
    // which appends.
    index = std::clamp(index, 0, static_cast<int>(stack.size()));
    stack.insert(stack.begin() + index, overlayCamera);
}

void UICanvasRoot::RemoveOverlayCamera(const std::shared_ptr<Platform::Camera>& overlayCamera) {
    auto camera = RequireMainCamera();
    if (!camera)
        return;
    auto& stack = camera->CameraStack();
    if (auto it = std::find(stack.begin(), stack.end(), overlayCamera); it != stack.end())
        stack.erase(it);
}

void UICanvasRoot::Awake() {
    if (HasLiveRoot()) {
        Platform::Log::Error(kNotSingleton);
        return;
    }
    auto transform = GetTransform();
    // The lookups stop at the first missing child, so their order decides what is left unset.
    // Without the camera child, the main camera and both canvases are not assigned; without the
    // overlay child, only overlayCanvas is missing.
    try {
        uiCamera = ChildComponent<Platform::Camera>(*transform, kCameraChild);
        S().mainCamera = Platform::Camera::Main();
        commonCanvas = ChildComponent<Platform::Canvas>(*transform, kCanvasChild);
        overlayCanvas = ChildComponent<Platform::Canvas>(*transform, kOverlayChild);
    } catch (const std::exception& e) {
        std::cerr << e.what() << '\n'; // the console, not the engine log: creation goes on with what it found
    }
    // Registration happens even after a failed lookup, so a live root may still answer null for a
    // canvas or camera.
    S().instance = std::static_pointer_cast<UICanvasRoot>(shared_from_this());
    S().orientation = Platform::Screen::Orientation();
    if (commonCanvas)
        commonCanvasScaler = commonCanvas->GetComponent<Platform::CanvasScaler>();
    // Applies the reference resolution at creation and also raises the event once, for listeners
    // that subscribed earlier.
    OnScreenOrientationChange();
}

void UICanvasRoot::Update() {
    auto now = Platform::Screen::Orientation();
    if (now == S().orientation)
        return;
    // Stored before the event is raised, so listeners that read Orientation see the new value and
    // another root's Update does not raise it again.
    S().orientation = now;
    OnScreenOrientationChange();
}

void UICanvasRoot::OnScreenOrientationChange() {
    // The scaler is set first so that listeners run with the reference resolution in place. It is
    // null on an unregistered root, which then only raises the event.
    if (commonCanvasScaler)
        commonCanvasScaler->SetReferenceResolution(designResolutionRatio);
    S().onChange.Invoke();
}

} // namespace Vorex::Client::UI
