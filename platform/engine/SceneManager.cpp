/*
 * Keeps the registry of scene builders and the list of loaded scenes, both held in the shared
 * engine state, and moves scenes through loading, activation and unloading. A load resolves a path
 * to a name, finds its builder and runs it with the new scene as the building target. An unload
 * goes through Retire, which empties the scene and parks it in the kept list. The async entry
 * points only check a request and queue it. Events are raised after the state they report has been
 * updated, so listeners see the new situation.
 */
#include "platform/engine/SceneManager.h"

#include <algorithm>
#include <stdexcept>

#include "platform/engine/MainThread.h"
#include "platform/engine/detail/EngineState.h"

namespace Platform {
namespace {

std::string NotRegistered(const std::string& name) {
    return "Scene '" + name + "' couldn't be loaded because it has not been registered";
}
std::string NotLoaded(const std::string& name) {
    return "Scene '" + name + "' is not loaded";
}
std::string LastScene(const std::string& name) {
    return "Unloading the last loaded scene '" + name + "' is not supported";
}

// A registered scene path stands for its scene's name.
std::string ByPath(const detail::EngineState& state, const std::string& nameOrPath) {
    const auto it = state.scenePathNames.find(nameOrPath);
    return it == state.scenePathNames.end() ? nameOrPath : it->second;
}

// GetRootSceneObjects returns its own vector of owning pointers, so destroying objects and running
// their callbacks cannot disturb this loop.
void DestroySceneObjects(Scene& scene) {
    for (auto& root : scene.GetRootSceneObjects())
        detail::DestroyNow(root);
}

// Takes `scene` out of the loaded list (into the kept list) after destroying its objects.
void Retire(detail::EngineState& state, Scene& scene) {
    // Objects go first, while the scene still reports itself loaded. The list lookup comes
    // afterwards because destroy callbacks may change loadedScenes, which would invalidate an
    // iterator taken earlier.
    DestroySceneObjects(scene);
    detail::Access::Loaded(scene) = false;
    auto it = std::find_if(state.loadedScenes.begin(), state.loadedScenes.end(),
                           [&scene](const auto& s) { return s.get() == &scene; });
    if (it != state.loadedScenes.end()) {
        // Moving the owning pointer keeps the Scene at the same address, so references and the raw
        // pointers held by LoadScene stay valid. The erase then removes the emptied slot.
        state.unloadedScenes.push_back(std::move(*it));
        state.loadedScenes.erase(it);
    }
}

// Switching to the scene that is already active raises nothing. The event is also skipped when
// there was no active scene, as it has to pass a reference to the previous one.
void ChangeActive(detail::EngineState& state, Scene& next) {
    Scene* previous = state.activeScene;
    if (previous == &next)
        return;
    state.activeScene = &next;
    if (previous)
        SceneManager::activeSceneChanged.Invoke(*previous, next);
}

} // namespace

void SceneManager::RegisterScene(std::string name, std::function<void(Scene&)> builder) {
    auto& state = detail::State("SceneManager::RegisterScene");
    // Checked before the map is touched, so a refused call leaves an earlier builder of that name
    // in place.
    if (!builder)
        throw std::invalid_argument("RegisterScene: the scene '" + name + "' has no builder");
    state.sceneBuilders[std::move(name)] = std::move(builder);
}

bool SceneManager::IsSceneRegistered(const std::string& name) {
    auto* state = detail::TryState();
    // Accepts a path as well as a name, and answers false when there is no engine state.
    return state && state->sceneBuilders.contains(ByPath(*state, name));
}

std::string SceneManager::SceneNameOfPath(const std::string& scenePath) {
    const auto slash = scenePath.rfind('/');
    std::string name = slash == std::string::npos ? scenePath : scenePath.substr(slash + 1);
    const std::string extension = kSceneFileExtension;
    // "Levels/Menu.scene" is cut to "Menu.scene" and then to "Menu". The strict size test leaves a
    // file called just ".scene" as it is, so stripping the extension never produces an empty name.
    if (name.size() > extension.size() && name.ends_with(extension))
        name.resize(name.size() - extension.size());
    return name;
}

std::string SceneManager::ScenePathOf(const std::string& name) {
    const auto* state = detail::TryState();
    if (!state)
        return {};
    std::string found;
    // Scans all registered paths and keeps the smallest match, so the answer does not depend on
    // the map's iteration order.
    for (const auto& [path, pathName] : state->scenePathNames)
        if (pathName == name && (found.empty() || path < found))
            found = path;
    return found;
}

void SceneManager::RegisterScenePath(const std::string& scenePath, std::function<void(Scene&)> builder) {
    auto& state = detail::State("SceneManager::RegisterScenePath");
    std::string name = SceneNameOfPath(scenePath);
    // Runs first because it throws on an empty builder; the path and its build index are then not
    // recorded. Builders are stored by name, so "A/Menu.scene" and "B/Menu.scene" share the one
    // registered last.
    RegisterScene(name, std::move(builder));
    state.scenePathNames[scenePath] = std::move(name);
    // The size is read before the insertion, so the first path gets 0 and the next new one 1. For
    // a known path try_emplace changes nothing.
    state.sceneBuildIndices.try_emplace(scenePath, static_cast<int>(state.sceneBuildIndices.size()));
}

int SceneManager::GetBuildIndexByScenePath(const std::string& scenePath) {
    auto* state = detail::TryState();
    if (!state)
        return -1;
    const auto it = state->sceneBuildIndices.find(scenePath);
    return it == state->sceneBuildIndices.end() ? -1 : it->second;
}

Scene* SceneManager::LoadScene(const std::string& nameOrPath, LoadSceneMode mode) {
    RequireMainThread("SceneManager::LoadScene");
    auto& state = detail::State("SceneManager::LoadScene");
    const std::string name = ByPath(state, nameOrPath);
    auto found = state.sceneBuilders.find(name);
    if (found == state.sceneBuilders.end()) {
        Log::Error(NotRegistered(name));
        return nullptr;
    }
    auto builder = found->second; // the builder may register scenes
    // Each load makes a new Scene with a fresh handle, even when a scene of that name is already
    // loaded.
    auto owned = std::make_unique<Scene>(name, state.nextSceneHandle++);
    Scene* scene = owned.get();
    if (mode == LoadSceneMode::Single) {
        // The new scene is active while the old ones go, so objects made by their callbacks land in it.
        std::vector<Scene*> old;
        // The old scenes are collected before the new one is added, because Retire erases from
        // loadedScenes during the loop below. With A and B loaded, loading C gives A, B, C, then
        // B, C, then C, so the list is never empty on the way.
        for (auto& s : state.loadedScenes)
            old.push_back(s.get());
        state.loadedScenes.push_back(std::move(owned));
        ChangeActive(state, *scene);
        for (Scene* s : old) {
            Retire(state, *s);
            sceneUnloaded.Invoke(*s);
        }
    } else {
        state.loadedScenes.push_back(std::move(owned));
    }
    // A builder may itself load a scene; saving the outer target lets the outer builder carry on
    // creating objects in its own scene afterwards.
    Scene* previousBuilding = state.buildingScene;
    state.buildingScene = scene;
    detail::Guarded([&] { builder(*scene); });
    state.buildingScene = previousBuilding;
    sceneLoaded.Invoke(*scene, mode);
    return scene;
}

bool SceneManager::UnloadScene(const std::string& name) {
    RequireMainThread("SceneManager::UnloadScene");
    Scene* scene = GetSceneByName(name);
    if (!scene) {
        Log::Error(NotLoaded(name));
        return false;
    }
    return UnloadScene(*scene);
}

bool SceneManager::UnloadScene(Scene& scene) {
    RequireMainThread("SceneManager::UnloadScene");
    auto& state = detail::State("SceneManager::UnloadScene");
    // The DontDestroyOnLoad scene is refused here even while it reports itself loaded.
    if (!scene.IsLoaded() || &scene == state.dontDestroyScene.get()) {
        Log::Error(NotLoaded(scene.GetName()));
        return false;
    }
    // Refusing the last scene leaves another one for the active-scene fallback below.
    if (state.loadedScenes.size() == 1) {
        Log::Error(LastScene(scene.GetName()));
        return false;
    }
    Retire(state, scene);
    // Runs after Retire, so front() is the earliest loaded of the remaining scenes and not the one
    // just unloaded. Listeners of sceneUnloaded therefore already see the replacement as active.
    if (state.activeScene == &scene)
        ChangeActive(state, *state.loadedScenes.front());
    sceneUnloaded.Invoke(scene);
    return true;
}

// The new scene does not become active, so objects created outside a builder keep going to the
// current active scene.
Scene& SceneManager::CreateScene(const std::string& name) {
    RequireMainThread("SceneManager::CreateScene");
    auto& state = detail::State("SceneManager::CreateScene");
    if (GetSceneByName(name))
        throw std::invalid_argument("A scene named '" + name + "' is already loaded");
    state.loadedScenes.push_back(std::make_unique<Scene>(name, state.nextSceneHandle++));
    return *state.loadedScenes.back();
}

bool SceneManager::QueueRequest(bool load, const std::string& nameOrPath, LoadSceneMode mode, RequestHooks hooks) {
    RequireMainThread(load ? "SceneManager::LoadSceneAsync" : "SceneManager::UnloadSceneAsync");
    auto& state = detail::State("SceneManager async request");
    // Only loads translate a path; an unload request must give the scene's name. The request
    // stores the resolved name.
    const std::string name = load ? ByPath(state, nameOrPath) : nameOrPath;
    if (load && !state.sceneBuilders.contains(name)) {
        Log::Error(NotRegistered(name));
        return false;
    }
    if (!load && !GetSceneByName(name)) {
        Log::Error(NotLoaded(name));
        return false;
    }
    state.sceneRequests.push_back(detail::SceneRequest{load, name, mode, std::move(hooks)});
    return true;
}

bool SceneManager::QueueUnloadByHandle(int sceneHandle, RequestHooks hooks) {
    RequireMainThread("SceneManager::UnloadSceneAsync");
    auto& state = detail::State("SceneManager async request");
    Scene* scene = GetSceneByHandle(sceneHandle);
    if (!scene) {
        Log::Error(NotLoaded("#" + std::to_string(sceneHandle)));
        return false;
    }
    detail::SceneRequest request{false, scene->GetName(), LoadSceneMode::Additive, std::move(hooks)};
    // The handle singles out this scene when several loaded scenes share the name stored in the
    // request.
    request.handle = sceneHandle;
    state.sceneRequests.push_back(std::move(request));
    return true;
}

Scene* SceneManager::GetSceneByHandle(int sceneHandle) {
    for (auto& s : detail::State("SceneManager::GetSceneByHandle").loadedScenes)
        if (s->GetHandle() == sceneHandle)
            return s.get();
    return nullptr;
}

Scene& SceneManager::GetActiveScene() {
    return *detail::State("SceneManager::GetActiveScene").activeScene;
}

bool SceneManager::SetActiveScene(Scene& scene) {
    RequireMainThread("SceneManager::SetActiveScene");
    auto& state = detail::State("SceneManager::SetActiveScene");
    if (!scene.IsLoaded() || &scene == state.dontDestroyScene.get())
        return false;
    // Setting the scene that is already active still returns true, but raises no event.
    ChangeActive(state, scene);
    return true;
}

Scene* SceneManager::GetSceneByName(const std::string& name) {
    for (auto& s : detail::State("SceneManager::GetSceneByName").loadedScenes)
        if (s->GetName() == name)
            return s.get();
    return nullptr;
}

int SceneManager::SceneCount() {
    return static_cast<int>(detail::State("SceneManager::SceneCount").loadedScenes.size());
}

Scene& SceneManager::GetSceneAt(int index) {
    auto& scenes = detail::State("SceneManager::GetSceneAt").loadedScenes;
    if (index < 0 || index >= static_cast<int>(scenes.size()))
        throw std::out_of_range("Scene index out of bounds");
    return *scenes[static_cast<std::size_t>(index)];
}

void SceneManager::MoveSceneObjectToScene(const std::shared_ptr<SceneObject>& sceneObject, Scene& scene) {
    RequireMainThread("SceneManager::MoveSceneObjectToScene");
    if (!IsAlive(sceneObject))
        throw std::invalid_argument("MoveSceneObjectToScene: the scene object is null or destroyed");
    if (!scene.IsLoaded())
        throw std::invalid_argument("MoveSceneObjectToScene: the scene '" + scene.GetName() + "' is not loaded");
    // A child is never moved alone: the change starts at its topmost ancestor, so a hierarchy is
    // not split between scenes.
    auto root = sceneObject->GetTransform()->GetRoot()->GetSceneObject();
    detail::SetSceneOfBranch(*root, &scene);
}

} // namespace Platform
