// Which queued tasks share one native download, and how many threads a download gets.
#include <gtest/gtest.h>

#include <list>
#include <memory>

#include "framework/http/manager/DownloadGrouping.h"
#include "framework/http/manager/SingleTask.h"

namespace {

using namespace Vorex::Framework::Http::HttpDownloader;
using G = DownloadGrouping;

constexpr std::int64_t KiB = 1024, MiB = 1024 * KiB;

TaskPtr Task(const std::string& path, std::int64_t size, bool urgent = false) {
    static int n = 0;
    return std::make_shared<SingleTask>("t" + std::to_string(++n), path, -1, std::vector<std::string>{"x"}, 0, size - 1,
                                        0, TaskCallback{}, urgent);
}

std::vector<std::size_t> GroupSizes(std::list<TaskPtr> queue) {
    std::vector<std::size_t> sizes;
    while (!queue.empty()) {
        auto plan = G::PlanGroup(queue, false);
        if (plan.picks.empty())
            break;
        sizes.push_back(plan.picks.size());
        for (auto it : plan.picks)
            queue.erase(it);
    }
    return sizes;
}

TEST(DownloadGrouping, ThreadRuleFollowsSizeUrgencyAndLimit) {
    struct Case {
        std::int64_t size;
        bool urgent;
        std::int32_t limit;
        std::int32_t threads;
    } cases[] = {
        {12 * MiB, false, 4, 1}, {20 * MiB, false, 4, 2}, {512 * KiB, true, 4, 1},     {5 * MiB, true, 4, 2},
        {20 * MiB, true, 4, 3},  {1 * MiB, true, 0, 1},   {8 * MiB, true, 0, 2},       {10 * MiB, true, 0, 2},
        {1, false, 4, 1},        {64 * MiB, false, 3, 3}, {24 * MiB - 1, false, 4, 3}, // rounded to a float first
    };
    for (const auto& c : cases)
        EXPECT_EQ(G::ThreadCountFor(c.size, c.urgent, c.limit), c.threads) << c.size << " urgent " << c.urgent;
    const auto max = G::MaxThreadCount();
    EXPECT_GE(max, 12);
    EXPECT_EQ(G::ThreadCountFor(1000 * 8 * MiB, true, 0), max);
    EXPECT_EQ(G::ThreadCountFor(1000 * 8 * MiB, false, 1000), max);
}

TEST(DownloadGrouping, SmallTasksOfOnePathGoTogetherUpTo512AndLargeOnesAlone) {
    std::list<TaskPtr> tenAndOther;
    for (int i = 0; i < 10; ++i)
        tenAndOther.push_back(Task("a.bin", 100 * KiB));
    tenAndOther.push_back(Task("b.bin", 100 * KiB));
    EXPECT_EQ(GroupSizes(tenAndOther), (std::vector<std::size_t>{10, 1}));

    std::list<TaskPtr> tiny;
    for (int i = 0; i < 600; ++i)
        tiny.push_back(Task("a.bin", 10));
    EXPECT_EQ(GroupSizes(tiny), (std::vector<std::size_t>{512, 88}));

    // A large head goes alone; a large task behind small ones also goes alone, the small ones wait.
    std::list<TaskPtr> largeHead{Task("a.bin", 10 * MiB), Task("a.bin", 10), Task("a.bin", 10)};
    auto plan = G::PlanGroup(largeHead, false);
    ASSERT_EQ(plan.picks.size(), 1u);
    EXPECT_EQ(plan.total, 10 * MiB);
    std::list<TaskPtr> largeBehind{Task("a.bin", 10), Task("a.bin", 10), Task("a.bin", 10 * MiB)};
    plan = G::PlanGroup(largeBehind, false);
    ASSERT_EQ(plan.picks.size(), 1u);
    EXPECT_EQ(*plan.picks.front(), largeBehind.back());

    // A group stops once its total has reached 8 MiB.
    std::list<TaskPtr> mid;
    for (int i = 0; i < 5; ++i)
        mid.push_back(Task("a.bin", 3 * MiB));
    EXPECT_EQ(GroupSizes(mid), (std::vector<std::size_t>{3, 2}));

    // Urgent tasks are grouped only for the urgent queue.
    std::list<TaskPtr> mixed{Task("a.bin", 10, true), Task("a.bin", 10), Task("a.bin", 10, true)};
    EXPECT_EQ(G::PlanGroup(mixed, true).picks.size(), 2u);
    EXPECT_EQ(G::PlanGroup(mixed, false).picks.size(), 1u);
}

TEST(DownloadGrouping, WholeUrgentQueueAndHeldBackGroupsAreCounted) {
    std::list<TaskPtr> urgent{Task("a.bin", 512 * KiB, true), Task("a.bin", 512 * KiB, true),
                              Task("b.bin", 20 * MiB, true), Task("c.bin", 100, true)};
    // a: 1 MiB together -> 1; b alone -> 3; c -> 1.
    EXPECT_EQ(G::ThreadsForWholeUrgentQueue(urgent), 5);
    // The walk for the next group meets the large task before any stop, and that one goes first.
    EXPECT_EQ(G::ThreadsForNextGroup(urgent, true, 4), 3);

    std::vector<TaskPtr> held{Task("a.bin", 100), Task("a.bin", 100), Task("b.bin", 100), Task("a.bin", 9 * MiB)};
    // a+a, then b starts a group (the path stays a's), the large one alone.
    EXPECT_EQ(G::CountGroups(held), 3);
    EXPECT_EQ(G::CountGroups({}), 0);
}

} // namespace
