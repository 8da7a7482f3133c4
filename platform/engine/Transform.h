// platform/engine/Transform.h
//
// Transform — position, scale and place in the hierarchy of a scene object. Every scene object has exactly
// one, created with it (a derived kind such as a rect transform can be chosen at creation). Rotation is kept
// (local Euler angles, degrees) but not applied: the world position is the parent's world position plus the local
// position scaled by the parent's world scale. Reparenting moves the child (and its children) into the parent's scene
// and updates the active state of the moved branch. Threads: main thread only.
#pragma once
#include <memory>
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
    // Null `parent` makes this a root of its scene. With `worldPositionStays` the world position is kept,
    // otherwise the local position is. Making a transform its own ancestor throws std::invalid_argument.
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
    Vector3 GetLocalEulerAngles() const { return m_localEulerAngles; }
    void SetLocalEulerAngles(Vector3 degrees) { m_localEulerAngles = degrees; }
    Vector3 GetLocalScale() const { return m_localScale; }
    void SetLocalScale(Vector3 value) { m_localScale = value; }
    // Product of the scales up to the root.
    Vector3 GetLossyScale() const;

    std::shared_ptr<Component> Clone() const override;

private:
    friend struct detail::Access;
    std::weak_ptr<Transform> m_parent;
    std::vector<std::shared_ptr<Transform>> m_children;
    Vector3 m_localPosition{};
    Vector3 m_localEulerAngles{};
    Vector3 m_localScale = Vector3::One();
};

} // namespace Platform
