/*
 * Places its object on a sphere round the focus from the angles and distance the previous frame
 * left, then reads the input and updates them for the next. Zoom and free turning shift target
 * values that the current ones ease toward; the other turning mode changes the yaw directly.
 */
#include "world/standalone/FollowTarget.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/input/Input.h"

namespace Elvora {

void FollowTarget::Update() {
    if (!target)
        return;
    using Platform::Input;
    // With the default SmoothTime the easing factor stays at or below 4/33, about 0.12; a factor
    // above 1 would overshoot the target.
    dt = std::min(Platform::Time::DeltaTime(), fMaxDT);
    const Platform::Vector3 t = target->GetTransform()->GetPosition();
    const Platform::Vector3 focus{t.x, t.y + FocusHeight, t.z};

    // Placed from this frame's starting values; zoom and turn take effect from the next frame.
    const double p = static_cast<double>(mPitch) * 2 * std::numbers::pi / 360;
    const double y = static_cast<double>(mDegree) * 2 * std::numbers::pi / 360;
    const double d = mDistance;
    // Pitch is measured from the up axis and is negative: at -45, yaw 0 and distance 7 the offset
    // is (0, 4.95, -4.95), above and behind.
    const Platform::Vector3 position{focus.x + static_cast<float>(std::sin(p) * d * std::sin(y)),
                                     focus.y + static_cast<float>(std::cos(p) * d),
                                     focus.z + static_cast<float>(std::sin(p) * d * std::cos(y))};
    auto transform = GetSceneObject()->GetTransform();
    transform->SetPosition(position);
    transform->LookAt(focus);

    // The mouse movement of this frame, in screen pixels.
    const Platform::Vector2 mouse = Input::MousePosition();
    // The first frame has no earlier position to compare with; without the flag the cursor's whole
    // position would count as movement.
    const Platform::Vector2 mouseDelta =
        hasLastMouse ? Platform::Vector2{mouse.x - lastMouse.x, mouse.y - lastMouse.y} : Platform::Vector2{};
    lastMouse = mouse;
    hasLastMouse = true;

    float zoom = Input::MouseScrollDelta().y;
    if (Input::TouchCount() == 3)
        zoom = Input::GetTouch(0).deltaPosition.y;
    // Just the sign matters: any scroll amount moves the target by one zoomSpeed, not scaled by
    // dt.
    if (zoom < 0)
        mTargetDistance += zoomSpeed;
    else if (zoom > 0)
        mTargetDistance -= zoomSpeed;
    mTargetDistance = std::clamp(mTargetDistance, MinDistance, MaxDistance);
    mDistance -= SmoothTime * dt * (mDistance - mTargetDistance);
    mDistance = std::clamp(mDistance, MinDistance, MaxDistance);

    if (RotateMoreFree) {
        Platform::Vector2 axis = Input::GetMouseButton(1) ? mouseDelta : Platform::Vector2{};
        if (Input::TouchCount() == 2) {
            const auto a = Input::GetTouch(0).deltaPosition, b = Input::GetTouch(1).deltaPosition;
            // A positive dot product means the fingers move less than 90 degrees apart: (3, 0) and
            // (2, 1) give 6 and turn, while a pinch gives a negative value and does not.
            if (a.x * b.x + a.y * b.y > 0)
                axis = a;
        }
        if (axis.x != 0 || axis.y != 0) {
            mTargetDegree += axis.x * rotateSpeedX * dt;
            // Stopping at -1 keeps the camera from standing straight above the focus, where the
            // view would line up with the world up. Past -90 the camera is below the focus.
            mTargetPitch = std::clamp(mTargetPitch - dt * axis.y * rotateSpeedY, -150.0f, -1.0f);
        }
        mDegree -= (mDegree - mTargetDegree) * dt * SmoothTime;
        mPitch -= SmoothTime * dt * (mPitch - mTargetPitch);
        mPitch = std::clamp(mPitch, -150.0f, -1.0f);
    } else {
        // The drag is measured from the point of the press, not from the last frame, so holding
        // the button away from that point keeps turning.
        if (Input::GetMouseButtonDown(1))
            mousePosRot = {mouse.x, mouse.y, 0};
        const float dx = mouse.x - mousePosRot.x, dy = mouse.y - mousePosRot.y;
        if (Input::GetMouseButton(1) && dx * dx + dy * dy >= 1e-10f) {
            mDegree += dx * rotateSpeed * dt;
            mPitch = std::clamp(mTargetPitch, -150.0f, -1.0f);
        }
    }
}

} // namespace Elvora
