// platform/engine/Transform.h
//
// Transform — position, rotation, scale and place in the hierarchy of a scene object. Every scene object has
// exactly one, created with it (a derived kind such as a rect transform can be chosen at creation). A point
// local to a transform reaches its parent's space scaled by the local scale, rotated by the local rotation and
// moved by the local position, and so on up to the root; the world rotation is the product of the rotations up
// to the root. Reparenting moves the child (and its children) into the parent's scene and updates the active
// state of the moved branch.
// Local Euler angles (degrees, applied z, then x, then y) are another view of the local rotation. LookAt turns
// the transform toward a point with the world up.
// Threads: main thread only.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace Platform {

class Transform : public Component {
public:
    Transform() = default;
    // Copies local position, rotation and scale only; the copy has no parent and no children.
    Transform(const Transform& other);

    std::shared_ptr<Transform> GetParent() const { return m_parent.lock(); }
    // Null `parent` makes this a root of its scene. With `worldPositionStays` the world position, rotation and
    // (as far as a scale vector can) scale are kept, otherwise the local ones are. Making a transform its own ancestor
    // throws std::invalid_argument.
    void SetParent(const std::shared_ptr<Transform>& parent, bool worldPositionStays = true);
    int ChildCount() const { return static_cast<int>(m_children.size()); }
    // Throws std::out_of_range for a bad index.
    std::shared_ptr<Transform> GetChild(int index) const;
    // Child by name, or by a path of names separated by '/' ("Panel/Button"); null if absent.
    std::shared_ptr<Transform> Find(const std::string& path) const;
    std::shared_ptr<Transform> GetRoot() const;
    // True when `ancestor` is this transform or one of its ancestors.
    bool IsChildOf(const Transform& ancestor) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling() { SetSiblingIndex(1 << 30); }

    Vector3 GetLocalPosition() const { return m_localPosition; }
    void SetLocalPosition(Vector3 value) { m_localPosition = value; }
    Vector3 GetPosition() const;
    void SetPosition(Vector3 world);
    Quaternion GetLocalRotation() const { return m_localRotation; }
    void SetLocalRotation(Quaternion value) {
        m_localRotation = value;
        m_localEulerAngles.reset();
    }
    Quaternion GetRotation() const;
    void SetRotation(Quaternion world);
    // The world direction of local +z.
    Vector3 Forward() const;
    // Turns so that +z points at `worldPosition` with +y as close to the world up as it can be; nothing when the
    // point is this transform's own position. Looking straight up or down keeps the world x as the right side.
    void LookAt(Vector3 worldPosition);
    // The angles last set, or those of the local rotation when it was set as a rotation.
    Vector3 GetLocalEulerAngles() const;
    void SetLocalEulerAngles(Vector3 degrees);
    Vector3 GetLocalScale() const { return m_localScale; }
    void SetLocalScale(Vector3 value) { m_localScale = value; }
    // Product of the scales up to the root.
    Vector3 GetLossyScale() const;
    // A point given in this transform's space, in world space, and back.
    Vector3 TransformPoint(Vector3 local) const;
    Vector3 InverseTransformPoint(Vector3 world) const;

    std::shared_ptr<Component> Clone() const override;

private:
    friend struct detail::Access;
    std::weak_ptr<Transform> m_parent;
    std::vector<std::shared_ptr<Transform>> m_children;
    Vector3 m_localPosition{};
    Quaternion m_localRotation = Quaternion::Identity();
    std::optional<Vector3> m_localEulerAngles; // as set, so reading them back gives the same numbers
    Vector3 m_localScale = Vector3::One();
};

} // namespace Platform
