/*
 * Runs suspended coroutines on the main thread from one player-loop system in the Update phase.
 * Other threads post frames and actions into a mutex-guarded queue; Run drains that queue first,
 * then checks the task waits, then steps the routines. The scheduler is created lazily on the main
 * thread and owned by the closure registered with the loop, while a registry lets the functions
 * here find it or its queue. Apart from the queue, its state has no lock and belongs to the main
 * thread. When the scheduler goes, the frames it still holds are destroyed, not resumed.
 */
#include "platform/async/detail/AsyncScheduler.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <stdexcept>
#include <utility>

#include "platform/async/Routine.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Engine.h"
#include "platform/engine/MainThread.h"
#include "platform/engine/PlayerLoop.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/log/Log.h"

namespace Platform::detail {
namespace {

constexpr const char* kSystemName = "AsyncResume";
constexpr const char* kNoEngineError = "Routines and tasks need a running engine on the main thread";
constexpr const char* kUnknownActionError = "Unknown exception in a main-thread hand-off";
constexpr const char* kUnknownRoutineError = "Unknown exception in a routine";

// Which scheduler belongs to which engine. `engine` and `scheduler` are main-thread only; `queue` is read by any
// thread under `mutex`.
struct Registry {
    std::mutex mutex;
    Engine* engine = nullptr;
    std::weak_ptr<AsyncScheduler> scheduler;
    std::shared_ptr<MainThreadQueue> queue;
    const Engine* queueEngine = nullptr; // the engine `queue` belongs to; under `mutex`
    std::atomic<int> tearingDown{0};
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

// An exception_ptr can only be inspected by rethrowing it, and rethrowing a null one is undefined,
// so `error` must be non-null.
void LogRoutineError(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        Log::Exception(e);
    } catch (...) {
        Log::Exception(kUnknownRoutineError);
    }
}

bool OwnerCanRun(const RoutineEntry& entry) {
    auto owner = entry.owner.lock();
    if (!IsAlive(owner))
        return false;
    auto sceneObject = owner->GetSceneObject();
    return IsAlive(sceneObject) && sceneObject->ActiveInHierarchy();
}

} // namespace

// ---- MainThreadQueue ----

bool MainThreadQueue::Post(Item item) {
    // The closed check and the push share one lock, so an item is either stored before Close
    // collects the list or refused. After a refusal the caller still owns the frame.
    std::lock_guard lock(m_mutex);
    if (m_closed)
        return false;
    m_items.push_back(std::move(item));
    return true;
}

bool MainThreadQueue::IsClosed() const {
    std::lock_guard lock(m_mutex);
    return m_closed;
}

std::vector<MainThreadQueue::Item> MainThreadQueue::TakeAll() {
    std::lock_guard lock(m_mutex);
    // Empties the list in one step, so items run without the lock held and anything they post
    // waits for the next Run.
    return std::exchange(m_items, {});
}

void MainThreadQueue::Close() {
    std::vector<Item> items;
    {
        std::lock_guard lock(m_mutex);
        m_closed = true;
        items.swap(m_items);
    }
    // Destroying a frame runs the destructors of its locals, which may use this queue again, so
    // the lock is released first.
    for (auto& item : items)
        if (item.handle)
            item.handle.destroy();
}

std::shared_ptr<MainThreadQueue> CurrentMainThreadQueue() {
    auto& registry = TheRegistry();
    const Engine* engine = Engine::Current();
    std::lock_guard lock(registry.mutex);
    // With no engine, the last queue (closed once its engine went) tells callers their engine is gone. Another
    // engine whose scheduler does not exist yet has no queue.
    if (engine && engine != registry.queueEngine)
        return nullptr;
    return registry.queue;
}

void ResumeOnMainThread(std::coroutine_handle<> handle) {
    auto queue = CurrentMainThreadQueue();
    if (!queue) {
        // Without a queue there is nowhere to hand the frame to, so it continues on the calling
        // thread.
        handle.resume();
        return;
    }
    // Hand-off to the main thread: the frame waits in the engine's queue until the next Update phase.
    if (!queue->Post({handle, {}}))
        handle.destroy();
}

void RunOnMainThread(std::function<void()> action) {
    if (IsMainThread()) {
        action();
        return;
    }
    auto queue = CurrentMainThreadQueue();
    if (!queue) {
        action();
        return;
    }
    // Once the queue is closed the action is dropped without running.
    queue->Post({{}, std::move(action)});
}

// ---- RoutineEntry ----

void RoutineEntry::DestroyFrames() {
    // Frames go innermost first, so a child ends before the parent that yielded it. Each handle is
    // popped before it is destroyed, so code run by its destructors no longer finds it on the
    // stack.
    while (!stack.empty()) {
        auto frame = stack.back();
        stack.pop_back();
        // A child that was yielded but not yet pushed, because the routine was stopped during that
        // same step, is owned only by this promise.
        if (frame.promise().nested)
            frame.promise().nested.destroy();
        frame.destroy();
    }
}

// ---- AsyncScheduler ----

AsyncScheduler::AsyncScheduler() = default;

AsyncScheduler::~AsyncScheduler() {
    auto& registry = TheRegistry();
    // While this is non-zero TryCurrent returns null, so destructors of frame locals cannot create
    // a new scheduler in the middle of teardown.
    registry.tearingDown.fetch_add(1);
    // Frames handed over by other threads are destroyed by Close; a late poster finds the queue closed and
    // destroys its own frame.
    m_queue->Close();
    auto waits = std::move(m_waits);
    auto routines = std::move(m_routines);
    for (auto& wait : waits)
        wait.handle.destroy();
    for (auto& entry : routines) {
        entry->stopped = true;
        entry->DestroyFrames();
    }
    registry.tearingDown.fetch_sub(1);
}

AsyncScheduler* AsyncScheduler::TryCurrent() {
    if (!IsMainThread())
        return nullptr;
    auto& registry = TheRegistry();
    if (registry.tearingDown.load() != 0)
        return nullptr;
    Engine* engine = Engine::Current();
    if (!engine)
        return nullptr;
    // The address alone is not enough, since a new engine may reuse it; the weak pointer must also
    // still lock.
    if (registry.engine == engine)
        if (auto existing = registry.scheduler.lock())
            return existing.get();
    // First use with this engine, or the engine at this address is a new one (the old one cleared its loop
    // systems and so dropped its scheduler). The closure below is the scheduler's owner.
    auto scheduler = std::make_shared<AsyncScheduler>();
    PlayerLoop::InsertSystem(PlayerLoopPhase::Update, kSystemName, [scheduler] { scheduler->Run(); });
    registry.engine = engine;
    registry.scheduler = scheduler;
    {
        std::lock_guard lock(registry.mutex);
        registry.queue = scheduler->m_queue;
        registry.queueEngine = engine;
    }
    return scheduler.get();
}

AsyncScheduler& AsyncScheduler::Current() {
    AsyncScheduler* scheduler = TryCurrent();
    if (!scheduler)
        throw std::logic_error(kNoEngineError);
    return *scheduler;
}

// Run handles only entries whose stamp is below the current frame. A wait added within frame 10
// gets stamp 10 and is first checked in frame 11; one added outside a frame while the counter
// reads 10 gets 9, so a Run at count 10 already takes it.
std::int64_t AsyncScheduler::WaitStamp() {
    Engine* engine = Engine::Current();
    std::int64_t frame = Time::FrameCount();
    return engine && engine->InFrame() ? frame : frame - 1;
}

// The scheduler holds the frame from here until Run resumes it. An empty `due` counts as ready at
// the first check.
void AsyncScheduler::AddWait(std::coroutine_handle<> handle, std::function<bool()> due) {
    m_waits.push_back(TaskWait{handle, std::move(due), WaitStamp()});
}

int AsyncScheduler::AddRoutine(std::shared_ptr<RoutineEntry> entry) {
    static int nextId = 1;
    entry->id = nextId++;
    int id = entry->id;
    // Listed before its first step, so the routine can already be found and stopped by code it
    // runs. That step happens inside this call, so the returned id may belong to a routine that
    // has already ended.
    m_routines.push_back(entry);
    Advance(*entry);
    if (!m_running)
        Prune();
    return id;
}

void AsyncScheduler::StopRoutine(int id) {
    for (auto& entry : m_routines) {
        if (entry->id != id || entry->stopped)
            continue;
        entry->stopped = true;
        if (!entry->running) // a running frame is destroyed when it yields (Advance)
            entry->DestroyFrames();
    }
    if (!m_running)
        Prune();
}

// `owner` is only compared as an address, never dereferenced.
void AsyncScheduler::StopAllRoutines(const Behaviour* owner) {
    for (auto& entry : m_routines) {
        if (entry->ownerKey != owner || entry->stopped)
            continue;
        entry->stopped = true;
        if (!entry->running)
            entry->DestroyFrames();
    }
    if (!m_running)
        Prune();
}

bool AsyncScheduler::IsRoutineRunning(int id) const {
    // Stopped entries can stay in the list until the next Prune, so being listed does not mean
    // running.
    return std::any_of(m_routines.begin(), m_routines.end(),
                       [id](const auto& entry) { return entry->id == id && !entry->stopped; });
}

bool AsyncScheduler::HasRunningRoutines(const Behaviour* owner) const {
    return std::any_of(m_routines.begin(), m_routines.end(),
                       [owner](const auto& entry) { return entry->ownerKey == owner && !entry->stopped; });
}

void AsyncScheduler::Prune() {
    std::erase_if(m_routines, [](const auto& entry) { return entry->stopped; });
}

// Steps a routine until it waits, ends or is stopped. A yielded child is pushed and started at
// once, and when it ends its parent resumes in the same call, so nesting alone costs no frame.
void AsyncScheduler::Advance(RoutineEntry& entry) {
    entry.running = true;
    while (!entry.stack.empty() && !entry.stopped) {
        Routine::Handle top = entry.stack.back();
        top.promise().due = nullptr;
        top.resume();
        if (entry.stopped)
            break;
        auto& promise = top.promise();
        if (top.done()) {
            // The promise lives inside the frame, so the error is copied out before the frame is
            // destroyed.
            std::exception_ptr error = promise.error;
            entry.stack.pop_back();
            top.destroy();
            if (entry.stack.empty()) {
                if (error)
                    LogRoutineError(error);
                break;
            }
            entry.stack.back().promise().nestedError = error; // rethrown at the parent's co_yield
            continue;
        }
        if (promise.nested) {
            entry.stack.push_back(std::exchange(promise.nested, {}));
            continue;
        }
        entry.stamp = WaitStamp();
        break;
    }
    entry.running = false;
    if (entry.stopped || entry.stack.empty()) {
        // Marks a normal end the same way as a stop, so the queries and Prune need only one flag.
        entry.stopped = true;
        entry.DestroyFrames();
    }
}

void AsyncScheduler::Run() {
    // A routine may remove this system (and so drop the scheduler) while it runs: keep it until the end.
    auto self = shared_from_this();
    // While set, other methods leave stopped entries in place, so the indices of the routine loop
    // below stay valid.
    m_running = true;

    for (auto& item : m_queue->TakeAll()) {
        if (!item.action) {
            item.handle.resume();
            continue;
        }
        try {
            item.action();
        } catch (const std::exception& e) {
            Log::Exception(e);
        } catch (...) {
            Log::Exception(kUnknownActionError);
        }
    }

    const std::int64_t frame = Time::FrameCount();
    // Ready handles are collected first and resumed after the sweep, because a resumed frame may
    // call AddWait and change m_waits.
    std::vector<std::coroutine_handle<>> due;
    std::erase_if(m_waits, [&](TaskWait& wait) {
        if (wait.stamp >= frame)
            return false;
        bool ready = true;
        if (wait.due) {
            try {
                ready = wait.due();
            } catch (...) {
                ready = true; // the awaiter's resume reports what failed
            }
        }
        if (ready)
            due.push_back(wait.handle);
        return ready;
    });
    for (auto handle : due)
        handle.resume();

    const std::size_t count = m_routines.size(); // routines started meanwhile wait for the next frame
    for (std::size_t i = 0; i < count && i < m_routines.size(); ++i) {
        // The copy keeps the entry alive and reachable even if a routine started during this step
        // makes the vector reallocate.
        std::shared_ptr<RoutineEntry> entry = m_routines[i];
        if (entry->stopped)
            continue;
        // A routine whose owner is gone or inactive is ended for good, not paused, even if its
        // wait is not yet due.
        if (!OwnerCanRun(*entry)) {
            entry->stopped = true;
            entry->DestroyFrames();
            continue;
        }
        if (entry->stamp >= frame || entry->stack.empty())
            continue;
        auto& promise = entry->stack.back().promise();
        if (promise.due) {
            bool ready;
            try {
                ready = promise.due();
            } catch (...) {
                promise.nestedError = std::current_exception(); // thrown at the routine's co_yield
                ready = true;
            }
            if (!ready)
                continue;
        }
        Advance(*entry);
    }

    m_running = false;
    Prune();
}

} // namespace Platform::detail
