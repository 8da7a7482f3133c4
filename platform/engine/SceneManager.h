// platform/engine/SceneManager.h
//
// SceneManager — loading and unloading scenes by name. A scene's contents come from a builder registered
// with RegisterScene; the builder runs with the new scene as the target of SceneObject::Create.
//  - LoadScene(name, Single) destroys (immediately) every object of the loaded scenes except those kept with
//    DontDestroyOnLoad, raises sceneUnloaded for each old scene, then builds the new scene, makes it active
//    and raises sceneLoaded(scene, Single). Additive keeps the loaded scenes and does not change the active
//    scene. The synchronous forms finish before they return.
//  - The asynchronous forms queue the request; the engine handles queued requests in order at the start of
//    the EarlyUpdate phase of the following frames: progress 0.9, then (once scene activation is allowed) the
//    load/unload itself, progress 1 and completion. A request waiting for activation holds back later ones.
//    They return a Platform::AsyncOperation (platform/async/AsyncOperation.h, which the caller includes).
//    An async request for an unknown scene (or to unload a scene that is not loaded) is logged and returns null.
//  - Scenes registered by path (RegisterScenePath) load by their path or their name and have a build index.
//  - Unknown names and unloading the last loaded scene are logged at error level and refused.
// Threads: main thread only.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "platform/engine/CallbackList.h"
#include "platform/engine/Scene.h"

namespace Platform {

class AsyncOperation;
class SceneObject;

enum class LoadSceneMode { Single, Additive };

class SceneManager {
public:
    static constexpr const char* kDontDestroyOnLoadSceneName = "DontDestroyOnLoad";
    // The extension of the engine's scene files, as scene paths in bundles and content folders carry it.
    static constexpr const char* kSceneFileExtension = ".scene";

    // Registers (or replaces) the builder of the scene called `name`.
    static void RegisterScene(std::string name, std::function<void(Scene&)> builder);
    static bool IsSceneRegistered(const std::string& name);
    // Registers the scene of a scene file at `scenePath` (as bundles list them): its name is the path's text after
    // the last "/" without kSceneFileExtension, and the loads below accept the path in place of the name. The
    // first registration of a path gives it the next build index; registering it again keeps that index.
    static void RegisterScenePath(const std::string& scenePath, std::function<void(Scene&)> builder);
    // The build index of a registered scene path, or -1.
    static int GetBuildIndexByScenePath(const std::string& scenePath);
    // The scene name of a scene path: its text after the last "/" without kSceneFileExtension.
    static std::string SceneNameOfPath(const std::string& scenePath);
    // The path a scene of `name` was registered under (the lexically first, when several), or "" for none.
    static std::string ScenePathOf(const std::string& name);

    // The new scene, or null (logged) when no scene of that name is registered.
    static Scene* LoadScene(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
    // Unloads the first loaded scene called `name`. False (logged) when none is loaded or it is the last one.
    static bool UnloadScene(const std::string& name);
    static bool UnloadScene(Scene& scene);
    // An empty scene, loaded additively (no builder needed, no sceneLoaded event).
    static Scene& CreateScene(const std::string& name);

    template <class Op = AsyncOperation>
    static std::shared_ptr<Op> LoadSceneAsync(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single) {
        auto op = std::make_shared<Op>();
        return QueueRequest(true, name, mode, HooksFor(op)) ? op : nullptr;
    }
    template <class Op = AsyncOperation> static std::shared_ptr<Op> UnloadSceneAsync(const std::string& name) {
        auto op = std::make_shared<Op>();
        return QueueRequest(false, name, LoadSceneMode::Additive, HooksFor(op)) ? op : nullptr;
    }
    // Unloads the scene named by its handle (GetHandle), which need not be the first of its name; an unknown or
    // unloaded handle is logged and gives null.
    template <class Op = AsyncOperation> static std::shared_ptr<Op> UnloadSceneAsync(int sceneHandle) {
        auto op = std::make_shared<Op>();
        return QueueUnloadByHandle(sceneHandle, HooksFor(op)) ? op : nullptr;
    }

    static Scene& GetActiveScene();
    // False when `scene` is not loaded.
    static bool SetActiveScene(Scene& scene);
    // First loaded scene with this name, or null.
    static Scene* GetSceneByName(const std::string& name);
    // The loaded scene with this handle, or null.
    static Scene* GetSceneByHandle(int sceneHandle);
    // Loaded scenes, in load order (the DontDestroyOnLoad scene is not counted).
    static int SceneCount();
    static Scene& GetSceneAt(int index);
    // Moves a root object (the object's root, for a child) and its branch to `scene`.
    static void MoveSceneObjectToScene(const std::shared_ptr<SceneObject>& sceneObject, Scene& scene);

    // Raised after a scene has been built (Single or Additive).
    static inline CallbackList<Scene&, LoadSceneMode> sceneLoaded;
    // Raised after a scene's objects have been destroyed and it has left the loaded list.
    static inline CallbackList<Scene&> sceneUnloaded;
    // Raised when the active scene changes: (previous, next).
    static inline CallbackList<Scene&, Scene&> activeSceneChanged;

    // How a queued request reports to its operation; filled from the operation type by the templates above.
    struct RequestHooks {
        std::function<void(float)> setProgress;
        std::function<bool()> allowActivation;
        std::function<void()> complete;
    };

private:
    static bool QueueRequest(bool load, const std::string& name, LoadSceneMode mode, RequestHooks hooks);
    static bool QueueUnloadByHandle(int sceneHandle, RequestHooks hooks);
    template <class Op> static RequestHooks HooksFor(const std::shared_ptr<Op>& op) {
        return RequestHooks{[op](float p) { op->SetProgress(p); }, [op] { return op->AllowSceneActivation(); },
                            [op] { op->Complete(); }};
    }
};

} // namespace Platform
