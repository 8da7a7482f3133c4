/*
 * Loads and unloads scenes that live in bundles, either directly through LoadScene or as queued
 * commands run by coroutines. CheckSceneLoadTask advances the load tasks and looks after the head
 * of the command queue; a command starts only once it is the head. A load retains the bundle's
 * reference, registers the bundle's scene paths with the engine, loads the scene and records the
 * reference under the scene's path. An unload gives that count back and closes the bundle when
 * none is left. Commands driven by a caller's routine prove they are still alive by stamping the
 * frame number, and stale ones are dropped.
 */
#include "framework/asset/bundle/AssetBundleLoaderScenes.h"

#include <algorithm>
#include <exception>
#include <optional>

#include "framework/asset/base/AssetsLogger.h"
#include "framework/asset/bundle/AssetBundleLoader.h"
#include "framework/asset/bundle/BundleRef.h"
#include "framework/asset/catalogue/AssetBundleUtils.h"
#include "framework/asset/catalogue/CatalogueText.h"
#include "framework/asset/catalogue/VorexAssetException.h"
#include "framework/core/kernel/VorexCore.h"
#include "platform/async/AsyncOperation.h"
#include "platform/bundles/AssetBundle.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Time.h"
#include "platform/log/Log.h"

namespace Vorex::Framework::Asset {

// Turns the lower-case scene name from the catalogue into the spelling the engine calls use:
// "gamescene" gives "GameScene" and "newmodescene" gives "newModeScene". Any other name comes back
// unchanged, so a new scene with capitals in its name needs an entry here.
std::string AssetBundleLoader::HackSceneName(const std::string& smallCaseSceneName) {
    static const std::unordered_map<std::string, std::string> kScenePathDict = {
        {"loadingscene_begin", "LoadingScene_Begin"},
        {"work_01", "work_01"},
        {"loadingscene", "LoadingScene"},
        {"gamescene", "GameScene"},
        {"newmodescene", "newModeScene"},
        {"resetscene", "ResetScene"},
        {"xinshou", "xinshou"},
        {"fight_work", "Fight_work"},
        {"login", "Login"},
        {"fight_novice", "Fight_Novice"},
    };
    const auto it = kScenePathDict.find(smallCaseSceneName);
    return it == kScenePathDict.end() ? smallCaseSceneName : it->second;
}

// Reports progress once per step and then a final time with the done flag set. A null operation
// skips the loop and is reported as complete at 1.0. The parameters are taken by value because the
// coroutine goes on after the caller has returned.
Platform::Routine AssetBundleLoader::UnloadSceneRoutine(std::shared_ptr<Platform::AsyncOperation> unloadOperation,
                                                        SceneCallback callback, std::any param) {
    while (unloadOperation && !unloadOperation->IsDone()) {
        SceneCommandBase::Report(callback, false, unloadOperation->Progress(), param);
        co_yield nullptr;
    }
    SceneCommandBase::Report(callback, true, unloadOperation ? unloadOperation->Progress() : 1.0f, param);
}

// Keeps what follows the last slash and strips the scene extension: for a name beginning
// "scene/login" the slash is at 5, so the text from 6 on remains. A name without a slash is used
// whole.
std::string AssetBundleLoaderScenes::SceneNameOf(const std::string& assetName) {
    const auto slash = assetName.rfind('/');
    return AssetBundleUtils::RemoveSceneFileExtension(slash == std::string::npos ? assetName
                                                                                 : assetName.substr(slash + 1));
}

void AssetBundleLoaderScenes::RegisterScenes(const std::shared_ptr<Platform::AssetBundle>& file) {
    if (!file)
        return;
    for (const auto& scenePath : file->GetAllScenePaths()) {
        // The engine keeps the callback, so a shared pointer in it would hold the bundle in memory
        // after its reference was unloaded.
        const std::weak_ptr<Platform::AssetBundle> weak = file;
        // The engine builds the scene from the bundle while it is open; a closed bundle builds nothing (logged).
        Platform::SceneManager::RegisterScenePath(scenePath, [weak, scenePath](Platform::Scene&) {
            if (auto open = weak.lock())
                open->BuildScene(scenePath);
            else
                AssetsLogger::LogError({Platform::FormatText(AssetBundleLoader::kSceneBundleClosed, {scenePath})});
        });
    }
}

// Forgets the scenes recorded so far and closes their bundles, except the one passed as `keep`;
// with a null `keep` all of them are closed.
void AssetBundleLoaderScenes::DropSceneBundles(bool unloadAllLoadedObjects, const std::shared_ptr<BundleRef>& keep) {
    for (auto& [scenePath, ref] : _loadedSceneBundleDict) {
        if (ref == keep) {
            // The new scene's own bundle (the same scene loaded again) keeps the count of this load.
            while (ref->RefCount() > 1)
                ref->Release(nullptr);
            continue;
        }
        // Taken out of the map, so a later request for this bundle makes a new reference instead
        // of finding the one unloaded here.
        _loader._bundles->CachedBundles().Remove(ref->BundleName());
        while (ref->RefCount() > 0)
            ref->Release(nullptr);
        ref->Unload(unloadAllLoadedObjects);
    }
    // The kept reference loses its entry too; DoLoadSceneRoutine records it again right after this
    // call.
    _loadedSceneBundleDict.clear();
}

void AssetBundleLoaderScenes::LoadScene(const std::string& path, Platform::LoadSceneMode loadMode) {
    std::optional<std::string> abName, assetName;
    if (!AssetBundleUtils::TryGetAssetBundleName(path, abName, assetName) || !abName) {
        _loader._errorData = {AssetLoadErrorType::AssetNotExist, path};
        throw VorexAssetException(AssetBundleLoader::kSceneNotFound + path);
    }
    // Here the old bundles go before the new scene is loaded, while the old scene is still
    // present, so their loaded objects are left alone. DoLoadSceneRoutine drops them after the
    // load and unloads the objects as well.
    if (loadMode == Platform::LoadSceneMode::Single)
        DropSceneBundles(false, nullptr);
    auto bundle = _loader._bundles->LoadBundle(*abName, path);
    bundle->Retain();
    // If the path is already recorded, the entry stays and only the count grows: a scene loaded
    // twice additively has to be unloaded twice before its bundle closes.
    _loadedSceneBundleDict.try_emplace(path, bundle);
    // Must come before the engine's load, which builds the scene through the registered callback.
    RegisterScenes(bundle->AssetBundle());
    Platform::SceneManager::LoadScene(AssetBundleLoader::HackSceneName(SceneNameOf(*assetName)), loadMode);
}

// Asks the engine rather than _loadedSceneBundleDict, so a scene that is recorded but not yet
// loaded gives false. An unknown path also gives false, where LoadScene throws.
bool AssetBundleLoaderScenes::IsSceneLoaded(const std::string& path) const {
    std::optional<std::string> abName, assetName;
    if (!AssetBundleUtils::TryGetAssetBundleName(path, abName, assetName) || !abName)
        return false;
    const Platform::Scene* scene =
        Platform::SceneManager::GetSceneByName(AssetBundleLoader::HackSceneName(SceneNameOf(*assetName)));
    return scene && scene->IsLoaded();
}

void AssetBundleLoaderScenes::CheckSceneLoadTask() {
    if (!_sceneLoadTaskList.empty()) {
        // Finished tasks are moved to a second list because erasing from _sceneLoadTaskList would
        // break the loop over it. Each task is erased before its callback runs, so a callback may
        // start another scene load.
        _doneTaskList.clear();
        for (auto& task : _sceneLoadTaskList) {
            task->UpdateLoadProgress();
            if (task->IsDone())
                _doneTaskList.push_back(task);
        }
        for (auto& task : _doneTaskList) {
            std::erase(_sceneLoadTaskList, task);
            try {
                task->ExecuteCallBack();
            } catch (...) {
                // a task's callback must not stop the others
            }
        }
        _doneTaskList.clear();
    }
    if (_sceneCommandQueue.empty())
        return;
    // A copy of the pointer, so the command outlives the pop_front in dropStale.
    const auto head = _sceneCommandQueue.front();
    const int frame = Platform::Time::FrameCount();
    const auto dropStale = [&](const char* text) {
        AssetsLogger::LogWarning(
            {Platform::FormatText(text, {SceneCommandBase::TypeName(head->CmdType()), head->SceneName(),
                                         std::to_string(head->FrameId()), std::to_string(frame)})});
        _sceneCommandQueue.pop_front();
    };
    using State = SceneCommandBase::CommandState;
    switch (head->State()) {
    case State::Done:
        _sceneCommandQueue.pop_front();
        break;
    case State::Pending:
        // A command without a driving routine is started here. One with a routine is started by
        // DriveRoutineCommand, which stamps it on each step while it waits, so an old stamp means
        // that the routine has stopped. At frame 100 a stamp of 99 is still good and 98 is
        // dropped.
        if (!head->IsRoutineDriven())
            Platform::StartRoutine(Core::VorexCore::InstancePtr(), RunCommand(head));
        else if (head->FrameId() < frame - 1)
            dropStale(AssetBundleLoader::kSceneCommandCancel);
        break;
    case State::Doing:
        // Stamps below 1 are exempt: DoLoadSceneRoutine sets -1 while the engine loads the scene,
        // a time in which nothing refreshes the stamp.
        if (head->IsRoutineDriven() && head->FrameId() >= 1 && head->FrameId() < frame - 1)
            dropStale(AssetBundleLoader::kSceneCommandInterrupt);
        break;
    }
}

// Whatever is not a load is taken for an unload. Another kind of command would reach
// DoUnloadSceneRoutine as null and be dereferenced there, so a new kind needs a branch of its own
// here.
Platform::Routine AssetBundleLoaderScenes::RunCommand(const std::shared_ptr<SceneCommandBase>& command) {
    if (auto load = std::dynamic_pointer_cast<SceneLoadCommand>(command))
        return DoLoadSceneRoutine(std::move(load));
    return DoUnloadSceneRoutine(std::dynamic_pointer_cast<SceneUnloadCommand>(command));
}

// Queues the command and waits for its turn. With `onHub` the command runs as a separate routine
// of VorexCore and this one only waits for its end; otherwise it runs nested in this routine.
Platform::Routine AssetBundleLoaderScenes::DriveRoutineCommand(std::shared_ptr<SceneCommandBase> command, bool onHub) {
    // Holds the loader across the suspensions below, since `_loader` is a plain reference.
    const auto keep = _loader.shared_from_this();
    _sceneCommandQueue.push_back(command);
    for (;;) {
        if (_sceneCommandQueue.front() == command) {
            if (onHub) {
                const auto handle = Platform::StartRoutine(Core::VorexCore::InstancePtr(), RunCommand(command));
                co_yield Platform::WaitWhile([handle] { return Platform::IsRoutineRunning(handle); });
            } else {
                co_yield RunCommand(command);
            }
            co_return;
        }
        // A command the queue dropped meanwhile never becomes the head.
        if (std::find(_sceneCommandQueue.begin(), _sceneCommandQueue.end(), command) == _sceneCommandQueue.end())
            co_return;
        // Refreshed on every step of the wait; without it CheckSceneLoadTask would take the
        // command for abandoned two frames later.
        command->SetFrameId(Platform::Time::FrameCount());
        co_yield nullptr;
    }
}

// Retains the bundle, waits for its load task, then loads the scene. Each way out calls
// FinishCommand, because a head command that never reaches Done would hold up the commands behind
// it.
Platform::Routine AssetBundleLoaderScenes::DoLoadSceneRoutine(std::shared_ptr<SceneLoadCommand> loadCommand) {
    const auto keep = _loader.shared_from_this();
    loadCommand->BeginExecuteCommand();
    const std::string path = loadCommand->ScenePath();
    std::optional<std::string> abName, assetName;
    if (!AssetBundleUtils::TryGetAssetBundleName(path, abName, assetName) || !abName) {
        _loader._errorData = {AssetLoadErrorType::AssetNotExist, path};
        Platform::Log::Exception(AssetBundleLoader::kNotFoundScene + path);
        loadCommand->FinishCommand();
        co_return;
    }
    auto ref = _loader._bundles->CachedBundles().TryGet(*abName);
    std::shared_ptr<AssetBundleLoadTask> bundleTask;
    if (ref) {
        // Counted before the first suspension, so the collector does not find the bundle idle
        // while the scene waits.
        ref->Retain();
        // A bundle still loading for an asset: the scene waits for that load.
        bundleTask = _loader._bundleTasks->Find(*abName);
    } else {
        ref = _loader._bundles->CreateBundleRef(*abName);
        ref->Retain();
        bundleTask = _loader._bundleTasks->CreateAssetBundleTask(ref, path, BundleAssetLoadTask::LoadPriority::Normal);
    }
    auto task = std::make_shared<SceneLoadRoutineTask>(
        SceneNameOf(*assetName), loadCommand->LoadMode(),
        [loadCommand](float percent) { loadCommand->UpdateCommandProgress(percent); }, bundleTask);
    _sceneLoadTaskList.push_back(task);
    while (!task->IsBundleReadly()) {
        loadCommand->SetFrameId(Platform::Time::FrameCount());
        co_yield nullptr;
    }
    loadCommand->SetFrameId(-1);
    if (task->ErrorMsg()) {
        task->FinishTask();
        // Gives back the count taken above; no entry was recorded, so nothing else would release
        // it.
        ref->Release(nullptr);
        loadCommand->FinishCommand();
        co_return;
    }
    // The reference gets its bundle in the bundle pass; the task holds it already if that pass has not run.
    auto file = ref->AssetBundle();
    if (!file && bundleTask)
        file = bundleTask->GetAssetBundle();
    RegisterScenes(file);
    co_yield task->LoadSceneAsync();
    if (task->ErrorMsg()) {
        ref->Release(nullptr);
        task->FinishTask();
    } else {
        // The old scenes' bundles are closed only after the new scene has loaded, so a failed load
        // leaves them in place. The new entry must follow this call, which clears the whole map.
        if (loadCommand->LoadMode() == Platform::LoadSceneMode::Single)
            DropSceneBundles(true, ref);
        _loadedSceneBundleDict.try_emplace(path, ref);
    }
    loadCommand->FinishCommand();
}

Platform::Routine AssetBundleLoaderScenes::DoUnloadSceneRoutine(std::shared_ptr<SceneUnloadCommand> command) {
    const auto keep = _loader.shared_from_this();
    command->BeginExecuteCommand();
    const std::string path = command->ScenePath();
    std::optional<std::string> abName, assetName;
    if (!_loadedSceneBundleDict.contains(path)) {
        AssetsLogger::LogWarning({AssetBundleLoader::kSceneNotLoaded + path});
    } else if (!AssetBundleUtils::TryGetAssetBundleName(path, abName, assetName) || !abName) {
        Platform::Log::Exception(AssetBundleLoader::kNotFoundScenePath + path);
    } else {
        std::shared_ptr<Platform::AsyncOperation> operation;
        try {
            // A valid handle picks out one particular scene; the name is used when no handle was
            // given or the engine no longer knows it.
            if (command->Scene() != SceneUnloadCommand::kNoScene &&
                Platform::SceneManager::GetSceneByHandle(command->Scene()))
                operation = Platform::SceneManager::UnloadSceneAsync(command->Scene());
            else
                operation =
                    Platform::SceneManager::UnloadSceneAsync(AssetBundleLoader::HackSceneName(SceneNameOf(*assetName)));
        } catch (const std::exception& e) {
            // After a failure `operation` stays null, so the wait is skipped and the bundle's
            // count is still released below.
            Platform::Log::Exception(e);
        }
        while (operation && !operation->IsDone()) {
            command->SetFrameId(Platform::Time::FrameCount());
            co_yield nullptr;
        }
        try {
            // Looked up again: other commands may not run meanwhile, but UnloadAll may have cleared the map.
            if (const auto recorded = _loadedSceneBundleDict.find(path); recorded != _loadedSceneBundleDict.end()) {
                // A copy, because erasing the entry destroys the map's pointer while Remove and
                // Unload still need the reference.
                const auto ref = recorded->second;
                ref->Release(nullptr);
                // With a count of 2 the first unload leaves 1 and the entry stays; the second
                // reaches 0 and closes the bundle together with its loaded objects.
                if (ref->RefCount() < 1) {
                    _loadedSceneBundleDict.erase(recorded);
                    _loader._bundles->CachedBundles().Remove(ref->BundleName());
                    ref->Unload(true);
                }
            }
        } catch (const std::exception& e) {
            Platform::Log::Exception(e);
        }
    }
    command->FinishCommand();
}

// Prints bundle names, not scene paths, so a bundle holding two recorded scenes appears twice with
// the same count.
std::string AssetBundleLoaderScenes::DumpText() const {
    std::string text = "\n_loadedSceneBundleDict.count:" + std::to_string(_loadedSceneBundleDict.size()) + "\n";
    for (const auto& [path, ref] : _loadedSceneBundleDict)
        text += "    " + ref->BundleName() + " : " + std::to_string(ref->RefCount()) + "\n";
    return text;
}

} // namespace Vorex::Framework::Asset
