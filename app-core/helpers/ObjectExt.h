// app-core/helpers/ObjectExt.h
//
// ObjectExt — helpers for scene objects: deferred activation (while on, SetActiveDelay records the wanted state,
// the last call per object winning, and LateUpdate applies the records in the order objects were first recorded),
// layers, renderer visibility, parenting and copying placements. Missing or destroyed objects are ignored where
// the operation says so. States recorded while LateUpdate applies (by the objects' own enable callbacks) wait for
// the next LateUpdate. The recorded states are process state, dropped by the process reset.
// Threads: main thread only.
#pragma once
#include <memory>

#include "platform/engine/Math.h"

namespace Platform {
class LineRenderer;
class SceneObject;
class Transform;
} // namespace Platform

namespace OrbCore {

class ObjectExt {
public:
    // Directions shorter than this (squared length) have no forward to point along.
    static constexpr float kMinForwardSqrLength = 9.9999994e-11f;

    static bool isDelayActiveEnabled();
    static void StartDelayActive();
    // Turns deferral off and drops the recorded states.
    static void StopDelayActive();
    static void SetActiveDelay(const std::shared_ptr<Platform::SceneObject>& go, bool active);
    // The game calls it late in the frame.
    static void LateUpdate();

    static void SetActiveIfChanged(const std::shared_ptr<Platform::SceneObject>& go, bool active);
    // The object's layer, then each child's in order, depth first.
    static void SetLayerRecursively(const std::shared_ptr<Platform::SceneObject>& go, int layer);
    // The enabled state of every renderer of the object and its active children.
    static void SetVisible(const std::shared_ptr<Platform::SceneObject>& obj, bool visible);
    // Points the transform's forward (+z) axis along `fwd`, keeping world up as far as it can.
    static void forwardS(const std::shared_ptr<Platform::Transform>& trs, Platform::Vector3 fwd);
    // Exactly two points, pos0 then pos1.
    static void SetPositions(const std::shared_ptr<Platform::LineRenderer>& renderer, Platform::Vector3 pos0,
                             Platform::Vector3 pos1);
    // Under `parent` (local placement kept, not world) with identity local placement.
    static void Attach(const std::shared_ptr<Platform::Transform>& child,
                       const std::shared_ptr<Platform::Transform>& parent);
    // Under `parent`, then local position, scale and rotation copied from `copy`.
    static void Attach(const std::shared_ptr<Platform::Transform>& child,
                       const std::shared_ptr<Platform::Transform>& parent,
                       const std::shared_ptr<Platform::Transform>& copy);
    // World position and rotation, then local scale, from target.
    static void CopyTargetTransform(const std::shared_ptr<Platform::Transform>& self,
                                    const std::shared_ptr<Platform::Transform>& target);
    // As CopyTargetTransform, then, when both are layout rectangles, the rectangle's offsets, pivot, size delta,
    // anchored positions and anchors (in the order that leaves each as the target has it).
    static void CopyRectTransformByTarget(const std::shared_ptr<Platform::Transform>& self,
                                          const std::shared_ptr<Platform::Transform>& target);
    static void RestTranform(const std::shared_ptr<Platform::Transform>& self);
};

// The rotation whose forward (+z) axis is along `forward` and whose up is as close to `up` as it can be; identity
// for a zero forward. Exposed for its tests.
Platform::Quaternion LookRotation(Platform::Vector3 forward, Platform::Vector3 up = {0, 1, 0});

} // namespace OrbCore
