/*
 * Creates scene objects, attaches components, finds objects, and drives the Awake, OnEnable,
 * OnDisable and Start callbacks. Creation, SetActive and attaching a behaviour lead to those
 * callbacks, with RefreshActive passing activity changes down the hierarchy. Per-behaviour flags
 * (awoken, enable delivered, started) record what has been delivered. They are set before the
 * callback runs, because a callback can re-enter this code by toggling, adding or destroying
 * objects. RunPendingStarts later delivers Start to behaviours that are active and enabled.
 */
#include "platform/engine/SceneObject.h"

#include <algorithm>
#include <stdexcept>

#include "platform/engine/MainThread.h"
#include "platform/engine/detail/EngineState.h"

namespace Platform {

SceneObject::SceneObject(std::string name, Key) : Object(std::move(name)) {}

std::shared_ptr<SceneObject> SceneObject::Create(std::string name) {
    return CreateWithTransform(std::move(name), std::make_shared<Transform>());
}

std::shared_ptr<SceneObject> SceneObject::Create(std::string name, std::shared_ptr<Transform> transform) {
    return CreateWithTransform(std::move(name), std::move(transform));
}

std::shared_ptr<SceneObject> SceneObject::BuildTemplate(const std::function<std::shared_ptr<SceneObject>()>& build) {
    RequireMainThread("SceneObject::BuildTemplate");
    auto& state = detail::State("SceneObject::BuildTemplate");
    Scene* previous = state.buildingScene;
    state.buildingScene = state.templateScene.get();
    // The destructor puts the earlier building scene back even when `build` throws; otherwise
    // later objects would be created as templates.
    struct Restore {
        detail::EngineState& state;
        Scene* previous;
        ~Restore() { state.buildingScene = previous; }
    } restore{state, previous};
    return build();
}

bool SceneObject::IsTemplate() const {
    auto* state = detail::TryState();
    // Being a template is purely a matter of which scene the object is in. RefreshActive relies on
    // this to keep templates inactive, so their behaviours get no Awake.
    return state && m_scene == state->templateScene.get();
}

std::shared_ptr<SceneObject> SceneObject::CreateWithTransform(std::string name, std::shared_ptr<Transform> transform,
                                                              bool activate) {
    RequireMainThread("SceneObject::Create");
    auto& state = detail::State("SceneObject::Create");
    // A transform belongs to exactly one object; taking one that already has an owner would leave
    // two objects sharing it.
    if (!transform || transform->GetSceneObject())
        throw std::invalid_argument("SceneObject::Create needs a new, unattached transform");
    auto object = std::make_shared<SceneObject>(std::move(name), Key{});
    transform->SetName(object->GetName());
    detail::Access::SetOwner(*transform, object);
    // The transform is both the first entry of the component list and held in m_transform for
    // direct access.
    object->m_components.push_back(transform);
    object->m_transform = std::move(transform);
    // A running builder or template build takes precedence over the active scene.
    object->m_scene = state.buildingScene ? state.buildingScene : state.activeScene;
    state.objects.push_back(object);
    // Comes last because it may run callbacks, which need the owner, scene and object list entry
    // in place. Without `activate` this step is left to the caller.
    if (activate)
        detail::RefreshActive(*object);
    return object;
}

void SceneObject::AttachComponent(const std::shared_ptr<Component>& component, Component::Cloner cloner) {
    RequireMainThread("SceneObject::AddComponent");
    auto& state = detail::State("SceneObject::AddComponent");
    // Refused before anything is linked, so a destroyed object gains no component and the
    // component gets no owner.
    if (IsDestroyed())
        throw std::logic_error("AddComponent on a destroyed scene object '" + GetName() + "'");
    auto self = std::static_pointer_cast<SceneObject>(shared_from_this());
    detail::Access::SetOwner(*component, self);
    detail::Access::SetCloner(*component, cloner);
    component->SetName(GetName());
    m_components.push_back(component);
    auto behaviour = std::dynamic_pointer_cast<Behaviour>(component);
    if (!behaviour)
        return;
    state.behaviours.push_back(behaviour);
    if (!m_activeInHierarchy)
        return; // Awake waits until the object becomes active
    // Set before Awake: if Awake switches the object off and on again, RefreshActive would
    // otherwise call Awake a second time.
    detail::Access::Awoken(*behaviour) = true;
    detail::Guarded([&] { behaviour->Awake(); });
    // Everything is tested again because Awake may have disabled or destroyed the behaviour or
    // deactivated the object. If Awake turned the object off and on, RefreshActive has already
    // delivered OnEnable, and the delivered flag prevents a second one.
    if (behaviour->IsEnabled() && m_activeInHierarchy && !behaviour->IsDestroyed() &&
        !detail::Access::EnableDelivered(*behaviour)) {
        detail::Access::EnableDelivered(*behaviour) = true;
        detail::Guarded([&] { behaviour->OnEnable(); });
    }
}

void SceneObject::SetActive(bool active) {
    RequireMainThread("SceneObject::SetActive");
    if (IsDestroyed() || m_activeSelf == active)
        return;
    // Under an inactive parent only this flag changes; the refresh finds the effective state the
    // same and runs no callbacks.
    m_activeSelf = active;
    detail::RefreshActive(*this);
}

void SceneObject::SetLayer(int layer) {
    if (layer < 0 || layer > 31)
        throw std::invalid_argument("A layer must be in 0..31, got " + std::to_string(layer));
    m_layer = layer;
}

// Walks the object list and returns the first match. Inactive objects are skipped, which also
// hides templates.
std::shared_ptr<SceneObject> SceneObject::Find(std::string_view name) {
    for (auto& o : detail::State("SceneObject::Find").objects)
        if (!o->IsDestroyed() && o->m_activeInHierarchy && o->GetName() == name)
            return o;
    return nullptr;
}

std::shared_ptr<SceneObject> SceneObject::FindWithTag(std::string_view tag) {
    for (auto& o : detail::State("SceneObject::FindWithTag").objects)
        if (!o->IsDestroyed() && o->m_activeInHierarchy && o->m_tag == tag)
            return o;
    return nullptr;
}

std::vector<std::shared_ptr<SceneObject>> SceneObject::FindGameObjectsWithTag(std::string_view tag) {
    std::vector<std::shared_ptr<SceneObject>> found;
    for (auto& o : detail::State("SceneObject::FindGameObjectsWithTag").objects)
        if (!o->IsDestroyed() && o->m_activeInHierarchy && o->m_tag == tag)
            found.push_back(o);
    return found;
}

// Unlike the Find methods this includes inactive objects. Each call, and so each RootCount(),
// scans every object in the engine state, not just those of this scene.
std::vector<std::shared_ptr<SceneObject>> Scene::GetRootSceneObjects() const {
    std::vector<std::shared_ptr<SceneObject>> roots;
    auto* state = detail::TryState();
    if (!state)
        return roots;
    for (auto& o : state->objects)
        if (&o->GetScene() == this && !o->IsDestroyed() && !o->GetTransform()->GetParent())
            roots.push_back(o);
    return roots;
}

namespace detail {

void RefreshActive(SceneObject& object) {
    if (object.IsDestroyed() || Access::Destroying(object))
        return;
    auto parent = object.GetTransform()->GetParent();
    auto parentObject = parent ? parent->GetSceneObject() : nullptr;
    bool parentActive = parentObject ? parentObject->ActiveInHierarchy() : true;
    bool now = object.ActiveSelf() && parentActive && !object.IsTemplate();
    // An unchanged state ends the walk here, since the children's states depend on this one. If a
    // parent is activated while this object has its own flag off, nothing below it is visited.
    if (now == object.ActiveInHierarchy())
        return;
    // Stored before the callbacks, so they read the new state and a nested SetActive compares
    // against it.
    Access::ActiveInHierarchy(object) = now;
    const auto& live = Access::Components(object);
    // An object without behaviours has no callbacks to run: no copy of its list (pooled UI cells toggle often).
    const bool hasBehaviours = std::any_of(live.begin(), live.end(), [](const std::shared_ptr<Component>& c) {
        return dynamic_cast<const Behaviour*>(c.get()) != nullptr;
    });
    auto components = hasBehaviours ? live : std::vector<std::shared_ptr<Component>>{}; // callbacks may edit it
    for (auto& c : components) {
        auto b = std::dynamic_pointer_cast<Behaviour>(c);
        if (!b || b->IsDestroyed())
            continue;
        if (now) {
            if (!object.ActiveInHierarchy())
                break; // a callback deactivated it again
            // Awake runs once, on first activation, even if the behaviour itself is disabled; only
            // OnEnable below depends on the enabled flag.
            if (!Access::Awoken(*b)) {
                Access::Awoken(*b) = true;
                Guarded([&] { b->Awake(); });
            }
            if (Access::Enabled(*b) && !Access::EnableDelivered(*b) && object.ActiveInHierarchy() &&
                !b->IsDestroyed()) {
                Access::EnableDelivered(*b) = true;
                Guarded([&] { b->OnEnable(); });
            }
        } else if (Access::EnableDelivered(*b)) {
            Access::EnableDelivered(*b) = false;
            Guarded([&] { b->OnDisable(); });
        }
    }
    // Children come after this object's own callbacks, as each reads its parent's stored state.
    // The list is copied because callbacks may reparent; a child moved away is then judged by its
    // new parent.
    auto children = Access::Children(*object.GetTransform());
    for (auto& child : children)
        if (auto childObject = child->GetSceneObject())
            RefreshActive(*childObject);
}

// Only rewrites scene pointers. No callback runs, so the live child list can be walked without a
// copy, and active states are not recomputed.
void SetSceneOfBranch(SceneObject& root, Scene* scene) {
    Access::SceneOf(root) = scene;
    for (auto& child : Access::Children(*root.GetTransform()))
        if (auto childObject = child->GetSceneObject())
            SetSceneOfBranch(*childObject, scene);
}

void RunPendingStarts(EngineState& state) {
    // Starts may add behaviours whose Start is due in the same pass; a few rounds pick them up.
    for (int round = 0; round < 8; ++round) {
        WalkCopy<std::shared_ptr<Behaviour>> behaviours(state.behaviourWalk, state.behaviours);
        bool any = false;
        for (auto& b : behaviours) {
            // Inactive or disabled behaviours are passed over without being marked, so their Start
            // stays due for a later call.
            if (Access::Started(*b) || !b->IsActiveAndEnabled())
                continue;
            Access::Started(*b) = true;
            any = true;
            Guarded([&] { b->Start(); });
        }
        // A round that starts nothing ends the pass. The limit of eight rounds stops behaviours
        // that keep adding others in Start from holding the pass for ever.
        if (!any)
            return;
    }
}

} // namespace detail

} // namespace Platform
