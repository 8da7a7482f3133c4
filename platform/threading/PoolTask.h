// platform/threading/PoolTask.h
//
// PoolTask — one work item started on the engine's thread pool through PoolTaskFactory::StartNew, with a
// cancellation token: an item whose token is cancelled before it starts does not run. PoolTask::WaitAll waits for
// a set of them and may be called on a pool thread: every item of the set that no worker has started yet runs on
// the waiting thread instead, in the order given, so a pool thread waiting on its own items never starves them.
//
//     Platform::CancellationTokenSource cancel;
//     std::vector<Platform::PoolTask> tasks;
//     for (int i = 0; i < n; ++i)
//         tasks.push_back(Platform::PoolTaskFactory::StartNew([&] { Work(); }, cancel.Token()));
//     Platform::PoolTask::WaitAll(tasks); // rethrows the first item's exception
//
// NOTE an item that waits for others of the same set (a consumer of their results) belongs after them in the
// list handed to WaitAll: the items before it have then been started by someone when it runs inline.
// Threads: StartNew and WaitAll from any thread; a task handle may be copied and waited on by several threads.
#pragma once
#include <functional>
#include <memory>
#include <span>

#include "platform/threading/CancellationToken.h"

namespace Platform {

namespace detail {
struct PoolTaskState;
}

class PoolTask {
public:
    PoolTask() = default;
    // True once the item ran to its end, threw, or was skipped for its cancelled token.
    bool IsCompleted() const;
    // Waits for this one item (running it here when no worker has started it).
    void Wait() const;
    // Waits for every item; rethrows the exception of the first item (in list order) that threw.
    static void WaitAll(std::span<const PoolTask> tasks);

private:
    friend class PoolTaskFactory;
    explicit PoolTask(std::shared_ptr<detail::PoolTaskState> state) : m_state(std::move(state)) {}
    std::shared_ptr<detail::PoolTaskState> m_state;
};

class PoolTaskFactory {
public:
    // Queues `item` on the thread pool; it runs once, on a worker or on a thread that waits for it.
    static PoolTask StartNew(std::function<void()> item, CancellationToken token = {});
};

} // namespace Platform
