// framework/asset/manager/SceneLoadOperation.h
//
// SceneLoadOperation — a scene load to poll: AssetManager::LoadSceneAsync(fullPath, mode, param) returns one,
// and the loader's scene callback fills its progress and marks it done. It carries the caller's parameter.
// Completed is read-only and nothing assigns it, so polling IsDone is the way to follow the load.
// Threads: main thread only.
#pragma once
#include <any>
#include <functional>

namespace Vorex::Framework::Asset {

class SceneLoadOperation {
public:
    explicit SceneLoadOperation(std::any param) : _param(std::move(param)) {}

    bool IsDone() const { return _isDone; }
    const std::any& Param() const { return _param; }
    void SetParam(std::any param) { _param = std::move(param); }
    const std::function<void(SceneLoadOperation&)>& Completed() const { return _completed; }
    float Progress() const { return _progress; }
    void SetProgress(float progress) { _progress = progress; }

    // The loader's scene callback: stores the progress; at the end marks the operation done and runs Completed.
    void OnSceneLoadCallback(bool isDone, float progress, const std::any& param);

private:
    bool _isDone = false;
    std::any _param;
    std::function<void(SceneLoadOperation&)> _completed;
    float _progress = 0;
};

} // namespace Vorex::Framework::Asset
