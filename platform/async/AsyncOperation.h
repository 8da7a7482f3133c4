// platform/async/AsyncOperation.h
//
// AsyncOperation — progress and completion of work that finishes over several frames (scene loads, bundle
// loads, web requests). The producer calls SetProgress and, once, Complete; consumers poll IsDone/Progress, add a
// completion callback, yield the operation in a routine or co_await it in a task.
// Threads: IsDone, Progress and the setters may be used from any thread. Completion callbacks always run on the
// main thread: at once when Complete() is called there, otherwise handed to the main thread and run in the next
// Update phase. A callback added to a finished operation runs at once (on the main thread).
#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace Platform {

class AsyncOperation : public std::enable_shared_from_this<AsyncOperation> {
public:
    using CompletedCallback = std::function<void(AsyncOperation&)>;

    // Made on the main thread, it hooks the engine's main-thread hand-off up, so that a Complete() from another
    // thread has somewhere to send the callbacks.
    AsyncOperation();
    AsyncOperation(const AsyncOperation&) = delete;
    AsyncOperation& operator=(const AsyncOperation&) = delete;
    virtual ~AsyncOperation() = default;

    bool IsDone() const { return m_done.load(std::memory_order_acquire); }
    // 0..1; 1 once done.
    float Progress() const { return m_progress.load(std::memory_order_acquire); }
    // Clamped to 0..1. Ignored once done.
    void SetProgress(float progress);

    int Priority() const { return m_priority.load(std::memory_order_relaxed); }
    void SetPriority(int priority) { m_priority.store(priority, std::memory_order_relaxed); }
    // Whether a scene load may finish (the engine holds it at 0.9 while false). Default true.
    bool AllowSceneActivation() const { return m_allowSceneActivation.load(std::memory_order_acquire); }
    void SetAllowSceneActivation(bool allow) { m_allowSceneActivation.store(allow, std::memory_order_release); }

    // Marks the operation done (progress 1) and runs the completion callbacks in the order they were added. A
    // second call does nothing. A throwing callback is logged at exception level; the others still run.
    void Complete();

    // Adds a completion callback; returns an id for RemoveOnCompleted (0 for an empty callback). On a finished
    // operation the callback runs now (main thread) or in the next Update phase (elsewhere).
    int OnCompleted(CompletedCallback callback);
    bool RemoveOnCompleted(int id);

private:
    void RunCallbacks(std::vector<std::pair<int, CompletedCallback>> callbacks);
    void RunOnMainThread(std::vector<std::pair<int, CompletedCallback>> callbacks);

    std::atomic<bool> m_done{false};
    std::atomic<float> m_progress{0.0f};
    std::atomic<int> m_priority{0};
    std::atomic<bool> m_allowSceneActivation{true};
    std::mutex m_mutex;
    std::vector<std::pair<int, CompletedCallback>> m_callbacks; // under m_mutex, until done
    int m_nextId = 1;                                           // under m_mutex
};

} // namespace Platform
