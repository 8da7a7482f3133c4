/*
 * Starts a scene load and turns its progress calls into one awaitable operation. Create binds a
 * single callback to the new operation and hands it over either inside a listener or straight to
 * the facade, so one call starts one load. OnSceneLoadCallback then receives what the load
 * reports.
 */
#include "framework/asset/operation/SceneAsyncAwaitOperation.h"

#include "framework/asset/listener/SceneLoadListener.h"
#include "framework/asset/manager/AssetManager.h"
#include "framework/asset/manager/WatchedLoad.h"

namespace Vorex::Framework::Asset {

std::shared_ptr<SceneAsyncAwaitOperation>
SceneAsyncAwaitOperation::Create(const std::string& path, Platform::LoadSceneMode loadMode,
                                 const SceneListenerFactory& getListener,
                                 std::function<void(float)> onLoadProgressCallback) {
    std::shared_ptr<SceneAsyncAwaitOperation> operation(new SceneAsyncAwaitOperation());
    operation->_onLoadProgressCallback = std::move(onLoadProgressCallback);
    // The captured shared_ptr keeps the operation alive while the load holds this callback, even
    // when the caller drops its own.
    SceneCallback own = [operation](bool isDone, float progress, const std::any&) {
        operation->OnSceneLoadCallback(isDone, progress);
    };
    if (getListener) {
        if (auto listener = getListener(path, own)) {
            // The listener watches this load: the facade must not hook it a second time.
            detail::LoadSceneWatched(path, loadMode, listener->AsCallback());
            return operation;
        }
    }
    // Reached without a factory or when the factory gave no listener.
    AssetManager::LoadSceneAsync(path, loadMode, std::move(own), std::any());
    return operation;
}

void SceneAsyncAwaitOperation::OnSceneLoadCallback(bool isDone, float progress) {
    // Stored before the callback runs, so a callback that reads Progress() sees the same value.
    _progress = progress;
    if (_onLoadProgressCallback)
        _onLoadProgressCallback(progress);
    if (isDone)
        InvokeComplete();
}

} // namespace Vorex::Framework::Asset
