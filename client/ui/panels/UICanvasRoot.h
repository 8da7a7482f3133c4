// client/ui/panels/UICanvasRoot.h
//
// UICanvasRoot — the one root of the user interface: the UI camera (child "Camera"), the common canvas with
// its scaler (child "Canvas") and the overlay canvas (child "Canvas_Overlay"), published through static
// properties; the scene's main camera, its culling switch and overlay camera stack; the UI scale factor and the
// aspect ratios; and the orientation watch that raises OnScreenOrientationChangeEvent once per change, in the
// first frame that sees it. The first live root registers itself as Instance; a second one logs
// kNotSingleton, stays unregistered and still watches the orientation (the static Orientation is shared, so a
// change is raised once however many roots exist). A destroyed root counts as absent.
// Calls that need a registered root (UICamera, CommonCanvas, OverlayCanvas) or a main camera (the culling and
// overlay-stack calls) answer none or do nothing, with an error logged, when it is missing.
// Threads: main thread only.
#pragma once
#include <cstdint>
#include <memory>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Math.h"
#include "platform/engine/Screen.h"
#include "platform/ui/UIBehaviour.h"
#include "platform/ui/UIEvent.h"

namespace Platform {
class Camera;
class Canvas;
class CanvasScaler;
class RectTransform;
} // namespace Platform

namespace Vorex::Client::UI {

class UICanvasRoot : public Platform::UIBehaviour {
public:
    using ScreenOrientationChangeEvent = Platform::UIEvent<>;

    static constexpr float designWidth = 1920.0f;
    static constexpr float designHeight = 1080.0f;
    static constexpr std::int32_t kDefaultCullingMask = 0x3F3E1091;

    static constexpr const char* kNotSingleton = "UICanvasRoot should be singleton";
    static constexpr const char* kCameraChild = "Camera";
    static constexpr const char* kCanvasChild = "Canvas";
    static constexpr const char* kOverlayChild = "Canvas_Overlay";
    // Written to the console when a child is missing at creation, followed by the child's name.
    static constexpr const char* kChildMissing = "UICanvasRoot: child not found: ";
    static constexpr const char* kNoRoot = "UICanvasRoot: no registered root";
    static constexpr const char* kNoMainCamera = "UICanvasRoot: MainCamera is not set";

    // Instance fields.
    std::shared_ptr<Platform::Camera> uiCamera;
    std::shared_ptr<Platform::Canvas> commonCanvas;
    std::shared_ptr<Platform::RectTransform> commonRoot;
    std::shared_ptr<Platform::Canvas> overlayCanvas;
    std::shared_ptr<Platform::CanvasScaler> commonCanvasScaler;
    Platform::Vector2 designResolutionRatio{1920, 1080};
    float scaleFactor = 1;

    // The registered root (possibly destroyed), or null.
    static std::shared_ptr<UICanvasRoot> Instance();
    static std::shared_ptr<Platform::Camera> UICamera();
    static std::shared_ptr<Platform::Camera> MainCamera();
    static void SetMainCamera(std::shared_ptr<Platform::Camera> camera);
    static std::shared_ptr<Platform::Canvas> CommonCanvas();
    static std::shared_ptr<Platform::Canvas> OverlayCanvas();
    // Null without a live root; else the common canvas's rectangle, fetched on every read.
    static std::shared_ptr<Platform::RectTransform> CommonRoot();
    static float DesignAspectRatio();
    static float ScreenAspectRatio();
    static float ScaleFactor();
    static Platform::ScreenOrientation Orientation();
    static void SetOrientation(Platform::ScreenOrientation orientation);
    static ScreenOrientationChangeEvent& OnScreenOrientationChangeEvent();
    static std::int32_t CullingIndex();

    static void CloseMainCameraCulling();
    static void OpenMainCameraCulling();

    void AddOverlayCamera(const std::shared_ptr<Platform::Camera>& overlayCamera);
    void AddOverlayCamera(const std::shared_ptr<Platform::Camera>& overlayCamera, int index);
    void RemoveOverlayCamera(const std::shared_ptr<Platform::Camera>& overlayCamera);

    void Awake() override;
    void Update() override;

private:
    static bool HasLiveRoot();
    void OnScreenOrientationChange();
};

} // namespace Vorex::Client::UI
