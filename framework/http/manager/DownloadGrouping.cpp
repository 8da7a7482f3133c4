/*
 * Decides which queued tasks share a download and how many threads a download of a given size
 * gets. Small tasks of one path are gathered until the group reaches 8 MiB or the task limit,
 * while a task of at least 8 MiB stands alone. Planning only reads the queue; removing the picked
 * tasks is left to the caller.
 */
#include "framework/http/manager/DownloadGrouping.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace Vorex::Framework::Http::HttpDownloader {

std::int32_t DownloadGrouping::MaxThreadCount() {
    // Computed once per process. Eight hardware threads give 16 and four give 12; the standard
    // allows hardware_concurrency to return 0, which also ends at 12.
    static const std::int32_t value =
        std::max<std::int32_t>(12, 2 * static_cast<std::int32_t>(std::thread::hardware_concurrency()));
    return value;
}

std::int32_t DownloadGrouping::ThreadCountFor(std::int64_t size, bool urgent, std::int32_t limit) {
    // Single precision on purpose: the size becomes a float before the division, so above 16 MiB it is rounded
    // first and a size just short of a multiple of 8 MiB already counts as that multiple (a normal download of
    // 24 MiB - 1 byte gets 3 threads, not 2). How many connections a download opens to the servers is part of its
    // behaviour, so the counts follow that rounding exactly rather than exact arithmetic.
    const float quotient = static_cast<float>(size) * 0x1p-23f;
    const std::int32_t maxThreads = MaxThreadCount();
    if (urgent) {
        if (size <= kOneMiB)
            return 1;
        if (size <= kEightMiB)
            return 2;
        // Urgent sizes round up: 17 MiB is 2.125 units of 8 MiB and gets 3 threads. The limit
        // argument is not used in this branch.
        auto n = static_cast<std::int64_t>(std::ceil(quotient));
        n = std::min<std::int64_t>(n, maxThreads);
        return static_cast<std::int32_t>(n < 3 ? 2 : n);
    }
    // Normal sizes round down: 20 MiB is 2.5 units and gets 2 threads, and anything below 16 MiB
    // gets 1 unless float rounding lifts it.
    auto n = static_cast<std::int64_t>(std::floor(quotient));
    n = std::min<std::int64_t>(n, maxThreads);
    if (n < 2)
        n = 1;
    // A limit of 0 gives 0, so callers must be ready for a count that is not positive.
    return static_cast<std::int32_t>(std::min<std::int64_t>(limit, n));
}

DownloadGrouping::Plan DownloadGrouping::PlanGroup(std::list<TaskPtr>& queue, bool urgent) {
    Plan plan;
    if (queue.empty())
        return plan;
    const std::string headPath = queue.front()->GetRelativeUrlPath();
    plan.path = headPath;
    for (auto it = queue.begin(); it != queue.end(); ++it) {
        auto& task = **it;
        if (task.IsUrgent.load() != urgent || task.IsHeldByAbortingOwner())
            continue;
        const std::int64_t size = task.TargetSize();
        if (size >= kEightMiB) {
            // Replaces whatever was gathered so far: after a pick of 2 MiB, a task of 10 MiB
            // becomes the whole plan and the small one stays queued. The picks are list iterators,
            // which stay valid until their own element is erased.
            plan.picks.assign(1, it);
            plan.total = size;
            plan.path = task.GetRelativeUrlPath();
            return plan;
        }
        // The total is tested before adding, so a group may pass 8 MiB: of four tasks of 3 MiB,
        // three are taken with 9 MiB and the fourth ends the loop.
        if (plan.total >= kEightMiB || plan.picks.size() >= kMaxGroupTasks || task.GetRelativeUrlPath() != headPath)
            break;
        plan.picks.push_back(it);
        plan.total += size;
    }
    return plan;
}

std::int32_t DownloadGrouping::ThreadsForNextGroup(std::list<TaskPtr>& queue, bool urgent, std::int32_t limit) {
    const Plan plan = PlanGroup(queue, urgent);
    // An empty plan gives 0 threads here, whereas ThreadCountFor would return at least 1 for an
    // urgent size of 0.
    return plan.total < 1 ? 0 : ThreadCountFor(plan.total, urgent, limit);
}

std::int32_t DownloadGrouping::ThreadsForWholeUrgentQueue(const std::list<TaskPtr>& queue) {
    if (queue.empty())
        return 0;
    std::int32_t threads = 0;
    std::string path = queue.front()->GetRelativeUrlPath();
    std::int64_t total = 0;
    std::size_t count = 0;
    for (const auto& task : queue) {
        const std::int64_t size = task->TargetSize();
        if (size >= kEightMiB) {
            // A large task adds its own threads and leaves the open group as it is. For one path
            // with 3, 20 and 4 MiB, the 20 MiB add 3 threads and the remaining 7 MiB add 2, which
            // makes 5.
            threads += ThreadCountFor(size, true, 0);
            continue;
        }
        std::string taskPath = task->GetRelativeUrlPath();
        if (count < kMaxGroupTasks && total < kEightMiB && taskPath == path) {
            total += size;
            ++count;
            continue;
        }
        threads += ThreadCountFor(total, true, 0);
        total = size;
        count = 1;
        path = std::move(taskPath);
    }
    if (total > 0)
        threads += ThreadCountFor(total, true, 0);
    return threads;
}

std::int32_t DownloadGrouping::CountGroups(const std::vector<TaskPtr>& tasks) {
    if (tasks.empty())
        return 0;
    const std::string path = tasks.front()->GetRelativeUrlPath();
    std::int32_t groups = 0;
    std::int64_t total = 0;
    std::size_t count = 0;
    for (const auto& task : tasks) {
        const std::int64_t size = task->TargetSize();
        if (size >= kEightMiB) {
            ++groups;
            continue;
        }
        if (count >= kMaxGroupTasks || total >= kEightMiB || task->GetRelativeUrlPath() != path) {
            ++groups;
            total = size;
            count = 1;
        } else {
            total += size;
            ++count;
        }
    }
    // The last group is still open when the loop ends. Four tasks of 3 MiB on one path count one
    // group in the loop, at the fourth task, and one more here.
    return groups + (total > 0 ? 1 : 0);
}

} // namespace Vorex::Framework::Http::HttpDownloader
