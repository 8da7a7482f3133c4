// framework/asset/bundle/AssetBundleLoaderScenes.h
//
// AssetBundleLoaderScenes — the bundle loader's scene side: scene loads and unloads become scene commands
// (SceneCommand.h) run one at a time in request order. The scene pass (once per frame, after the asset pass)
// updates the scene load tasks, runs the finished ones' callbacks, and starts the head AsyncLoad/AsyncUnload
// command's routine on the hub; a routine-driven command runs once its caller's routine finds it at the head, and
// is dropped (logged) when that routine stops being resumed. Each loaded scene keeps one count on its bundle
// until it is unloaded (or a Single load replaces it). The loader owns it.
// Threads: main thread only.
#pragma once
#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/asset/bundle/SceneCommand.h"
#include "framework/asset/bundle/SceneLoadTask.h"
#include "platform/async/Routine.h"

namespace Platform {
class AssetBundle;
enum class LoadSceneMode;
} // namespace Platform

namespace Vorex::Framework::Asset {

class AssetBundleLoader;
class BundleRef;

class AssetBundleLoaderScenes {
public:
    explicit AssetBundleLoaderScenes(AssetBundleLoader& loader) : _loader(loader) {}
    AssetBundleLoaderScenes(const AssetBundleLoaderScenes&) = delete;
    AssetBundleLoaderScenes& operator=(const AssetBundleLoaderScenes&) = delete;

    // `path` is mapped already. Synchronous; throws VorexAssetException for an unknown path.
    void LoadScene(const std::string& path, Platform::LoadSceneMode loadMode);
    bool IsSceneLoaded(const std::string& path) const;
    // Queues a callback-driven command, which the scene pass starts once it is the head.
    void Queue(std::shared_ptr<SceneCommandBase> command) { _sceneCommandQueue.push_back(std::move(command)); }
    // The caller's routine of a routine-driven command: queues it, waits (stamping FrameId) until it is the head,
    // then runs it, on the hub (`onHub`) or nested.
    Platform::Routine DriveRoutineCommand(std::shared_ptr<SceneCommandBase> command, bool onHub);
    // The scene pass of the frame.
    void CheckSceneLoadTask();
    // Forgets the loaded scenes' bundles (UnloadAll closes the bundles themselves).
    void ForgetLoadedScenes() { _loadedSceneBundleDict.clear(); }
    // The text dump's section of the loaded scenes' bundles.
    std::string DumpText() const;

    std::size_t SceneCommandCount() const { return _sceneCommandQueue.size(); }
    std::size_t SceneTaskCount() const { return _sceneLoadTaskList.size(); }

private:
    Platform::Routine RunCommand(const std::shared_ptr<SceneCommandBase>& command);
    Platform::Routine DoLoadSceneRoutine(std::shared_ptr<SceneLoadCommand> loadCommand);
    Platform::Routine DoUnloadSceneRoutine(std::shared_ptr<SceneUnloadCommand> command);
    // Drops the bundles of all loaded scenes (a Single load), except `keep`, which keeps one count.
    void DropSceneBundles(bool unloadAllLoadedObjects, const std::shared_ptr<BundleRef>& keep);
    // Registers the scenes of `bundle`'s file with the engine's scene manager, by name without extension.
    static void RegisterScenes(const std::shared_ptr<Platform::AssetBundle>& file);
    static std::string SceneNameOf(const std::string& assetName);

    AssetBundleLoader& _loader;
    std::unordered_map<std::string, std::shared_ptr<BundleRef>> _loadedSceneBundleDict;
    std::deque<std::shared_ptr<SceneCommandBase>> _sceneCommandQueue;
    std::vector<std::shared_ptr<SceneLoadTaskBase>> _sceneLoadTaskList;
    std::vector<std::shared_ptr<SceneLoadTaskBase>> _doneTaskList;
};

} // namespace Vorex::Framework::Asset
