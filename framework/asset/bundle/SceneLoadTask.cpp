/*
 * Follows a scene load from its bundle to the engine's load operation, polled through
 * UpdateLoadProgress. The routine form stops once the bundle step is over and leaves the engine
 * load to its coroutine, while the callback form runs both phases inside its own update. Both
 * start the engine through StartEngineLoad and turn its exception into a logged, finished task. A
 * driver repeats the update until the step changes, then runs LoadSceneAsync or ExecuteCallBack.
 */
#include "framework/asset/bundle/SceneLoadTask.h"

#include <exception>
#include <stdexcept>

#include "framework/asset/bundle/AssetBundleLoadTask.h"
#include "framework/asset/bundle/AssetBundleLoader.h"
#include "framework/asset/catalogue/AssetBundleUtils.h"
#include "framework/asset/catalogue/CatalogueText.h"
#include "platform/async/AsyncOperation.h"
#include "platform/log/Log.h"

namespace Vorex::Framework::Asset {

// The stripped name is written back through the reference, so the caller's member and the error
// text both lose the extension. A null operation becomes an exception, which lets both callers
// handle every failed start in one catch block.
std::shared_ptr<Platform::AsyncOperation> SceneLoadTaskBase::StartEngineLoad(std::string& sceneName,
                                                                             Platform::LoadSceneMode loadMode) {
    sceneName = AssetBundleUtils::RemoveSceneFileExtension(sceneName);
    auto operation = Platform::SceneManager::LoadSceneAsync(AssetBundleLoader::HackSceneName(sceneName), loadMode);
    if (!operation)
        throw std::runtime_error(Platform::FormatText(kLoadNotStarted, {sceneName}));
    return operation;
}

SceneLoadRoutineTask::SceneLoadRoutineTask(std::string sceneName, Platform::LoadSceneMode loadMode,
                                           std::function<void(float)> onProgress,
                                           std::shared_ptr<AssetBundleLoadTask> bundleLoadTask)
    : _bundleLoadTask(std::move(bundleLoadTask)), _sceneName(std::move(sceneName)), _loadMode(loadMode),
      _onProgress(std::move(onProgress)) {
    // Tests the member because the parameter was moved from above.
    if (!_onProgress)
        throw std::invalid_argument("SceneLoadRoutineTask: onProgress is required");
}

void SceneLoadRoutineTask::UpdateLoadProgress() {
    if (_step != LoadStep::WaitingBundle)
        return;
    // With no bundle to wait for, the task is ready at the first update and reports no progress
    // for that half.
    if (!_bundleLoadTask) {
        _step = LoadStep::BundleReadly;
        return;
    }
    _onProgress(_bundleLoadTask->LoadProgress() * 0.5f);
    if (_bundleLoadTask->IsDone()) {
        // The step advances even when the bundle is missing, so being ready does not prove
        // success; ErrorMsg tells the two apart.
        _step = LoadStep::BundleReadly;
        if (!_bundleLoadTask->GetAssetBundle())
            _errorMsg = Platform::FormatText(kBundleLoadFailed, {_sceneName});
    }
}

Platform::Routine SceneLoadRoutineTask::LoadSceneAsync() {
    std::shared_ptr<Platform::AsyncOperation> operation;
    try {
        operation = StartEngineLoad(_sceneName, _loadMode);
    } catch (const std::exception& e) {
        Platform::Log::Exception(e);
        _step = LoadStep::Finish;
        _errorMsg = e.what();
        co_return;
    }
    while (!operation->IsDone()) {
        // Engine progress of 0.4 is reported as 0.7. The loop ends without a closing report of
        // 1.0.
        _onProgress(operation->Progress() * 0.5f + 0.5f);
        co_yield nullptr;
    }
    _step = LoadStep::Finish;
}

SceneLoadTask::SceneLoadTask(std::string sceneName, Platform::LoadSceneMode loadMode, std::any param,
                             std::shared_ptr<AssetBundleLoadTask> bundleLoadTask, SceneCallback callback)
    : _callback(std::move(callback)), _bundleLoadTask(std::move(bundleLoadTask)), _sceneName(std::move(sceneName)),
      _loadMode(loadMode), _param(std::move(param)) {
    if (!_callback || !_bundleLoadTask)
        throw std::invalid_argument("SceneLoadTask: a callback and a bundle task are required");
}

void SceneLoadTask::Report(bool isDone, float progress) {
    // A standard exception from the callback is logged here, so the step change that follows a
    // report still takes place.
    try {
        _callback(isDone, progress, _param);
    } catch (const std::exception& e) {
        Platform::Log::Exception(e);
    }
}

void SceneLoadTask::UpdateLoadProgress() {
    switch (_step) {
    case LoadStep::WaitingBundle:
        Report(false, _bundleLoadTask->LoadProgress() * 0.5f);
        // The engine load starts in the same update that finds the bundle task done, but is first
        // polled in the next one. A failed start goes straight to Finish, so _loadOperation is
        // never null in LoadingScene.
        if (_bundleLoadTask->IsDone()) {
            _step = LoadStep::LoadingScene;
            try {
                _loadOperation = StartEngineLoad(_sceneName, _loadMode);
            } catch (const std::exception& e) {
                Platform::Log::Exception(e); // nothing to follow: the task ends and calls back
                _step = LoadStep::Finish;
            }
        }
        break;
    case LoadStep::LoadingScene:
        if (!_loadOperation->IsDone())
            Report(false, _loadOperation->Progress() * 0.5f + 0.5f);
        else
            _step = LoadStep::Finish;
        break;
    case LoadStep::Finish:
        break;
    }
}

// The update never reports completion itself; this call does, with the same values after a failed
// start.
void SceneLoadTask::ExecuteCallBack() {
    Report(true, 1.0f);
}

} // namespace Vorex::Framework::Asset
