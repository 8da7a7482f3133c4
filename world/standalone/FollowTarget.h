// world/standalone/FollowTarget.h
//
// FollowTarget — the orbit camera of a stand-alone world run: every frame it sits mDistance from the target's
// focus point (FocusHeight above it) at pitch mPitch and yaw mDegree, looking at the focus with the world up.
// The wheel (or, with three touches, the first touch's vertical movement) zooms; the mouse with the right button
// held (or two touches moving the same way) turns; both ease toward their targets by SmoothTime with the frame
// time clamped to fMaxDT, so a long frame does not jump.
// Threads: main thread only.
#pragma once
#include <memory>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Math.h"

namespace Platform {
class SceneObject;
}

namespace Elvora {

class FollowTarget : public Platform::Behaviour {
public:
    static constexpr float fMaxDT = 1.0f / 33.0f;

    void Update() override;

    std::shared_ptr<Platform::SceneObject> target;
    bool RotateMoreFree = true;
    float MaxDistance = 22;
    float MinDistance = 1;
    float FocusHeight = 2;
    float SmoothTime = 4;
    float mDistance = 7;
    float mTargetDistance = 7;
    float mDegree = 0;
    float mTargetDegree = 0;
    float mPitch = -45;
    float mTargetPitch = -45;
    float dt = 0;
    Platform::Vector3 mousePosRot{0, 0, 0};
    float zoomSpeed = 1;
    float rotateSpeed = 0.2f;
    float rotateSpeedX = 200;
    float rotateSpeedY = 100;

private:
    Platform::Vector2 lastMouse{};
    bool hasLastMouse = false;
};

} // namespace Elvora
