/*
 * Exercises scheduling through its handles: parallel-for coverage, dependency chains, combined
 * handles, nested waits, throwing jobs and refused arguments. Jobs are held back by events where a
 * test must see a handle that is not yet complete, so these checks do not depend on timing.
 * Results are read after Complete(), which is what makes the jobs' writes visible to the test.
 */
#include "platform/threading/JobSystem.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/log/Log.h"
#include "platform/testing/NamedCase.h"
#include "platform/threading/Events.h"

namespace Platform {
namespace {

// How many indices a parallel-for covers and how many each of its jobs takes.
struct ParallelForCase : Vorex::Testing::NamedCase {
    int count;
    int batch;
};

// Covers the edges of the split: no index at all, a batch that does not divide the count (1000 =
// 142 * 7 + 6, so 6 indices are left over) and a batch larger than the count.
const ParallelForCase kParallelFors[] = {
    {{"NoIndex"}, 0, 1},        {{"OneIndex"}, 1, 1},          {{"OnePerJob"}, 1000, 1},
    {{"SevenPerJob"}, 1000, 7}, {{"AllInOneJob"}, 1000, 1000}, {{"BatchLargerThanCount"}, 10, 64},
};

class JobSystemParallelFor : public ::testing::TestWithParam<ParallelForCase> {};

TEST_P(JobSystemParallelFor, CoversEveryIndexOnce) {
    const ParallelForCase& c = GetParam();
    // One element more than needed keeps the array non-empty for a count of 0; make_unique starts
    // the counters at zero.
    auto hits = std::make_unique<std::atomic<int>[]>(c.count + 1);
    JobHandle handle = ScheduleParallelFor(c.count, c.batch, [&](int i) { hits[i].fetch_add(1); });
    handle.Complete();
    EXPECT_TRUE(handle.IsCompleted());
    for (int i = 0; i < c.count; ++i)
        ASSERT_EQ(hits[i].load(), 1) << "index " << i;
}

INSTANTIATE_TEST_SUITE_P(Batches, JobSystemParallelFor, ::testing::ValuesIn(kParallelFors), Vorex::Testing::CaseName{});

TEST(JobSystem, DependenciesRunInOrder) {
    // Each stage reads what the one before wrote; the dependency is the only ordering.
    std::vector<int> data(256, 0);
    // Holds the first job until the handles have been checked; otherwise the whole chain could
    // finish before the two IsCompleted checks below.
    ManualResetEvent gate;
    JobHandle first = Schedule([&] {
        gate.WaitOne();
        for (auto& v : data)
            v = 1;
    });
    JobHandle doubled = ScheduleParallelFor(
        static_cast<int>(data.size()), 16, [&](int i) { data[i] *= 2; }, first);
    std::atomic<int> sum{0};
    JobHandle summed = ScheduleParallelFor(
        static_cast<int>(data.size()), 32, [&](int i) { sum += data[i]; }, doubled);

    EXPECT_FALSE(doubled.IsCompleted());
    EXPECT_FALSE(summed.IsCompleted());
    gate.Set();
    // Completing the last handle is enough: its dependencies must have finished before it could
    // run.
    summed.Complete();
    EXPECT_TRUE(first.IsCompleted());
    EXPECT_TRUE(doubled.IsCompleted());
    // 256 elements set to 1 and doubled give 512; a sum taken before the doubling would be lower.
    EXPECT_EQ(sum.load(), 2 * static_cast<int>(data.size()));
}

TEST(JobSystem, CombinedDependenciesWaitForAll) {
    ManualResetEvent gateA, gateB;
    std::atomic<int> ran{0};
    JobHandle a = Schedule([&] {
        gateA.WaitOne();
        ran.fetch_add(1);
    });
    JobHandle b = Schedule([&] {
        gateB.WaitOne();
        ran.fetch_add(1);
    });
    JobHandle both = JobHandle::CombineDependencies(a, b, JobHandle{});
    // -1 cannot come from `ran`, so it would show that the last job never stored a value.
    std::atomic<int> seen{-1};
    JobHandle after = Schedule([&] { seen = ran.load(); }, both);

    gateA.Set();
    a.Complete();
    // `b` is still held by its gate, so one finished dependency is not enough for the combined
    // handle.
    EXPECT_FALSE(both.IsCompleted());
    gateB.Set();
    after.Complete();
    EXPECT_EQ(seen.load(), 2);
    EXPECT_TRUE(JobHandle{}.IsCompleted());
    JobHandle{}.Complete();
    EXPECT_TRUE(JobHandle::CombineDependencies({}).IsCompleted());
}

TEST(JobSystem, JobWaitingInsideAJobDoesNotStarveThePool) {
    // Many more nested waits than workers: Complete() inside a job runs ready work instead of blocking a worker.
    constexpr int kOuter = 64;
    std::atomic<int> inner{0};
    JobHandle outer = ScheduleParallelFor(kOuter, 1, [&](int) { Schedule([&] { inner.fetch_add(1); }).Complete(); });
    outer.Complete();
    EXPECT_EQ(inner.load(), kOuter);
}

TEST(JobSystem, ThrowingJobIsLoggedAndStillReleasesDependants) {
    LogCapture capture;
    JobHandle failing = Schedule([] { throw std::runtime_error("job failed"); });
    std::atomic<int> indices{0};
    JobHandle loop = ScheduleParallelFor(
        10, 3,
        [&](int i) {
            if (i == 4)
                throw std::runtime_error("index failed");
            indices.fetch_add(1);
        },
        failing);
    loop.Complete();
    // Index 4 throws and the other nine still count, among them index 5, which comes after it in
    // the same batch of three (3, 4, 5).
    EXPECT_EQ(indices.load(), 9);
    EXPECT_TRUE(capture.Has(LogLevel::Exception, "job failed"));
    EXPECT_TRUE(capture.Has(LogLevel::Exception, "index failed"));
}

// A negative count is refused, while a count of 0 is valid (see the NoIndex case).
TEST(JobSystem, BadArgumentsAreRefused) {
    EXPECT_THROW(ScheduleParallelFor(-1, 1, [](int) {}), std::invalid_argument);
    EXPECT_THROW(ScheduleParallelFor(10, 0, [](int) {}), std::invalid_argument);
    EXPECT_THROW(ScheduleParallelFor(10, 1, {}), std::invalid_argument);
    EXPECT_THROW(Schedule({}), std::invalid_argument);
}

} // namespace
} // namespace Platform
