// framework/http/manager/DownloadGrouping.h
//
// DownloadGrouping — the rules that decide which queued tasks share one native download and how many threads a
// download gets. Small ranges of one URL path go together (up to 512 ranges, until the total reaches 8 MiB);
// a range of 8 MiB or more goes alone with several threads.
//
// Threads: pure functions over the lists given; the manager calls them under its queue lock.
#pragma once
#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "framework/http/manager/BaseSingleTask.h"

namespace Vorex::Framework::Http::HttpDownloader {

class DownloadGrouping {
public:
    static constexpr std::int64_t kOneMiB = 1'048'576;
    // A range of this size goes alone, and a group stops growing once its total reaches it.
    static constexpr std::int64_t kEightMiB = 8'388'608;
    static constexpr std::size_t kMaxGroupTasks = 512;

    // max(12, 2 x processor count), fixed on first use.
    static std::int32_t MaxThreadCount();

    // Threads of one download of `size` bytes (size / 8 MiB in single precision).
    // Urgent: 1 up to 1 MiB, 2 up to 8 MiB, else the quotient rounded up, at most MaxThreadCount, at least 2.
    // Normal: the quotient rounded down, at most MaxThreadCount, at least 1, then at most `limit`.
    static std::int32_t ThreadCountFor(std::int64_t size, bool urgent, std::int32_t limit);

    struct Plan {
        std::vector<std::list<TaskPtr>::iterator> picks; // in queue order
        std::int64_t total = 0;
        std::string path;
    };
    // The next group of `queue`: tasks of the head's path, urgency `urgent`, not held by an aborting download.
    // A task of 8 MiB or more found on the way is taken alone instead.
    static Plan PlanGroup(std::list<TaskPtr>& queue, bool urgent);
    // Threads of the next group of `queue` (0 when none would form).
    static std::int32_t ThreadsForNextGroup(std::list<TaskPtr>& queue, bool urgent, std::int32_t limit);
    // Threads that every group of the urgent queue would need together.
    static std::int32_t ThreadsForWholeUrgentQueue(const std::list<TaskPtr>& queue);
    // How many downloads the held-back tasks would form.
    static std::int32_t CountGroups(const std::vector<TaskPtr>& tasks);
};

} // namespace Vorex::Framework::Http::HttpDownloader
