/*
 * Keeps tasks in a vector with a tag-to-index table beside it. Completion is counted on demand
 * from the tasks' own flags, so there is no counter to keep in step. AddTask sets each task's raw
 * back pointer, and the destructor and Clear null it again, because a task held elsewhere can
 * outlive its request.
 */
#include "framework/core/kernel/Request.h"

#include <algorithm>
#include <stdexcept>

#include "platform/log/Log.h"

namespace Vorex::Core {

Request::~Request() {
    // Releases just the tasks that still point here; one added to another request since then keeps
    // its newer owner.
    for (auto& task : _tasks)
        if (task && task->GetRequest() == this)
            task->SetRequest(nullptr);
}

bool Request::IsDone() const {
    return ExcutedCount() >= TaskCount();
}

void Request::AddTask(std::shared_ptr<Task> task) {
    if (!task)
        throw std::invalid_argument("task");
    if (_tagIndexTable.contains(task->Tag()))
        Platform::Log::Error(kSameTagMessage + task->Tag());
    task->SetRequest(this);
    _tasks.push_back(task);
    _tagIndexTable[task->Tag()] = _tasks.size() - 1;
}

std::shared_ptr<Task> Request::GetTaskByTag(const std::string& tag) const {
    auto it = _tagIndexTable.find(tag);
    return it == _tagIndexTable.end() ? nullptr : _tasks[it->second];
}

int Request::ExcutedCount() const {
    return static_cast<int>(std::count_if(_tasks.begin(), _tasks.end(), [](const auto& t) { return t->IsDone(); }));
}

void Request::CallAllExcuted() {
    if (onAllExcuted)
        onAllExcuted(*this);
}

void Request::Clear() {
    for (auto& task : _tasks)
        if (task->GetRequest() == this)
            task->SetRequest(nullptr);
    _tasks.clear();
    _tagIndexTable.clear();
}

} // namespace Vorex::Core
