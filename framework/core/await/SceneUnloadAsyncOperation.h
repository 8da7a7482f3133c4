// framework/core/await/SceneUnloadAsyncOperation.h
//
// SceneUnloadAsyncOperation — the asynchronous unload of one scene (made by SceneExtensions::Unload). It is done
// when the engine reports that scene unloaded, or when the engine ends the request without unloading it (the
// last loaded scene is never unloaded), and then raises `completed` once with itself.
// A routine waits for it with `co_yield operation;` (it is a custom yield instruction).
//
// Threads: main thread only, except AddCompleted/RemoveCompleted, which may be called from any thread.
#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/async/Routine.h"
#include "platform/engine/Scene.h"

namespace Vorex::Core {

class SceneUnloadAsyncOperation : public Platform::CustomYieldInstruction,
                                  public std::enable_shared_from_this<SceneUnloadAsyncOperation> {
public:
    using CompletedHandler = std::function<void(SceneUnloadAsyncOperation&)>;

    // Starts unloading `scene`. A scene that is not loaded (or that the engine refuses to unload) gives an
    // operation that is done at once.
    static std::shared_ptr<SceneUnloadAsyncOperation> Start(Platform::Scene& scene);

    SceneUnloadAsyncOperation(const SceneUnloadAsyncOperation&) = delete;
    SceneUnloadAsyncOperation& operator=(const SceneUnloadAsyncOperation&) = delete;

    bool IsDone() const { return isDone; }
    Platform::Scene& GetScene() const { return *m_Scene; }

    // Adds a handler for `completed`; returns its id (0 for an empty handler). Added once done, it runs at once,
    // so no one waits for a completion that already happened.
    int AddCompleted(CompletedHandler handler);
    bool RemoveCompleted(int id);

    bool KeepWaiting() override { return !isDone; }

private:
    explicit SceneUnloadAsyncOperation(Platform::Scene& scene) : m_Scene(&scene) {}
    void Begin();
    void Finish();

    Platform::Scene* m_Scene;
    std::atomic<bool> isDone{false};
    int m_unloadedSubscription = 0;
    std::mutex m_completedMutex;
    std::vector<std::pair<int, CompletedHandler>> completed; // under m_completedMutex
    int m_nextHandlerId = 1;                                 // under m_completedMutex
};

} // namespace Vorex::Core
