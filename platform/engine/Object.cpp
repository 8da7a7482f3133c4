/*
 * Creates, copies and destroys engine objects against one shared engine state, which holds the
 * objects, the behaviours and the queued destroys. Destroy only queues an object with a due time,
 * while DestroyImmediate tears it down at once through DestroyNow, which picks the path by kind.
 * Instantiate copies a branch depth first, recording source and copy pairs in a remap, then
 * redirects references, attaches the copy, gives it a scene and refreshes its active state, in
 * that order. Destroy, DestroyImmediate, DontDestroyOnLoad and Instantiate check for the main
 * thread before they change anything.
 */
#include "platform/engine/Object.h"

#include <algorithm>
#include <stdexcept>

#include "platform/engine/MainThread.h"
#include "platform/engine/Time.h"
#include "platform/engine/detail/EngineState.h"

namespace Platform {
namespace {

constexpr const char* kInstantiateNull = "The Object you want to instantiate is null.";
constexpr const char* kDestroyTransform =
    "Destroying the transform component is not permitted; destroy the scene object instead.";

// The next id to hand out: the first object gets 1, the second 2. Atomic, so constructing objects
// on several threads still gives distinct ids.
std::atomic<int> s_nextInstanceId{1};

// A null transform gives a null owner, which lets Instantiate pass its optional parent straight
// in.
std::shared_ptr<SceneObject> OwnerOf(const std::shared_ptr<Transform>& t) {
    return t ? t->GetSceneObject() : nullptr;
}

// Depth first, parents before children.
void CollectBranch(const std::shared_ptr<SceneObject>& root, std::vector<std::shared_ptr<SceneObject>>& out) {
    out.push_back(root);
    for (auto& child : detail::Access::Children(*root->GetTransform()))
        if (auto owner = child->GetSceneObject())
            CollectBranch(owner, out);
}

// Tears a branch down in passes over a list collected up front: flag everything, deliver
// OnDisable, deliver OnDestroy, detach the root, then mark and unregister. Each pass covers the
// whole branch before the next starts, so by the first OnDestroy every object in the list has been
// through the disable pass.
void DestroySceneObject(detail::EngineState& state, const std::shared_ptr<SceneObject>& root) {
    using detail::Access;
    std::vector<std::shared_ptr<SceneObject>> branch;
    CollectBranch(root, branch);
    // Flagged before any callback runs, so a callback that destroys something in this branch
    // returns early from DestroyNow instead of tearing it down twice.
    for (auto& o : branch)
        Access::Destroying(*o) = true;

    for (auto& o : branch) {
        // A copy of the list, because OnDisable may add or remove components and would otherwise
        // upset the loop.
        auto components = Access::Components(*o);
        for (auto& c : components)
            if (auto b = std::dynamic_pointer_cast<Behaviour>(c); b && Access::EnableDelivered(*b)) {
                // Cleared before the call, so the flag already reads as disabled if OnDisable
                // leads back into engine code.
                Access::EnableDelivered(*b) = false;
                detail::Guarded([&] { b->OnDisable(); });
            }
        Access::ActiveInHierarchy(*o) = false;
    }
    for (auto& o : branch) {
        auto components = Access::Components(*o);
        for (auto& c : components) {
            // Only a behaviour that was awoken gets OnDestroy; the ObjectDestroyed notice below
            // goes to every component.
            if (auto b = std::dynamic_pointer_cast<Behaviour>(c); b && Access::Awoken(*b))
                detail::Guarded([&] { b->OnDestroy(); });
            detail::Guarded([&] { Access::ObjectDestroyed(*c); });
        }
        detail::Guarded([&] { Access::ObjectDestroyed(*o); });
    }

    // Detached only after the callbacks, which can therefore still walk up to the parent. Links
    // inside the branch are left alone, as the whole branch goes together.
    if (auto parent = root->GetTransform()->GetParent()) {
        auto& siblings = Access::Children(*parent);
        std::erase(siblings, root->GetTransform());
        Access::Parent(*root->GetTransform()).reset();
    }
    for (auto& o : branch) {
        for (auto& c : Access::Components(*o)) {
            Access::MarkDestroyed(*c);
            if (auto b = std::dynamic_pointer_cast<Behaviour>(c))
                std::erase(state.behaviours, b);
        }
        Access::MarkDestroyed(*o);
        std::erase(state.objects, o);
    }
}

// The single-component form of the same order: OnDisable, OnDestroy, notice, removal from the
// owner and the state, and the destroyed mark last. The shared_ptr held by the caller keeps the
// component alive after its owner's list lets go of it.
void DestroyComponent(detail::EngineState& state, const std::shared_ptr<Component>& component) {
    using detail::Access;
    Access::Destroying(*component) = true;
    auto behaviour = std::dynamic_pointer_cast<Behaviour>(component);
    if (behaviour && Access::EnableDelivered(*behaviour)) {
        Access::EnableDelivered(*behaviour) = false;
        detail::Guarded([&] { behaviour->OnDisable(); });
    }
    if (behaviour && Access::Awoken(*behaviour))
        detail::Guarded([&] { behaviour->OnDestroy(); });
    detail::Guarded([&] { Access::ObjectDestroyed(*component); });
    if (auto owner = component->GetSceneObject())
        std::erase(Access::Components(*owner), component);
    if (behaviour)
        std::erase(state.behaviours, behaviour);
    Access::MarkDestroyed(*component);
}

// Copies one object, its components and then its children by recursion. References inside the
// clones are not redirected here, because a component may point at an object later in the branch
// that has no copy yet; Instantiate does that once the remap is complete.
std::shared_ptr<SceneObject> CopyBranch(const SceneObject& source, std::string name, ObjectRemap& remap) {
    using detail::Access;
    // The transform is cloned first because the new object is built around it, and the component
    // loop below skips it for that reason. Unlike other components it may not fail to copy.
    auto transform = std::dynamic_pointer_cast<Transform>(source.GetTransform()->Clone());
    if (!transform)
        throw std::logic_error("A transform's Clone must return a Transform");
    auto copy = Access::NewSceneObject(std::move(name), transform, false);
    remap.Add(&source, copy);
    remap.Add(source.GetTransform().get(), transform);
    Access::ActiveSelf(*copy) = source.ActiveSelf();
    copy->SetTag(source.GetTag());
    Access::SetLayerRaw(*copy, source.GetLayer());
    for (auto& c : source.GetAllComponents()) {
        if (c == source.GetTransform() || c->IsDestroyed())
            continue;
        auto clone = c->Clone();
        if (!clone) {
            Log::Warning("Instantiate: a component of '" + source.GetName() + "' cannot be copied and was left out");
            continue;
        }
        auto cloner = Access::GetCloner(*c);
        // The new object is not active in the hierarchy yet, so attaching calls nothing.
        auto& components = Access::Components(*copy);
        Access::SetOwner(*clone, copy);
        Access::SetCloner(*clone, cloner);
        clone->SetName(copy->GetName());
        remap.Add(c.get(), clone);
        components.push_back(clone);
        if (auto b = std::dynamic_pointer_cast<Behaviour>(clone))
            detail::State("Instantiate").behaviours.push_back(b);
    }
    for (auto& child : Access::Children(*source.GetTransform())) {
        auto childObject = child->GetSceneObject();
        if (!childObject || childObject->IsDestroyed())
            continue;
        // Children keep their own names; only the root's copy gets the clone suffix from
        // Instantiate.
        auto childCopy = CopyBranch(*childObject, childObject->GetName(), remap);
        Access::Children(*transform).push_back(childCopy->GetTransform());
        Access::Parent(*childCopy->GetTransform()) = transform;
    }
    return copy;
}

} // namespace

Object::Object() : m_instanceId(s_nextInstanceId.fetch_add(1)) {}
Object::Object(std::string name) : m_name(std::move(name)), m_instanceId(s_nextInstanceId.fetch_add(1)) {}
// A copy takes the name but gets an id of its own, so two objects never share one through copying.
Object::Object(const Object& other)
    : std::enable_shared_from_this<Object>(), m_name(other.m_name), m_instanceId(s_nextInstanceId.fetch_add(1)) {}
Object::~Object() = default;

void Object::Destroy(std::shared_ptr<Object> object) {
    Destroy(std::move(object), 0.0f);
}

// Queues the object and runs no callbacks here, even with no delay. Null and already destroyed
// objects are ignored, and a negative delay counts as zero.
void Object::Destroy(std::shared_ptr<Object> object, float delaySeconds) {
    RequireMainThread("Object::Destroy");
    auto& state = detail::State("Object::Destroy");
    if (!object || object->IsDestroyed())
        return;
    double due = Time::TimeSinceStart() + std::max(0.0f, delaySeconds);
    for (auto& pending : state.pendingDestroys)
        if (pending.object == object) {
            // An object is queued once, at its earliest due time: if it is due at 5 and a call at
            // time 1 asks for a delay of 2, it becomes due at 3, while a delay of 9 changes
            // nothing.
            pending.dueTime = std::min(pending.dueTime, due);
            return;
        }
    state.pendingDestroys.push_back({std::move(object), due});
}

void Object::DestroyImmediate(std::shared_ptr<Object> object) {
    RequireMainThread("Object::DestroyImmediate");
    detail::DestroyNow(object);
}

void Object::DontDestroyOnLoad(std::shared_ptr<SceneObject> sceneObject) {
    RequireMainThread("Object::DontDestroyOnLoad");
    auto& state = detail::State("Object::DontDestroyOnLoad");
    if (!IsAlive(sceneObject))
        return;
    // The whole tree moves, from its root down, even when a child is passed in.
    auto root = OwnerOf(sceneObject->GetTransform()->GetRoot());
    detail::SetSceneOfBranch(*root, state.dontDestroyScene.get());
}

std::shared_ptr<SceneObject> Object::Instantiate(const std::shared_ptr<SceneObject>& original,
                                                 const std::shared_ptr<Transform>& parent) {
    RequireMainThread("Object::Instantiate");
    auto& state = detail::State("Object::Instantiate");
    if (!IsAlive(original))
        throw std::invalid_argument(kInstantiateNull);
    if (parent && parent->IsDestroyed())
        throw std::invalid_argument("Instantiate: the parent is destroyed");
    ObjectRemap remap;
    auto copy = CopyBranch(*original, original->GetName() + kCloneSuffix, remap);
    std::vector<std::shared_ptr<SceneObject>> branch;
    CollectBranch(copy, branch);
    // Runs over the finished copy, when the remap knows every pair, and before the copy is
    // attached or activated.
    for (auto& o : branch)
        for (auto& c : detail::Access::Components(*o))
            detail::Guarded([&] { c->RemapReferences(remap); });
    // A scene being built takes precedence over the active one, and a parent's scene over both.
    Scene* scene = state.buildingScene ? state.buildingScene : state.activeScene;
    if (auto parentObject = OwnerOf(parent)) {
        detail::Access::Children(*parent).push_back(copy->GetTransform());
        detail::Access::Parent(*copy->GetTransform()) = parent;
        scene = &parentObject->GetScene();
    }
    detail::SetSceneOfBranch(*copy, scene);
    detail::RefreshActive(*copy);
    return copy;
}

std::shared_ptr<SceneObject> Object::Instantiate(const std::shared_ptr<SceneObject>& original, Vector3 position,
                                                 Quaternion rotation, Vector3 scale,
                                                 const std::shared_ptr<Transform>& parent) {
    auto copy = Instantiate(original, parent);
    auto transform = copy->GetTransform();
    transform->SetPosition(position);
    transform->SetRotation(rotation);
    transform->SetLocalScale(scale);
    return copy;
}

// Copies the whole owning object and returns the component in the copy that corresponds to the
// original, or null if the original has no owner or no match is found.
std::shared_ptr<Component> Object::InstantiateComponent(const std::shared_ptr<Component>& original,
                                                        bool (*isSameType)(const Component&)) {
    auto owner = original->GetSceneObject();
    if (!owner)
        return nullptr;
    // Uncopyable components are left out of the copy, so match by position among the components of the type.
    std::size_t sameTypeBefore = 0;
    for (auto& c : owner->GetAllComponents()) {
        if (c == original)
            break;
        sameTypeBefore += !c->IsDestroyed() && isSameType(*c) ? 1 : 0;
    }
    auto copy = Instantiate(owner);
    // With two components of the type ahead of the original, the count starts at 2, so the first
    // two matches step it down to 0 and the third is returned.
    for (auto& c : copy->GetAllComponents())
        if (isSameType(*c) && sameTypeBefore-- == 0)
            return c;
    return nullptr;
}

namespace detail {

// Does nothing for an object already destroyed or in the middle of it. Transform is tested before
// Component because a transform is also a component and would otherwise be removed from its
// object; it is refused with a logged error.
void DestroyNow(const std::shared_ptr<Object>& object) {
    if (!object || object->IsDestroyed() || Access::Destroying(*object))
        return;
    auto& state = State("Object::DestroyImmediate");
    if (auto sceneObject = std::dynamic_pointer_cast<SceneObject>(object)) {
        DestroySceneObject(state, sceneObject);
    } else if (std::dynamic_pointer_cast<Transform>(object)) {
        Log::Error(kDestroyTransform);
    } else if (auto component = std::dynamic_pointer_cast<Component>(object)) {
        DestroyComponent(state, component);
    } else {
        Access::Destroying(*object) = true;
        Guarded([&] { Access::ObjectDestroyed(*object); });
        Access::MarkDestroyed(*object);
    }
}

// Drops everything without OnDisable, OnDestroy or destroy notices. Objects are still marked
// destroyed, so a shared_ptr held elsewhere can tell, and queued destroys are discarded.
void DestroyAllSilently(EngineState& state) {
    for (auto& o : state.objects) {
        for (auto& c : Access::Components(*o))
            Access::MarkDestroyed(*c);
        Access::MarkDestroyed(*o);
        Access::ActiveInHierarchy(*o) = false;
    }
    state.objects.clear();
    state.behaviours.clear();
    state.pendingDestroys.clear();
}

} // namespace detail

} // namespace Platform
