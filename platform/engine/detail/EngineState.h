// platform/engine/detail/EngineState.h
//
// The engine's private state and the one friend (Access) through which the engine's own sources reach
// the private fields of objects, components, behaviours, transforms and scenes. Not for use outside
// platform/engine.
#pragma once
#include <array>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Engine.h"
#include "platform/engine/PlayerLoop.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/engine/detail/WalkCopy.h"

namespace Platform::detail {

struct LoopSystem {
    int id; // 0 for the engine's own work
    std::string name;
    std::function<void()> fn; // empty for the engine's own work
    bool atFront;
    bool live = true;
    std::type_index type = typeid(PlayerLoop::InsertedSystem);
    bool engineWork = false;
};

struct PendingDestroy {
    std::shared_ptr<Object> object;
    double dueTime; // scaled game time
};

struct SceneRequest {
    bool load;
    std::string name;
    LoadSceneMode mode;
    SceneManager::RequestHooks hooks;
    bool reported = false; // progress 0.9 given
    int handle = 0;        // an unload by handle names the scene by it (0: by name)
};

struct EngineState {
    EngineOptions options;
    std::chrono::steady_clock::time_point startTime;

    // Every live scene object, in creation order; the engine's reference keeps them alive.
    std::vector<std::shared_ptr<SceneObject>> objects;
    // Every live behaviour with an owner, in the order they were added.
    std::vector<std::shared_ptr<Behaviour>> behaviours;
    WalkCopy<std::shared_ptr<Behaviour>>::Storage behaviourWalk;
    std::vector<PendingDestroy> pendingDestroys;

    std::array<std::vector<std::shared_ptr<LoopSystem>>, kPlayerLoopPhaseCount> systems;
    WalkCopy<std::shared_ptr<LoopSystem>>::Storage systemWalk;
    int nextSystemId = 1;

    std::vector<std::unique_ptr<Scene>> loadedScenes;   // load order
    std::vector<std::unique_ptr<Scene>> unloadedScenes; // kept so that Scene& stays valid
    std::unique_ptr<Scene> dontDestroyScene;
    // Holds the templates of scene objects that bundles hand out: never loaded, its objects never active, so no
    // behaviour of a template runs and scene loads leave them alone.
    std::unique_ptr<Scene> templateScene;
    Scene* activeScene = nullptr;
    Scene* buildingScene = nullptr; // target of Create while a builder runs
    std::unordered_map<std::string, std::function<void(Scene&)>> sceneBuilders;
    std::deque<SceneRequest> sceneRequests;
    std::unordered_map<std::string, std::string> scenePathNames; // registered scene path -> scene name
    std::unordered_map<std::string, int> sceneBuildIndices;      // registered scene path -> build index
    int nextSceneHandle = 1;

    double fixedAccumulator = 0;
    bool inFrame = false;
    bool quitRequested = false;
    std::string absoluteUrl;
    int logSinkId = 0; // the sink that raises Engine::logMessageReceived

    // Notices raised off the main thread; written under noticeMutex, drained by the main thread.
    std::mutex noticeMutex;
    std::vector<std::function<void()>> notices;
};

// The engine's own entries in a new engine's loop: one in each phase that has engine work.
void InitPlayerLoop(EngineState& state);

// The current engine's state; throws std::logic_error("<what> needs a Platform::Engine") without one.
EngineState& State(const char* what);
EngineState* TryState();

// Time, written by the engine.
void ResetTime(bool manualClock, std::chrono::steady_clock::time_point start);
void SetMainThread(std::thread::id id);
void BeginFrameTime(float unscaledDelta);
// Manual clock only: real time moves on by `seconds`.
void AdvanceManualRealtime(double seconds);
void SetInFixedStep(bool inFixed, double fixedTime);
void EndFrameTime();

// Lifecycle (SceneObject.cpp / Object.cpp).
// Recomputes the active-in-hierarchy flag of `object`'s branch and delivers Awake/OnEnable/OnDisable.
void RefreshActive(SceneObject& object);
void DestroyNow(const std::shared_ptr<Object>& object);
// Marks every object destroyed without callbacks (engine teardown).
void DestroyAllSilently(EngineState& state);
void SetSceneOfBranch(SceneObject& root, Scene* scene);
void RunPendingStarts(EngineState& state);

// Calls `fn` and logs any exception at exception level.
template <class F> void Guarded(F&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        Log::Exception(e);
    } catch (...) {
        Log::Exception("Unknown exception in an engine callback");
    }
}

struct Access {
    static void SetOwner(Component& c, const std::shared_ptr<SceneObject>& owner) { c.m_owner = owner; }
    static void ClearOwner(Component& c) { c.m_owner.reset(); }
    static void SetCloner(Component& c, Component::Cloner cloner) { c.m_cloner = cloner; }
    static Component::Cloner GetCloner(const Component& c) { return c.m_cloner; }
    static void MarkDestroyed(Object& o) { o.MarkDestroyed(); }
    static bool& Destroying(Object& o) { return o.m_destroying; }
    static void ObjectDestroyed(Object& o) { o.OnObjectDestroyed(); }

    static bool& Awoken(Behaviour& b) { return b.m_awoken; }
    static bool& EnableDelivered(Behaviour& b) { return b.m_enableDelivered; }
    static bool& Started(Behaviour& b) { return b.m_started; }
    static bool Enabled(const Behaviour& b) { return b.m_enabled; }

    static std::weak_ptr<Transform>& Parent(Transform& t) { return t.m_parent; }
    static std::vector<std::shared_ptr<Transform>>& Children(Transform& t) { return t.m_children; }

    static std::vector<std::shared_ptr<Component>>& Components(SceneObject& o) { return o.m_components; }
    static void SetTransform(SceneObject& o, std::shared_ptr<Transform> t) { o.m_transform = std::move(t); }
    static Scene*& SceneOf(SceneObject& o) { return o.m_scene; }
    static bool& ActiveInHierarchy(SceneObject& o) { return o.m_activeInHierarchy; }
    static bool& ActiveSelf(SceneObject& o) { return o.m_activeSelf; }
    static void SetLayerRaw(SceneObject& o, int layer) { o.m_layer = layer; }
    static std::shared_ptr<SceneObject> NewSceneObject(std::string name, std::shared_ptr<Transform> transform,
                                                       bool build) {
        return SceneObject::CreateWithTransform(std::move(name), std::move(transform), build);
    }

    static bool& Loaded(Scene& s) { return s.m_loaded; }
};

} // namespace Platform::detail
