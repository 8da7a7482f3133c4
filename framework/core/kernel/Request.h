// framework/core/kernel/Request.h
//
// Request — base of an ordered set of tagged tasks that an executing queue runs. A request is done when all
// its tasks are done (one without tasks is done at once) and may be cancelled at any time; cancelling only sets
// the flag, which the queues read. A repeated tag is reported ("Same Tag already exist: <tag>") and the task is
// added anyway; the tag then finds the newer task.
// Threads: main thread (the queues' thread); IsDone and IsCancel may be read while tasks finish elsewhere.
#pragma once
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/core/kernel/Task.h"

namespace Vorex::Core {

class Request {
public:
    static constexpr const char* kSameTagMessage = "Same Tag already exist: ";

    using TaskList = std::vector<std::shared_ptr<Task>>;

    virtual ~Request();
    Request(const Request&) = delete;
    Request& operator=(const Request&) = delete;

    // ExcutedCount() >= TaskCount().
    virtual bool IsDone() const;
    // Appends `task` and makes this request its owner. A null task raises std::invalid_argument.
    virtual void AddTask(std::shared_ptr<Task> task);
    virtual std::shared_ptr<Task> GetTaskByTag(const std::string& tag) const;
    virtual void Cancle() { m_isCancel.store(true, std::memory_order_release); }
    bool IsCancel() const { return m_isCancel.load(std::memory_order_acquire); }
    virtual int TaskCount() const { return static_cast<int>(_tasks.size()); }
    virtual int ExcutedCount() const;
    // The tasks in the order added.
    virtual const TaskList& GetEnumerator() const { return _tasks; }
    TaskList::const_iterator begin() const { return _tasks.begin(); }
    TaskList::const_iterator end() const { return _tasks.end(); }
    // Calls onAllExcuted with this request when it is set.
    virtual void CallAllExcuted();
    // Removes every task and tag.
    virtual void Clear();

    std::function<void(Request&)> onAllExcuted;

protected:
    Request() = default;

private:
    TaskList _tasks;
    std::unordered_map<std::string, std::size_t> _tagIndexTable; // tag -> position in _tasks
    std::atomic<bool> m_isCancel{false};
};

} // namespace Vorex::Core
