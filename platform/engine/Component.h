// platform/engine/Component.h
//
// Component — a part attached to one scene object (added with SceneObject::AddComponent). It knows its
// owner and the owner's transform. Instantiate copies components through Clone(): by default the copy
// constructor of the type AddComponent was called with (when that type is copyable); override Clone for
// anything else. Copies never keep the owner or the engine state of the original.
// Threads: main thread only.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/engine/Object.h"

namespace Platform {

class SceneObject;
class Transform;

// What Instantiate copied: each original object of the copied branch (scene objects and components) and its
// copy. Components that refer to objects of their own template turn those references into the copies' here.
class ObjectRemap {
public:
    void Add(const Object* original, std::shared_ptr<Object> copy) { m_copies[original] = std::move(copy); }
    // The copy of `original` when it was part of the copied branch, else `original` itself.
    template <class T> std::shared_ptr<T> Map(const std::shared_ptr<T>& original) const {
        if (!original)
            return original;
        auto it = m_copies.find(original.get());
        if (it == m_copies.end())
            return original;
        auto typed = std::dynamic_pointer_cast<T>(it->second);
        return typed ? typed : original;
    }

private:
    std::unordered_map<const Object*, std::shared_ptr<Object>> m_copies;
};

class Component : public Object {
public:
    Component() = default;
    Component(const Component& other);

    // The owning scene object (null once the component has been removed or its owner is gone).
    std::shared_ptr<SceneObject> GetSceneObject() const { return m_owner.lock(); }
    // The owner's transform (null without an owner).
    std::shared_ptr<Transform> GetTransform() const;
    const std::string& GetTag() const;
    bool CompareTag(std::string_view tag) const;

    // Shortcuts to the owner's lookups; defined in SceneObject.h.
    template <class T> std::shared_ptr<T> GetComponent() const;
    template <class T> std::shared_ptr<T> GetComponentInChildren(bool includeInactive = false) const;

    // A detached copy of this component for Instantiate, or null when it cannot be copied.
    virtual std::shared_ptr<Component> Clone() const;
    // Called on each copy once Instantiate has built the whole branch, before Awake: turn references to objects
    // of the original branch into references to their copies (remap.Map). References outside it stay.
    virtual void RemapReferences(const ObjectRemap& /*remap*/) {}

    using Cloner = std::shared_ptr<Component> (*)(const Component&);

private:
    friend struct detail::Access;
    std::weak_ptr<SceneObject> m_owner;
    Cloner m_cloner = nullptr; // set by AddComponent<T> for copyable T
};

} // namespace Platform
