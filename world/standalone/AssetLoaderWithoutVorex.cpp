/*
 * Serves assets from an in-memory table keyed by path and passes scene loading and unloading to
 * the platform's scene manager. An asset request is answered by a routine after a yield, which
 * retains the entry it hands out; Release gives that count back and drops the entry when none is
 * left. Scene requests share one polling routine that reports progress until the operation is
 * done. The routines run on the engine tick's behaviour.
 */
#include "world/standalone/AssetLoaderWithoutVorex.h"

#include "engine/core/ElvoraEngineTick.h"
#include "platform/async/Routine.h"
#include "platform/engine/SceneManager.h"

namespace Elvora {

namespace {

// Path, callback and param are taken by value because the routine outlives the caller's arguments.
// The loader is a plain pointer, so it has to live until the routine has run.
Platform::Routine AnswerNextFrame(AssetLoaderWithoutVorex* loader, std::string path,
                                  ElvoraEngine::AssetLoadCallback callback, std::any param) {
    co_yield nullptr;
    std::shared_ptr<ElvoraEngine::IAssetRef> answer;
    // The lookup follows the yield, so an asset registered between the request and the resume is
    // still found. An unknown path hands the callback a null answer.
    if (const auto it = loader->assetRefs.find(path); it != loader->assetRefs.end()) {
        it->second->Retain();
        answer = it->second;
    }
    if (callback)
        callback(answer, param);
}

Platform::Routine FollowScene(std::shared_ptr<Platform::AsyncOperation> op,
                              ElvoraEngine::SceneProgressCallback callback, std::any param) {
    while (true) {
        // Done is tested before the yield, so an operation that has already finished gets a single
        // true call and no false ones.
        if (op->IsDone()) {
            if (callback)
                callback(true, op->Progress(), param);
            co_return;
        }
        if (callback)
            callback(false, op->Progress(), param);
        co_yield nullptr;
    }
}

// The routines run on the engine tick's behaviour, made on first use; one left from an engine that has gone runs
// nothing, so it is forgotten and made again.
std::shared_ptr<Platform::Behaviour> Runner() {
    using ElvoraEngine::ElvoraEngineTick;
    if (ElvoraEngineTick::m_sceneobject && !Platform::IsAlive(ElvoraEngineTick::m_sceneobject)) {
        ElvoraEngineTick::m_sceneobject.reset();
        ElvoraEngineTick::m_Instance.reset();
    }
    ElvoraEngineTick::Init();
    return ElvoraEngine::ElvoraEngineTick::Instance();
}

} // namespace

void AssetLoaderWithoutVorex::LoadAssetAsync(const std::string& path, ElvoraEngine::AssetLoadCallback callback,
                                             std::any param) {
    Platform::StartRoutine(Runner(), AnswerNextFrame(this, path, std::move(callback), std::move(param)));
}

void AssetLoaderWithoutVorex::LoadAssetAsync(const std::string& path, const std::string&,
                                             ElvoraEngine::AssetLoadCallback callback, std::any param) {
    // The second string is ignored; the path alone selects the entry.
    LoadAssetAsync(path, std::move(callback), std::move(param));
}

void AssetLoaderWithoutVorex::Release(const std::shared_ptr<ElvoraEngine::IAssetRef>& asset) {
    const auto ref = std::dynamic_pointer_cast<ElvoraEngine::AssetRef>(asset);
    if (!ref)
        return;
    const auto it = assetRefs.find(ref->AssetPath());
    if (it == assetRefs.end())
        return;
    it->second->Release();
    // Once erased, the path answers null until it is registered again.
    if (it->second->RefCount() <= 0)
        assetRefs.erase(it);
}

void AssetLoaderWithoutVorex::LoadSceneAsync(const std::string& path, Platform::LoadSceneMode loadMode,
                                             ElvoraEngine::SceneProgressCallback callback, std::any param) {
    auto op = Platform::SceneManager::LoadSceneAsync(path, loadMode);
    // Without an operation there is nothing to poll, so the callback is told done at progress 1
    // inside this call.
    if (!op) {
        if (callback)
            callback(true, 1, param);
        return;
    }
    Platform::StartRoutine(Runner(), FollowScene(std::move(op), std::move(callback), std::move(param)));
}

void AssetLoaderWithoutVorex::UnloadSceneAsync(const std::string& path, ElvoraEngine::SceneProgressCallback callback,
                                               std::any param) {
    auto op = Platform::SceneManager::UnloadSceneAsync(path);
    if (!op) {
        if (callback)
            callback(true, 1, param);
        return;
    }
    Platform::StartRoutine(Runner(), FollowScene(std::move(op), std::move(callback), std::move(param)));
}

void AssetLoaderWithoutVorex::Register(const std::string& path, std::shared_ptr<Platform::Object> object) {
    // Registering a path again replaces its entry with a new reference that has its own count.
    assetRefs[path] = std::make_shared<ElvoraEngine::AssetRef>(path, std::move(object));
}

} // namespace Elvora
