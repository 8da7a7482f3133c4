// framework/http/manager/TaskListPool.h
//
// TaskListPool — one process-wide pool of task lists for combined downloads, so that their storage is reused.
// Threads: every operation from any thread (one lock).
#pragma once
#include <cstddef>
#include <vector>

#include "framework/http/manager/BaseSingleTask.h"

namespace Vorex::Framework::Http::HttpDownloader {

using TaskList = std::vector<TaskPtr>;

class TaskListPool {
public:
    // A pooled list (empty, with its old capacity) or a new one.
    static TaskList Get();
    // Empties `list` and pools it.
    static void Return(TaskList list);
    static void Clear();
    static std::size_t Count();
};

} // namespace Vorex::Framework::Http::HttpDownloader
