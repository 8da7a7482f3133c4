/*
 * Moves task lists in and out of one locked vector used as a stack: Get takes the list returned
 * last. A process reset empties it through Clear.
 */
#include "framework/http/manager/TaskListPool.h"

#include <mutex>
#include <utility>

#include "platform/process/ProcessReset.h"

namespace Vorex::Framework::Http::HttpDownloader {
namespace {

struct Pool {
    std::mutex lock;
    std::vector<TaskList> lists; // under lock
};

Pool& GetPool() {
    static Pool pool;
    return pool;
}

[[maybe_unused]] const bool kResetRegistered = Platform::ProcessReset::Register(
    Platform::ProcessReset::Layer::FrameworkHttp, "TaskListPool", [] { TaskListPool::Clear(); });

} // namespace

TaskList TaskListPool::Get() {
    auto& pool = GetPool();
    std::lock_guard lock(pool.lock);
    if (pool.lists.empty())
        return {};
    TaskList list = std::move(pool.lists.back());
    pool.lists.pop_back();
    return list;
}

void TaskListPool::Return(TaskList list) {
    // Clearing before the lock is taken keeps the release of the tasks outside it.
    list.clear();
    auto& pool = GetPool();
    std::lock_guard lock(pool.lock);
    pool.lists.push_back(std::move(list));
}

void TaskListPool::Clear() {
    auto& pool = GetPool();
    // Declared before the guard and so destroyed after it: the dropped lists free their memory
    // once the lock is released.
    std::vector<TaskList> dropped;
    std::lock_guard lock(pool.lock);
    dropped.swap(pool.lists);
}

std::size_t TaskListPool::Count() {
    auto& pool = GetPool();
    std::lock_guard lock(pool.lock);
    return pool.lists.size();
}

} // namespace Vorex::Framework::Http::HttpDownloader
