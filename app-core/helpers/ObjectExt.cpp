// app-core/helpers/ObjectExt.cpp
#include "app-core/helpers/ObjectExt.h"

#include <cmath>
#include <utility>
#include <vector>

#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/process/ProcessReset.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/Renderer.h"
#include "platform/ui/RectTransform.h"

namespace OrbCore {
namespace {

// Changes scene objects and their transforms, and can hold activation changes back until late in
// the frame. SetActiveDelay applies a change at once or, while deferral is on, records it in the
// shared DelayState, which LateUpdate empties. The other object and transform operations act
// directly and keep no state; Attach, the copy functions and RestTranform use their transforms
// without a null check, so callers must pass real ones. LookRotation does the maths behind
// forwardS.
constexpr std::size_t kActiveCapacity = 32;

// The weak pointer lets an object die while its record waits. The raw key is a quick first
// comparison and is never dereferenced; a new object may reuse a dead one's address, so a match
// also needs the locked pointer to agree.
struct Wanted {
    std::weak_ptr<Platform::SceneObject> object;
    const Platform::SceneObject* key;
    bool active;
};

struct DelayState {
    bool enabled = false;
    std::vector<Wanted> activeDict;
};

DelayState& State() {
    static DelayState state;
    return state;
}

// Assigning a fresh state also turns deferral off, so it has to be started again after a reset.
[[maybe_unused]] const bool kResetRegistered =
    Platform::ProcessReset::Register(Platform::ProcessReset::Layer::AppCore, "ObjectExt", [] { State() = {}; });

// The argument order sets the sign: y cross z gives +x, which LookRotation relies on for its right
// axis.
Platform::Vector3 Cross(Platform::Vector3 a, Platform::Vector3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

void SetIdentity(Platform::Transform& t) {
    t.SetLocalPosition(Platform::Vector3::Zero());
    t.SetLocalScale(Platform::Vector3::One());
    t.SetLocalRotation(Platform::Quaternion::Identity());
}

// Passing false keeps the local placement, so the child's world placement may jump. An unchanged
// parent is left alone.
void Reparent(const std::shared_ptr<Platform::Transform>& child, const std::shared_ptr<Platform::Transform>& parent) {
    if (child->GetParent() != parent)
        child->SetParent(parent, false);
}

} // namespace

Platform::Quaternion LookRotation(Platform::Vector3 forward, Platform::Vector3 up) {
    const float length = forward.Magnitude();
    // Guards the division below.
    if (length == 0)
        return Platform::Quaternion::Identity();
    const Platform::Vector3 f = forward * (1 / length);
    Platform::Vector3 r = Cross(up, f);
    // The cross product vanishes when both directions are parallel. The helper axis is x unless
    // forward itself lies nearly along x, then z, so the second product cannot vanish too.
    if (r.Magnitude() < 1e-6f) // forward along up: any right axis will do
        r = Cross(std::fabs(f.x) < 0.9f ? Platform::Vector3{1, 0, 0} : Platform::Vector3{0, 0, 1}, f);
    r = r * (1 / r.Magnitude());
    const Platform::Vector3 u = Cross(f, r);
    // The rotation matrix has columns r, u, f.
    const float trace = r.x + u.y + f.z;
    Platform::Quaternion q;
    // Turns the matrix into a quaternion. Each branch solves one component from the diagonal, s
    // being four times that component, and divides by s for the rest. Choosing by the trace, then
    // by the largest diagonal entry, keeps s at about 2 or more, away from a division by nearly
    // zero. Forward (1, 0, 0) has trace 1 and gives about (0, 0.707, 0, 0.707), a quarter turn
    // about y.
    if (trace > 0) {
        const float s = std::sqrt(trace + 1) * 2;
        q = {(u.z - f.y) / s, (f.x - r.z) / s, (r.y - u.x) / s, s / 4};
    } else if (r.x > u.y && r.x > f.z) {
        const float s = std::sqrt(1 + r.x - u.y - f.z) * 2;
        q = {s / 4, (u.x + r.y) / s, (f.x + r.z) / s, (u.z - f.y) / s};
    } else if (u.y > f.z) {
        // Forward (0, 0, -1) lands here: the trace is -1, s is 4 and the result is (0, 1, 0, 0), a
        // half turn about y.
        const float s = std::sqrt(1 + u.y - r.x - f.z) * 2;
        q = {(u.x + r.y) / s, s / 4, (f.y + u.z) / s, (f.x - r.z) / s};
    } else {
        const float s = std::sqrt(1 + f.z - r.x - u.y) * 2;
        q = {(f.x + r.z) / s, (f.y + u.z) / s, s / 4, (r.y - u.x) / s};
    }
    return q;
}

bool ObjectExt::isDelayActiveEnabled() {
    return State().enabled;
}

void ObjectExt::StartDelayActive() {
    State().enabled = true;
}

void ObjectExt::StopDelayActive() {
    State().enabled = false;
    // Waiting states are lost, not applied; call LateUpdate first if they should take effect.
    State().activeDict.clear();
}

void ObjectExt::SetActiveDelay(const std::shared_ptr<Platform::SceneObject>& go, bool active) {
    if (!Platform::IsAlive(go))
        return;
    DelayState& state = State();
    if (!state.enabled) {
        SetActiveIfChanged(go, active);
        return;
    }
    // Overwriting in place keeps the first position: A on, B on, A off is applied as A off, then B
    // on.
    for (Wanted& wanted : state.activeDict)
        if (wanted.key == go.get() && wanted.object.lock() == go) {
            wanted.active = active;
            return;
        }
    if (state.activeDict.capacity() == 0)
        state.activeDict.reserve(kActiveCapacity);
    state.activeDict.push_back({go, go.get(), active});
}

void ObjectExt::LateUpdate() {
    DelayState& state = State();
    if (!state.enabled)
        return;
    // Taken out first: activating an object runs its callbacks, which may record again.
    std::vector<Wanted> records = std::move(state.activeDict);
    // A moved-from vector has no promised contents, so it is emptied before callbacks add to it.
    state.activeDict.clear();
    for (const Wanted& wanted : records) {
        auto go = wanted.object.lock();
        // An object may have been destroyed since it was recorded, even by the callback of an
        // earlier record in this loop.
        if (Platform::IsAlive(go))
            SetActiveIfChanged(go, wanted.active);
    }
    // The old buffer goes back only when no callback recorded anything; otherwise it would
    // overwrite the new records.
    if (state.activeDict.empty()) {
        records.clear();
        state.activeDict = std::move(records); // keeps the capacity for the next frame
    }
}

void ObjectExt::SetActiveIfChanged(const std::shared_ptr<Platform::SceneObject>& go, bool active) {
    if (go && go->ActiveSelf() != active)
        go->SetActive(active);
}

void ObjectExt::SetLayerRecursively(const std::shared_ptr<Platform::SceneObject>& go, int layer) {
    if (!go)
        return;
    go->SetLayer(layer);
    const auto transform = go->GetTransform();
    for (int i = 0; i < transform->ChildCount(); ++i)
        SetLayerRecursively(transform->GetChild(i)->GetSceneObject(), layer);
}

void ObjectExt::SetVisible(const std::shared_ptr<Platform::SceneObject>& obj, bool visible) {
    if (!Platform::IsAlive(obj))
        return;
    for (const auto& renderer : obj->GetComponentsInChildren<Platform::Renderer>())
        if (renderer->IsEnabled() != visible)
            renderer->SetEnabled(visible);
}

void ObjectExt::forwardS(const std::shared_ptr<Platform::Transform>& trs, Platform::Vector3 fwd) {
    // The limit is about 1e-10 squared, a length of about 0.00001. A shorter direction leaves the
    // rotation as it was instead of resetting it to identity.
    if (!trs || fwd.x * fwd.x + fwd.y * fwd.y + fwd.z * fwd.z < kMinForwardSqrLength)
        return;
    trs->SetRotation(LookRotation(fwd));
}

void ObjectExt::SetPositions(const std::shared_ptr<Platform::LineRenderer>& renderer, Platform::Vector3 pos0,
                             Platform::Vector3 pos1) {
    if (renderer)
        renderer->SetPositions({pos0, pos1});
}

void ObjectExt::Attach(const std::shared_ptr<Platform::Transform>& child,
                       const std::shared_ptr<Platform::Transform>& parent) {
    Reparent(child, parent);
    SetIdentity(*child);
}

void ObjectExt::Attach(const std::shared_ptr<Platform::Transform>& child,
                       const std::shared_ptr<Platform::Transform>& parent,
                       const std::shared_ptr<Platform::Transform>& copy) {
    Reparent(child, parent);
    // The values are taken as local ones, so when `copy` has another parent the child matches its
    // placement relative to the new parent, not in the world.
    child->SetLocalPosition(copy->GetLocalPosition());
    child->SetLocalScale(copy->GetLocalScale());
    child->SetLocalRotation(copy->GetLocalRotation());
}

void ObjectExt::CopyTargetTransform(const std::shared_ptr<Platform::Transform>& self,
                                    const std::shared_ptr<Platform::Transform>& target) {
    self->SetPosition(target->GetPosition());
    self->SetRotation(target->GetRotation());
    // Scale is copied locally, so the two look the same size only when their parents' scales
    // agree.
    self->SetLocalScale(target->GetLocalScale());
}

void ObjectExt::CopyRectTransformByTarget(const std::shared_ptr<Platform::Transform>& self,
                                          const std::shared_ptr<Platform::Transform>& target) {
    CopyTargetTransform(self, target);
    // The cast gives null for a plain transform; the copy made above is then the whole result.
    auto rect = std::dynamic_pointer_cast<Platform::RectTransform>(self);
    auto from = std::dynamic_pointer_cast<Platform::RectTransform>(target);
    if (!rect || !from)
        return;
    // The platform keeps a rectangle's size, not its size delta, so the anchors and pivot come first: offsets and
    // size delta set against the old anchors would be moved (or turned negative) by the anchors set after them.
    rect->SetAnchorMax(from->GetAnchorMax());
    rect->SetAnchorMin(from->GetAnchorMin());
    rect->SetPivot(from->GetPivot());
    rect->SetOffsetMax(from->GetOffsetMax());
    rect->SetOffsetMin(from->GetOffsetMin());
    rect->SetSizeDelta(from->GetSizeDelta());
    rect->SetAnchoredPosition(from->GetAnchoredPosition());
    rect->SetAnchoredPosition3D(from->GetAnchoredPosition3D());
}

void ObjectExt::RestTranform(const std::shared_ptr<Platform::Transform>& self) {
    SetIdentity(*self);
}

} // namespace OrbCore
