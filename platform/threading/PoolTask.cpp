/*
 * Runs an item once, on a pool worker or on the first thread that waits for it. StartNew shares
 * one state between the queued closure and the returned handle, so either may outlive the other.
 * Completion and any exception are published under the state's mutex.
 */
#include "platform/threading/PoolTask.h"

#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <utility>

#include "platform/threading/ThreadPool.h"

namespace Platform {

namespace detail {

struct PoolTaskState {
    std::function<void()> item;
    CancellationToken token;
    std::atomic<bool> claimed{false}; // whoever sets it runs the item: a pool worker or a waiting thread
    std::mutex mutex;
    std::condition_variable done;
    bool completed = false;   // under mutex
    std::exception_ptr error; // under mutex

    void RunIfUnclaimed() {
        if (claimed.exchange(true, std::memory_order_acq_rel))
            return;
        std::exception_ptr thrown;
        if (!token.IsCancellationRequested()) {
            try {
                item();
            } catch (...) {
                thrown = std::current_exception();
            }
        }
        // Frees the item's captures before completion is published, so a released waiter never
        // finds them still held by the item.
        item = nullptr;
        {
            std::lock_guard lock(mutex);
            completed = true;
            error = thrown;
        }
        done.notify_all();
    }

    void Wait() {
        // Returns at once if another thread has claimed the item; the wait below then covers a run
        // still in progress.
        RunIfUnclaimed();
        std::unique_lock lock(mutex);
        done.wait(lock, [this] { return completed; });
    }
};

} // namespace detail

bool PoolTask::IsCompleted() const {
    if (!m_state)
        return true;
    std::lock_guard lock(m_state->mutex);
    return m_state->completed;
}

// An exception from the item stays stored here; WaitAll is what rethrows it.
void PoolTask::Wait() const {
    if (m_state)
        m_state->Wait();
}

void PoolTask::WaitAll(std::span<const PoolTask> tasks) {
    for (const PoolTask& task : tasks)
        task.Wait();
    // Errors are looked at only after every task has finished: if the second and third of three
    // threw, all three complete and the second's exception is rethrown.
    for (const PoolTask& task : tasks) {
        if (!task.m_state)
            continue;
        std::exception_ptr error;
        {
            std::lock_guard lock(task.m_state->mutex);
            error = task.m_state->error;
        }
        if (error)
            std::rethrow_exception(error);
    }
}

PoolTask PoolTaskFactory::StartNew(std::function<void()> item, CancellationToken token) {
    auto state = std::make_shared<detail::PoolTaskState>();
    state->item = std::move(item);
    state->token = std::move(token);
    // The pool's worker and a waiting thread race for the item through `claimed`; the loser does nothing.
    ThreadPool::QueueUserWorkItem([state] { state->RunIfUnclaimed(); });
    return PoolTask(std::move(state));
}

} // namespace Platform
