// platform/engine/SceneObject.h
//
// SceneObject — an object in a scene: a name, a tag, a layer, an active flag, a transform (always the
// first component) and further components. The engine keeps every scene object alive until it is
// destroyed (by Destroy, by its parent's destruction, by unloading its scene or by the engine's end), so
// dropping the last outside reference does not remove it.
//
// Creation: Create(name) gives a plain Transform; Create<T>(name) gives a transform of kind T (for
// example Create<RectTransform>("Panel") for UI objects). New objects land in the scene being loaded (during
// a scene builder) or else in the active scene.
// Threads: main thread only (creation and changes throw std::logic_error elsewhere).
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Component.h"
#include "platform/engine/Transform.h"

namespace Platform {

class Scene;

class SceneObject : public Object {
    struct Key {
        explicit Key() = default;
    };

public:
    static constexpr const char* kUntagged = "Untagged";
    // The file extension of a scene-object template asset (a scene's is SceneManager::kSceneFileExtension).
    static constexpr const char* kTemplateFileExtension = ".template";

    SceneObject(std::string name, Key);

    static std::shared_ptr<SceneObject> Create(std::string name = "SceneObject");
    // With a transform of the caller's making (new and unattached; std::invalid_argument otherwise).
    static std::shared_ptr<SceneObject> Create(std::string name, std::shared_ptr<Transform> transform);

    // Templates (what bundles hand out for copying with Object::Instantiate): objects that `build` creates land
    // outside every scene, in the engine's template holder. They are never active in the hierarchy (no Awake, no
    // updates, Find does not see them) and scene loads leave them; their copies are ordinary objects. Returns
    // what `build` returned.
    static constexpr const char* kTemplateSceneName = "Templates";
    static std::shared_ptr<SceneObject> BuildTemplate(const std::function<std::shared_ptr<SceneObject>()>& build);
    bool IsTemplate() const;
    template <class TTransform>
    requires std::is_base_of_v<Transform, TTransform>
    static std::shared_ptr<SceneObject> Create(std::string name) {
        return CreateWithTransform(std::move(name), std::make_shared<TTransform>());
    }

    // Adds a new T built from `args`. Awake/OnEnable run at once when the object is active in the hierarchy.
    // Adding a Transform throws std::invalid_argument (every object has exactly one).
    template <class T, class... A> std::shared_ptr<T> AddComponent(A&&... args) {
        static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component type");
        static_assert(!std::is_base_of_v<Transform, T>, "the transform is chosen when the object is created");
        auto component = std::make_shared<T>(std::forward<A>(args)...);
        Component::Cloner cloner = nullptr;
        if constexpr (std::is_copy_constructible_v<T>)
            cloner = [](const Component& c) -> std::shared_ptr<Component> {
                return std::make_shared<T>(static_cast<const T&>(c));
            };
        AttachComponent(component, cloner);
        return component;
    }

    // First component of type T (the transform included), or null.
    template <class T> std::shared_ptr<T> GetComponent() const {
        for (auto& c : m_components)
            if (auto typed = std::dynamic_pointer_cast<T>(c); typed && !c->IsDestroyed())
                return typed;
        return nullptr;
    }
    template <class T> std::vector<std::shared_ptr<T>> GetComponents() const {
        std::vector<std::shared_ptr<T>> found;
        for (auto& c : m_components)
            if (auto typed = std::dynamic_pointer_cast<T>(c); typed && !c->IsDestroyed())
                found.push_back(std::move(typed));
        return found;
    }
    // Depth first from this object; objects inactive in the hierarchy are skipped unless `includeInactive`.
    template <class T> std::shared_ptr<T> GetComponentInChildren(bool includeInactive = false) const {
        std::shared_ptr<T> found;
        VisitHierarchy(includeInactive, [&found](const SceneObject& o) {
            found = o.GetComponent<T>();
            return found == nullptr;
        });
        return found;
    }
    template <class T> std::vector<std::shared_ptr<T>> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<std::shared_ptr<T>> found;
        VisitHierarchy(includeInactive, [&found](const SceneObject& o) {
            for (auto& c : o.GetComponents<T>())
                found.push_back(c);
            return true;
        });
        return found;
    }
    // This object or the nearest ancestor with a T.
    template <class T> std::shared_ptr<T> GetComponentInParent() const;

    const std::vector<std::shared_ptr<Component>>& GetAllComponents() const { return m_components; }

    void SetActive(bool active);
    bool ActiveSelf() const { return m_activeSelf; }
    bool ActiveInHierarchy() const { return m_activeInHierarchy; }

    const std::string& GetTag() const { return m_tag; }
    void SetTag(std::string tag) { m_tag = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return m_tag == tag; }
    // 0..31; anything else throws std::invalid_argument.
    int GetLayer() const { return m_layer; }
    void SetLayer(int layer);

    std::shared_ptr<Transform> GetTransform() const { return m_transform; }
    Scene& GetScene() const { return *m_scene; }

    // First live object active in the hierarchy with this name / tag, or null.
    static std::shared_ptr<SceneObject> Find(std::string_view name);
    static std::shared_ptr<SceneObject> FindWithTag(std::string_view tag);
    // Every live object active in the hierarchy with this tag, in creation order.
    static std::vector<std::shared_ptr<SceneObject>> FindGameObjectsWithTag(std::string_view tag);

private:
    friend struct detail::Access;
    // Registers the object in the target scene; with `activate` false its active state is left for the caller
    // to refresh (Instantiate builds a whole copy before any callback runs).
    static std::shared_ptr<SceneObject> CreateWithTransform(std::string name, std::shared_ptr<Transform> transform,
                                                            bool activate = true);
    void AttachComponent(const std::shared_ptr<Component>& component, Component::Cloner cloner);
    // Calls `visit` on this object and its descendants, depth first, until it returns false.
    template <class F> bool VisitHierarchy(bool includeInactive, F&& visit) const;

    std::vector<std::shared_ptr<Component>> m_components;
    std::shared_ptr<Transform> m_transform;
    Scene* m_scene = nullptr;
    std::string m_tag = kUntagged;
    int m_layer = 0;
    bool m_activeSelf = true;
    bool m_activeInHierarchy = false;
};

template <class F> bool SceneObject::VisitHierarchy(bool includeInactive, F&& visit) const {
    if (!includeInactive && !m_activeInHierarchy)
        return true;
    if (!visit(*this))
        return false;
    for (int i = 0; i < m_transform->ChildCount(); ++i) {
        auto child = m_transform->GetChild(i)->GetSceneObject();
        if (child && !child->VisitHierarchy(includeInactive, visit))
            return false;
    }
    return true;
}

template <class T> std::shared_ptr<T> SceneObject::GetComponentInParent() const {
    for (auto t = m_transform; t; t = t->GetParent())
        if (auto owner = t->GetSceneObject())
            if (auto found = owner->GetComponent<T>())
                return found;
    return nullptr;
}

template <class T> std::shared_ptr<T> Component::GetComponent() const {
    auto owner = GetSceneObject();
    return owner ? owner->GetComponent<T>() : nullptr;
}

template <class T> std::shared_ptr<T> Component::GetComponentInChildren(bool includeInactive) const {
    auto owner = GetSceneObject();
    return owner ? owner->GetComponentInChildren<T>(includeInactive) : nullptr;
}

} // namespace Platform
