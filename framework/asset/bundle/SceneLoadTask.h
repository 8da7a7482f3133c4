// framework/asset/bundle/SceneLoadTask.h
//
// Scene load tasks — a scene load once its bundle is on the way, advanced by the bundle loader's update each frame.
// Progress runs in two halves: the bundle's load fills 0..0.5, the engine's scene load 0.5..1.
//  - SceneLoadRoutineTask (the loader's): WaitingBundle -> BundleReadly (bundle task done, or none) -> Finish; a
//    bundle task that ends without a bundle leaves ErrorMsg "scene: {0} bundle load failed"; the loader's routine
//    then runs LoadSceneAsync, which starts the engine's load and follows it.
//  - SceneLoadTask: the callback-driven form, which starts the engine's load itself from its update.
// An engine load that cannot be started (no operation for the name) counts as a failed start.
// Threads: main thread only.
#pragma once
#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "framework/asset/AssetFwd.h"
#include "platform/async/Routine.h"
#include "platform/engine/SceneManager.h"

namespace Platform {
class AsyncOperation;
}

namespace Vorex::Framework::Asset {

class AssetBundleLoadTask;

class SceneLoadTaskBase {
public:
    static constexpr const char* kBundleLoadFailed = "scene: {0} bundle load failed";
    // The engine gave no load operation for the scene's name ("{0}").
    static constexpr const char* kLoadNotStarted = "scene: {0} load could not be started";

    virtual ~SceneLoadTaskBase() = default;
    virtual void UpdateLoadProgress() = 0;
    virtual bool IsDone() = 0;
    virtual void ExecuteCallBack() = 0;

protected:
    // Starts the engine's asynchronous load of HackSceneName(name without extension); throws when it cannot.
    static std::shared_ptr<Platform::AsyncOperation> StartEngineLoad(std::string& sceneName,
                                                                     Platform::LoadSceneMode loadMode);
};

class SceneLoadRoutineTask : public SceneLoadTaskBase {
public:
    enum class LoadStep { WaitingBundle = 0, BundleReadly = 1, Finish = 2 };

    SceneLoadRoutineTask(std::string sceneName, Platform::LoadSceneMode loadMode, std::function<void(float)> onProgress,
                         std::shared_ptr<AssetBundleLoadTask> bundleLoadTask);

    void UpdateLoadProgress() override;
    bool IsDone() override { return _step == LoadStep::Finish; }
    void ExecuteCallBack() override {}
    bool IsBundleReadly() const { return _step == LoadStep::BundleReadly; }
    const std::optional<std::string>& ErrorMsg() const { return _errorMsg; }
    void FinishTask() { _step = LoadStep::Finish; }
    LoadStep Step() const { return _step; }
    // Loads the scene through the engine, reporting 0.5 + progress x 0.5 each frame until the load is done.
    Platform::Routine LoadSceneAsync();

private:
    LoadStep _step = LoadStep::WaitingBundle;
    std::shared_ptr<AssetBundleLoadTask> _bundleLoadTask;
    std::string _sceneName;
    Platform::LoadSceneMode _loadMode;
    std::optional<std::string> _errorMsg;
    std::function<void(float)> _onProgress;
};

class SceneLoadTask : public SceneLoadTaskBase {
public:
    enum class LoadStep { WaitingBundle = 0, LoadingScene = 1, Finish = 2 };

    // `bundleLoadTask` and `callback` are required (std::invalid_argument).
    SceneLoadTask(std::string sceneName, Platform::LoadSceneMode loadMode, std::any param,
                  std::shared_ptr<AssetBundleLoadTask> bundleLoadTask, SceneCallback callback);

    void UpdateLoadProgress() override;
    bool IsDone() override { return _step == LoadStep::Finish; }
    void ExecuteCallBack() override;
    LoadStep Step() const { return _step; }

private:
    void Report(bool isDone, float progress);

    SceneCallback _callback;
    LoadStep _step = LoadStep::WaitingBundle;
    std::shared_ptr<AssetBundleLoadTask> _bundleLoadTask;
    std::string _sceneName;
    std::shared_ptr<Platform::AsyncOperation> _loadOperation;
    Platform::LoadSceneMode _loadMode;
    std::any _param;
};

} // namespace Vorex::Framework::Asset
