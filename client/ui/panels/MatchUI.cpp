/*
 * Computes the panel's size, and where needed its position, from the shape of the canvas and the
 * width to keep free at the side. Awake centres the rectangle and matches once; Start subscribes
 * to orientation changes, and later triggers all go through Match. The free width is safeWidth if
 * that is set, otherwise the device's safe area converted from pixels to canvas units. pos and
 * size keep the last result for callers.
 */
#include "client/ui/panels/MatchUI.h"

#include "client/uikit/TransformExtension.h"
#include "client/ui/panels/UICanvasRoot.h"
#include "platform/engine/Application.h"
#include "platform/engine/Screen.h"
#include "platform/ui/RectTransform.h"

namespace Vorex::Client::UI {
namespace {

constexpr float kDesignWidth = UICanvasRoot::designWidth;
constexpr float kDesignHeight = UICanvasRoot::designHeight;
// The share of the notch that iOS needs kept free.
constexpr float kIosSafeShare = 0.68f;
// Already in canvas units, so neither the pixel conversion nor the iOS share is applied to it.
constexpr float kOtherPlatformSafeWidth = 100;

enum class SafeRule { Ios, Android, Other };

// Either the real device or the simulated platform is enough to pick a rule. iOS is tested first,
// so it wins when the two disagree.
SafeRule RuleFor(MatchUI::MoniRuntimePlatform platform) {
    auto device = Platform::Application::GetPlatform();
    if (device == Platform::RuntimePlatform::IPhonePlayer || platform == MatchUI::MoniRuntimePlatform::iOS)
        return SafeRule::Ios;
    if (device == Platform::RuntimePlatform::Android || platform == MatchUI::MoniRuntimePlatform::Android)
        return SafeRule::Android;
    return SafeRule::Other;
}

} // namespace

MatchUI::MatchUI(const MatchUI& other)
    : Platform::UIBehaviour(other), editorMoniPlatform(other.editorMoniPlatform),
      editorUpdateMode(other.editorUpdateMode), OneSideSafe(other.OneSideSafe), safeWidth(other.safeWidth),
      pos(other.pos), MatchByRootCanvas(other.MatchByRootCanvas) {}

float MatchUI::UnitsPerPixel() const {
    // The shared canvas root is preferred while it is alive; otherwise the root above this object
    // serves as the reference.
    auto reference = UICanvasRoot::Instance() && !UICanvasRoot::Instance()->IsDestroyed()
                         ? UICanvasRoot::CommonRoot()
                         : Vorex::Shell::TransformExtension::GetRootRectTransform(GetTransform());
    if (!reference)
        return 0;
    return reference->GetSizeDelta().x / static_cast<float>(Platform::Screen::Width());
}

float MatchUI::GetSafeWidthLeft(MoniRuntimePlatform platform) const {
    auto rule = RuleFor(platform);
    if (rule == SafeRule::Other)
        return kOtherPlatformSafeWidth;
    // An inset of 100 pixels at 0.8 units per pixel gives 80 units, of which iOS keeps 54.4.
    float width = Platform::Screen::SafeArea().x * UnitsPerPixel();
    return rule == SafeRule::Ios ? width * kIosSafeShare : width;
}

float MatchUI::GetSafeWidthRight(MoniRuntimePlatform platform) const {
    auto rule = RuleFor(platform);
    if (rule == SafeRule::Other)
        return kOtherPlatformSafeWidth;
    auto area = Platform::Screen::SafeArea();
    // What remains right of the safe area: a 2400 pixel screen with an area starting at 100 and
    // 2200 wide leaves 100 pixels.
    float width = (static_cast<float>(Platform::Screen::Width()) - area.width - area.x) * UnitsPerPixel();
    return rule == SafeRule::Ios ? width * kIosSafeShare : width;
}

float MatchUI::GetSafeWidthLeft() const {
    // Zero counts as a set width and means no margin; a negative value, the default, asks the
    // platform.
    return safeWidth >= 0 ? safeWidth : GetSafeWidthLeft(editorMoniPlatform);
}

float MatchUI::GetSafeWidthRight() const {
    return safeWidth >= 0 ? safeWidth : GetSafeWidthRight(editorMoniPlatform);
}

void MatchUI::Awake() {
    rectTransform = std::dynamic_pointer_cast<Platform::RectTransform>(GetTransform());
    if (rectTransform) {
        rectTransform->SetAnchorMin({0.5f, 0.5f});
        rectTransform->SetAnchorMax({0.5f, 0.5f});
        rectTransform->SetPivot({0.5f, 0.5f});
        // Applied here because some branches of Match change only the size and never move the
        // rectangle.
        rectTransform->SetLocalPosition(pos);
    }
    Match();
}

void MatchUI::Start() {
    m_orientationListener = UICanvasRoot::OnScreenOrientationChangeEvent().AddListener([this] { Match(); });
}

void MatchUI::OnDestroy() {
    UICanvasRoot::OnScreenOrientationChangeEvent().RemoveListener(m_orientationListener);
    m_orientationListener = 0;
}

void MatchUI::Match() {
    // Setting the size below can call back into Match, and isOnMatch ends that nested call.
    if (isOnMatch || !rectTransform || !rectTransform->GetParent())
        return;
    Platform::Vector2 target;
    if (MatchByRootCanvas) {
        if (!rootRectTransform)
            rootRectTransform = Vorex::Shell::TransformExtension::GetRootRectTransform(rectTransform);
        if (!rootRectTransform)
            return;
        target = rootRectTransform->GetSizeDelta();
    } else {
        if (!parentRectTransform)
            parentRectTransform = std::dynamic_pointer_cast<Platform::RectTransform>(rectTransform->GetParent());
        if (!parentRectTransform)
            return;
        target = Vorex::Shell::TransformExtension::GetRealSize(parentRectTransform);
    }
    matchSize = target;
    matchAspectRatio = matchSize.x / matchSize.y;
    isOnMatch = true;
    size = rectTransform->GetSizeDelta();

    bool landscapeLeft = UICanvasRoot::Orientation() == Platform::ScreenOrientation::LandscapeLeft;
    float w = safeWidth >= 0
                  ? safeWidth
                  : (landscapeLeft ? GetSafeWidthLeft(editorMoniPlatform) : GetSafeWidthRight(editorMoniPlatform));
    // A canvas no wider than the design is filled completely, and the free width is ignored.
    if (matchAspectRatio <= UICanvasRoot::DesignAspectRatio()) {
        size.x = matchSize.x;
    } else {
        // True while the design width, centred, still leaves at most w on each side. With w at 100
        // the limit is 2120 / 1080, about 1.96.
        bool fits = matchAspectRatio <= (2 * w + kDesignWidth) / kDesignHeight;
        // One-sided: only the side chosen by the orientation is kept free, and moving the centre
        // by half the removed width puts the other edge on the canvas edge. In LandscapeLeft with
        // w at 100, a 2400 by 1080 canvas gives width 2300 and x 50, so the panel runs from -1100
        // to 1200.
        if (OneSideSafe) {
            float a = (matchSize.x - kDesignWidth) * 0.5f;
            float s = landscapeLeft ? 0.5f : -0.5f;
            if (fits) {
                size.x = a + kDesignWidth;
                pos.x = s * a;
            } else {
                size.x = matchSize.x - w;
                pos.x = s * w;
            }
            pos.y = 0;
            rectTransform->SetLocalPosition({pos.x, 0, pos.z});
        } else if (fits) {
            size.x = kDesignWidth;
        } else {
            pos.x = 0;
            pos.y = 0;
            // Both sides are kept free: a width of 2400 with w at 100 leaves 2200, centred.
            size.x = matchSize.x - 2 * w;
            rectTransform->SetLocalPosition({0, 0, pos.z});
        }
    }
    size.y = matchSize.y;
    rectTransform->SetSizeDelta(size);
    isOnMatch = false;
}

} // namespace Vorex::Client::UI
