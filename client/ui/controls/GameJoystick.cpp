/*
 * Turns a press, drag and release into stick values and drives the images that show them. A press
 * moves the base and shows the stick, each drag places and clamps the handle and reports the
 * value, and a release hides everything and lets FixedUpdate bring the handle back. The handle is
 * a child of the base, so its anchored position is the stick offset that the drag, the value and
 * the glide all read.
 */
#include "client/ui/controls/GameJoystick.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

namespace Vorex::Client::UI {
namespace {

using Platform::Vector2;
using Platform::Vector3;

constexpr float kNormalizeEpsilon = 0.00001f;
constexpr float kRadiansToDegrees = 57.29578f;

float Length(Vector2 v) {
    return std::sqrt(v.x * v.x + v.y * v.y);
}

Vector2 Normalized(Vector2 v) {
    float length = Length(v);
    // Vectors of length 0.00001 or less become zero, which avoids dividing by zero at the centre.
    return length > kNormalizeEpsilon ? Vector2{v.x / length, v.y / length} : Vector2{};
}

std::shared_ptr<Platform::RectTransform> RectOf(const Platform::Component& component) {
    return std::dynamic_pointer_cast<Platform::RectTransform>(component.GetTransform());
}

} // namespace

// Gliding is on from the start, so a handle placed off centre drifts to the middle before the
// first press.
void GameJoystick::Awake() {
    returnHandle = true;
    if (area) {
        if (auto areaRect = RectOf(*area))
            areaRect->SetPivot({0.5f, 0.5f});
    }
    if (di && handle) {
        // The base scale is read before the handle is reparented and written back afterwards; the
        // handle then gets scale one relative to the base.
        Vector3 baseScale = di->GetTransform()->GetLocalScale();
        handle->GetTransform()->SetParent(di->GetTransform(), true);
        diRect = RectOf(*di);
        if (diRect)
            diRect->SetLocalScale(baseScale);
        handleRect = RectOf(*handle);
        if (handleRect)
            handleRect->SetLocalScale(Vector3::One());
    }
    SetAlpha(0);
}

void GameJoystick::Start() {
    // A rectangle given earlier through SetRootCanvasRectTransform is kept; otherwise the stick's
    // own rectangle is the plane for screen positions.
    if (!rootCanvasRect)
        rootCanvasRect = RectOf(*this);
}

void GameJoystick::SetImageAlpha(Platform::Image& image, float alpha) {
    auto color = image.GetColor();
    color.a = alpha;
    image.SetColor(color);
}

void GameJoystick::SetAlpha(float alpha) {
    if (di)
        SetImageAlpha(*di, alpha);
    if (handle)
        SetImageAlpha(*handle, alpha);
}

void GameJoystick::SetArrowActive(bool active) {
    if (!direction)
        return;
    if (auto arrow = direction->GetSceneObject())
        arrow->SetActive(active);
}

// On failure `world` is left untouched and false is returned, so callers skip the move and keep
// the old position.
bool GameJoystick::ScreenToWorld(Vector2 screen, Vector3& world) const {
    auto plane = rootCanvasRect ? rootCanvasRect : RectOf(*this);
    auto point = Platform::RectTransformUtility::ScreenPointToWorldPointInRectangle(plane.get(), screen);
    if (point)
        world = *point;
    return point.has_value();
}

void GameJoystick::SetBgPosition(Vector3 worldPosition) {
    if (diRect)
        diRect->SetPosition(worldPosition);
}

Vector2 GameJoystick::Coordinates() const {
    if (!handleRect)
        return {};
    Vector2 p = handleRect->GetAnchoredPosition();
    // Inside the radius the value is proportional: (50, 0) with radius 100 gives (0.5, 0). At or
    // beyond it only the direction counts, so a radius of zero never reaches the division.
    if (Length(p) < radius)
        return {p.x / radius, p.y / radius};
    return Normalized(p);
}

void GameJoystick::OnBeginJoystickMovement() {
    if (onJoystickBeginMove)
        onJoystickBeginMove();
}

void GameJoystick::OnEndJoystickMovement() {
    if (onJoystickEndMove)
        onJoystickEndMove();
}

void GameJoystick::OnJoystickMovement(Vector2 coordinates) {
    if (onJoystickMoveXY)
        onJoystickMoveXY(coordinates.x, coordinates.y);
}

void GameJoystick::OnPointerDown(Platform::PointerEventData& eventData) {
    Vector3 world;
    if (ScreenToWorld(eventData.position, world))
        SetBgPosition(world);
    returnHandle = false;
    isPointerDown = true;
    OnBeginJoystickMovement();
    SetAlpha(1);
    SetArrowActive(true);
}

void GameJoystick::OnDrag(Platform::PointerEventData& eventData) {
    // Drags that arrive after ResetJoystick has ended the press are ignored until the next press.
    if (!isPointerDown || !handleRect)
        return;
    Vector3 world;
    if (ScreenToWorld(eventData.position, world))
        handleRect->SetPosition(world);
    // The handle is first put under the finger in world space, then read back as an offset from
    // the base and clamped. With radius 100, (300, 400) has length 500 and becomes (60, 80),
    // reported as (0.6, 0.8).
    Vector2 p = handleRect->GetAnchoredPosition();
    if (Length(p) > radius)
        p = Normalized(p) * radius;
    handleRect->SetAnchoredPosition(p);
    if (direction) {
        Vector2 u = Normalized(p);
        // Rounding can push the product of two unit vectors just past 1, where the arc cosine is NaN.
        float dot = std::clamp(u.x * verticalNormalizedVec.x + u.y * verticalNormalizedVec.y, -1.0f, 1.0f);
        // The arc cosine gives only 0 to 180 degrees, so the side comes from x: with the default
        // vertical vector, a handle at (100, 0) gives -90 and one at (-100, 0) gives 90.
        float sign = p.x > 0 ? -1.0f : 1.0f;
        direction->SetLocalEulerAngles({0, 0, sign * std::acos(dot) * kRadiansToDegrees});
    }
    OnJoystickMovement(Coordinates());
}

void GameJoystick::OnPointerUp(Platform::PointerEventData&) {
    // Listeners hear the end before the stick is reset. No zero movement is sent, so they must
    // stop on this callback.
    OnEndJoystickMovement();
    ResetJoystick();
}

void GameJoystick::ResetJoystick() {
    returnHandle = true;
    isPointerDown = false;
    if (diRect)
        diRect->SetAnchoredPosition(defaultPosition);
    Reset();
    SetArrowActive(false);
}

void GameJoystick::Reset() {
    SetAlpha(0);
}

void GameJoystick::FixedUpdate() {
    if (!returnHandle || !handleRect)
        return;
    Vector2 p = handleRect->GetAnchoredPosition();
    // Each step removes a share of the offset: at speed 4 and a step of 0.02 s, 100 becomes 92,
    // then 84.64. The glide ends once the squared components underflow and the length is zero.
    if (Length(p) > std::numeric_limits<float>::denorm_min()) {
        float dt = Platform::Time::DeltaTime();
        handleRect->SetAnchoredPosition({p.x - p.x * autoReturnSpeed.x * dt, p.y - p.y * autoReturnSpeed.y * dt});
    } else {
        returnHandle = false;
    }
}

} // namespace Vorex::Client::UI
