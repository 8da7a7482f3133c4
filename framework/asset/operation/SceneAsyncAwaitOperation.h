// framework/asset/operation/SceneAsyncAwaitOperation.h
//
// SceneAsyncAwaitOperation — a scene load to await. Create starts it at once through the facade, first asking the
// listener factory for a listener so that the load hooks see the load; each progress call stores Progress and
// reaches the progress callback, and the final call completes the operation.
// Threads: main thread only.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "framework/asset/AssetFwd.h"
#include "framework/asset/operation/AsyncAwaitOperation.h"

namespace Vorex::Framework::Asset {

class SceneAsyncAwaitOperation : public AsyncAwaitOperation {
public:
    static std::shared_ptr<SceneAsyncAwaitOperation> Create(const std::string& path, Platform::LoadSceneMode loadMode,
                                                            const SceneListenerFactory& getListener,
                                                            std::function<void(float)> onLoadProgressCallback);

    float Progress() const { return _progress; }
    void SetProgress(float progress) { _progress = progress; }

private:
    SceneAsyncAwaitOperation() = default;
    void OnSceneLoadCallback(bool isDone, float progress);

    float _progress = 0;
    std::function<void(float)> _onLoadProgressCallback;
};

} // namespace Vorex::Framework::Asset
