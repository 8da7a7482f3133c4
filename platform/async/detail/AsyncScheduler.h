// platform/async/detail/AsyncScheduler.h
//
// Machinery behind routines and tasks; not for use outside platform/async.
//
// One AsyncScheduler exists per engine. It is created on first use on the main thread and inserts one system at
// the back of the Update phase ("AsyncResume"), after behaviour Update, which each frame
//   1. runs what other threads handed to the main thread (MainThreadQueue),
//   2. resumes the task waits that are due,
//   3. advances the routines that are due.
// The system's closure holds the only strong reference to the scheduler, so when the engine clears its loop
// systems (at its destruction) the scheduler goes with it and destroys every coroutine frame still waiting:
// nothing resumes after its engine is gone and no frame leaks.
//
// A wait made in frame N is due from frame N + 1 on (a wait made between frames: from the next frame).
#pragma once
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace Platform {
class Behaviour;
class Routine;
} // namespace Platform

namespace Platform::detail {

// Thread-safe hand-off of work to the main thread. An item either resumes `handle` or runs `action` there. Once the
// engine is gone the queue is closed: Post refuses (the poster still owns its frame and must destroy it), and
// items still queued are destroyed rather than run.
class MainThreadQueue {
public:
    struct Item {
        std::coroutine_handle<> handle; // resumed on the main thread (destroyed if the queue closes first)
        std::function<void()> action;   // or run on the main thread (dropped if the queue closes first)
    };

    bool Post(Item item);
    bool IsClosed() const;
    std::vector<Item> TakeAll();
    // Closes the queue and destroys what it still holds.
    void Close();

private:
    mutable std::mutex m_mutex;
    std::vector<Item> m_items; // under m_mutex
    bool m_closed = false;     // under m_mutex
};

// The hand-off queue of the current engine's scheduler: null when the current engine has none yet (or no engine
// ever had one); closed once its engine is gone. Any thread.
std::shared_ptr<MainThreadQueue> CurrentMainThreadQueue();

// Hands `handle` to the main thread. When the engine is gone the frame is destroyed instead; with no engine ever
// running async work it is resumed on the calling thread (there is no main thread to go to). Any thread.
void ResumeOnMainThread(std::coroutine_handle<> handle);

// Runs `action` on the main thread: now when called there, else through the hand-off queue; with no engine at all
// on the calling thread. Dropped when the engine is gone. Any thread.
void RunOnMainThread(std::function<void()> action);

struct RoutineEntry;

class AsyncScheduler : public std::enable_shared_from_this<AsyncScheduler> {
public:
    AsyncScheduler();
    ~AsyncScheduler();
    AsyncScheduler(const AsyncScheduler&) = delete;
    AsyncScheduler& operator=(const AsyncScheduler&) = delete;

    // The current engine's scheduler, created and hooked into its player loop on first use. Main thread only:
    // throws std::logic_error off the main thread or without an engine.
    static AsyncScheduler& Current();
    // As Current(), but null instead of throwing, and null while a scheduler tears down.
    static AsyncScheduler* TryCurrent();

    // Resumes `handle` in the first Update phase from the next frame on in which `due` (if any) returns true.
    void AddWait(std::coroutine_handle<> handle, std::function<bool()> due);

    // Routines (see Routine.h).
    int AddRoutine(std::shared_ptr<RoutineEntry> entry);
    void StopRoutine(int id);
    void StopAllRoutines(const Behaviour* owner);
    bool IsRoutineRunning(int id) const;
    bool HasRunningRoutines(const Behaviour* owner) const;

    // Stamp of the frame a wait begins in: due once the engine's frame count exceeds it.
    static std::int64_t WaitStamp();

    const std::shared_ptr<MainThreadQueue>& Queue() const { return m_queue; }

    // One Update-phase pass (the "AsyncResume" system).
    void Run();

private:
    struct TaskWait {
        std::coroutine_handle<> handle;
        std::function<bool()> due;
        std::int64_t stamp;
    };

    void Advance(RoutineEntry& entry);
    void Prune();

    std::shared_ptr<MainThreadQueue> m_queue = std::make_shared<MainThreadQueue>();
    std::vector<TaskWait> m_waits;
    std::vector<std::shared_ptr<RoutineEntry>> m_routines;
    bool m_running = false; // inside Run(): stopped routines are pruned at its end
};

} // namespace Platform::detail
