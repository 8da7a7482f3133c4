/*
 * Answers asset requests from the assetRefs table and forwards scene work to the engine. Asset
 * answers and repeated progress reports travel through MainThreadInvoker. Each answer that finds
 * an asset carries one retained reference, which the receiver gives back through Release; the last
 * one removes the table entry.
 */
#include "engine/assets/AssetLoader.h"

#include "engine/util/MainThreadInvoker.h"
#include "platform/async/AsyncOperation.h"

namespace ElvoraEngine {

namespace {
// Reports an engine operation's progress each frame until it is done, then once with isFinish true.
void ReportEachFrame(std::shared_ptr<Platform::AsyncOperation> op, SceneProgressCallback callback, std::any param) {
    if (op->IsDone()) {
        if (callback)
            callback(true, op->Progress(), param);
        return;
    }
    if (callback)
        callback(false, op->Progress(), param);
    // Queues itself again for the next report. The closure holds the operation, so it stays alive
    // until it is done.
    MainThreadInvoker::Instance()->Invoke(
        std::function<void()>([op, callback, param] { ReportEachFrame(op, callback, param); }));
}
} // namespace

std::string AssetLoader::Adjusted(const std::string& path) const {
    if (!DoAdjustAssetPath)
        return path;
    auto mapped = DoAdjustAssetPath(path);
    return mapped ? *mapped : path;
}

void AssetLoader::LoadAssetAsync(const std::string& path, AssetLoadCallback callback, std::any param) {
    LoadAssetAsync(path, kAnyAssetType, std::move(callback), std::move(param));
}

void AssetLoader::LoadAssetAsync(const std::string& path, const std::string&, AssetLoadCallback callback,
                                 std::any param) {
    // The path is mapped now, but the table is searched only when the queued closure runs. The
    // type is ignored, and the loader must still exist at that time.
    const std::string key = Adjusted(path);
    MainThreadInvoker::Instance()->Invoke(std::function<void()>([this, key, callback, param] {
        std::shared_ptr<IAssetRef> answer;
        if (auto it = assetRefs.find(key); it != assetRefs.end()) {
            it->second->Retain();
            answer = it->second;
        }
        if (callback)
            callback(answer, param);
    }));
}

void AssetLoader::Release(const std::shared_ptr<IAssetRef>& asset) {
    // References of another kind, and null, are ignored.
    auto ref = std::dynamic_pointer_cast<AssetRef>(asset);
    if (!ref)
        return;
    auto it = assetRefs.find(ref->AssetPath());
    if (it == assetRefs.end())
        return;
    // The count is read before the release: 2 becomes 1 and the entry stays, while 1 was the last
    // reference and the entry goes.
    const int before = it->second->RefCount();
    it->second->Release();
    if (before == 1)
        assetRefs.erase(it);
}

void AssetLoader::LoadSceneAsync(const std::string& path, Platform::LoadSceneMode loadMode,
                                 SceneProgressCallback callback, std::any param) {
    auto op = Platform::SceneManager::LoadSceneAsync(Adjusted(path), loadMode);
    // No operation means there is nothing to wait for, so the caller is told at once that it
    // finished.
    if (!op) {
        if (callback)
            callback(true, 1, param);
        return;
    }
    MainThreadInvoker::Instance()->Invoke(
        std::function<void()>([op, callback, param] { ReportEachFrame(op, callback, param); }));
}

void AssetLoader::UnloadSceneAsync(const std::string& path, SceneProgressCallback callback, std::any param) {
    auto op = Platform::SceneManager::UnloadSceneAsync(Adjusted(path));
    if (!op) {
        if (callback)
            callback(true, 1, param);
        return;
    }
    // Unlike loading, the first report is made inside this call, so the callback may run before it
    // returns.
    ReportEachFrame(op, std::move(callback), std::move(param));
}

} // namespace ElvoraEngine
