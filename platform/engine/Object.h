// platform/engine/Object.h
//
// Object — base of every engine object (scene objects, components, materials, ...). Objects are held by
// std::shared_ptr; destroying one marks it destroyed (IsDestroyed) and detaches it from the engine, but the
// memory stays while someone still references it, so stale pointers are safe to test with IsAlive().
// Threads: main thread only, except GetName/GetInstanceID/IsDestroyed reads of an object no one is changing.
#pragma once
#include <atomic>
#include <memory>
#include <string>
#include <type_traits>

#include "platform/engine/Math.h"

namespace Platform {

class Component;
class SceneObject;
class Transform;
namespace detail {
struct Access;
}

// What the editor and scene saving would skip or hide; kept as a value for code that sets it.
enum class HideFlags : int {
    None = 0,
    HideInHierarchy = 1,
    HideInInspector = 2,
    DontSaveInEditor = 4,
    NotEditable = 8,
    DontSaveInBuild = 16,
    DontUnloadUnusedAsset = 32,
    DontSave = 52,
    HideAndDontSave = 61,
};

class Object : public std::enable_shared_from_this<Object> {
public:
    Object();
    explicit Object(std::string name);
    // A copy is a new object: same name, its own instance id, not destroyed.
    Object(const Object& other);
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    const std::string& GetName() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }
    bool IsDestroyed() const { return m_destroyed.load(std::memory_order_acquire); }
    int GetInstanceID() const { return m_instanceId; }
    HideFlags GetHideFlags() const { return m_hideFlags; }
    void SetHideFlags(HideFlags flags) { m_hideFlags = flags; }

    // Destroys `object` at the end of the current frame (or of the next frame when called between frames).
    // A scene object takes its children and components with it; a component leaves its scene object.
    // Null or already destroyed objects are ignored. Main thread only.
    static void Destroy(std::shared_ptr<Object> object);
    // As Destroy, but not before `delaySeconds` of scaled game time have passed.
    static void Destroy(std::shared_ptr<Object> object, float delaySeconds);
    // Destroys `object` now: OnDisable, then OnDestroy, of every behaviour involved.
    static void DestroyImmediate(std::shared_ptr<Object> object);
    // Keeps `sceneObject` (its root, when it is a child) through Single scene loads by moving it to the
    // engine's "DontDestroyOnLoad" scene.
    static void DontDestroyOnLoad(std::shared_ptr<SceneObject> sceneObject);

    // A copy of `original` and all its children and components, placed under `parent` (keeping its local
    // position) or at the root of the active scene. The copy is named "<name>(Clone)"; components are copied
    // through Component::Clone. Awake/OnEnable run once the whole copy is built (if it is active).
    static std::shared_ptr<SceneObject> Instantiate(const std::shared_ptr<SceneObject>& original,
                                                    const std::shared_ptr<Transform>& parent = nullptr);
    // As above, then the copy is placed at the world `position` and `rotation` with the local `scale` (applied
    // scale first, then rotation, then translation), also when it is made a child of `parent`.
    static std::shared_ptr<SceneObject> Instantiate(const std::shared_ptr<SceneObject>& original, Vector3 position,
                                                    Quaternion rotation, Vector3 scale,
                                                    const std::shared_ptr<Transform>& parent = nullptr);
    // For a component: copies its scene object and returns the matching component of the copy.
    // For any other object (a material): a copy made with its copy constructor, named "<name>(Clone)".
    template <class T>
    requires(!std::is_same_v<T, SceneObject>) static std::shared_ptr<T> Instantiate(
        const std::shared_ptr<T>& original) {
        if (!original)
            return nullptr;
        if constexpr (std::is_base_of_v<Component, T>) {
            auto copy = InstantiateComponent(original,
                                             [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; });
            return std::static_pointer_cast<T>(copy);
        } else {
            auto copy = std::make_shared<T>(*original);
            copy->SetName(original->GetName() + kCloneSuffix);
            return copy;
        }
    }

    static constexpr const char* kCloneSuffix = "(Clone)";

protected:
    // Called once when the object is destroyed, after its callbacks. Override to release owned objects.
    virtual void OnObjectDestroyed() {}

private:
    friend struct detail::Access;
    // Copies the owner of `original` and returns the component at the same place among those of its type.
    static std::shared_ptr<Component> InstantiateComponent(const std::shared_ptr<Component>& original,
                                                           bool (*isSameType)(const Component&));
    void MarkDestroyed() { m_destroyed.store(true, std::memory_order_release); }

    std::string m_name;
    int m_instanceId;
    std::atomic<bool> m_destroyed{false};
    bool m_destroying = false; // destruction under way (guards re-entry from callbacks)
    HideFlags m_hideFlags = HideFlags::None;
};

// A data asset: content-authored data that is no scene object (asset code asks for it by type).
class ScriptableObject : public Object {
public:
    using Object::Object;
};

// True when `p` is non-null and not destroyed.
template <class T> bool IsAlive(const std::shared_ptr<T>& p) {
    return p && !p->IsDestroyed();
}

} // namespace Platform
