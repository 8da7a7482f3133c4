// How a range is cut into the spans that requests fetch: held bytes start spans, what is missing is shared out
// among the threads, no span is cut below the minimum clip, and the spans always cover the range exactly.
#include "platform/natives/httpdownloader/RangePlanner.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

#include "platform/testing/NamedCase.h"

namespace VorexHttpDl {
// Failing rows print their spans, not their bytes.
void PrintTo(const PlannedSpan& span, std::ostream* os) {
    *os << "[" << span.start << ", " << span.end << ") held " << span.held;
}
} // namespace VorexHttpDl

using namespace VorexHttpDl;

namespace {

constexpr std::int64_t kLargest = INT64_MAX;
constexpr std::int64_t kQuarter = kLargest / 4 + 1; // the share of each of four threads, rounded up

struct PlanCase : Vorex::Testing::NamedCase {
    std::vector<HeldSpan> held;
    std::int64_t size;
    std::int64_t threads;
    std::int64_t minClip;
    std::vector<PlannedSpan> expected;
};

const PlanCase kPlanCases[] = {
    {{"NothingHeldOneThreadIsOneSpan"}, {}, 100, 1, 10, {{0, 100, 0}}},
    {{"NothingHeldIsSharedAmongTheThreads"}, {}, 100, 4, 10, {{0, 25, 0}, {25, 50, 0}, {50, 75, 0}, {75, 100, 0}}},
    // 40 bytes at least each: the 20 left after two would be below half a clip, so they join the last span.
    {{"ShortTailJoinsTheLastSpan"}, {}, 100, 4, 40, {{0, 40, 0}, {40, 100, 0}}},
    {{"EachHeldSpanStartsASpan"}, {{0, 30}, {60, 10}}, 100, 1, 10, {{0, 60, 30}, {60, 100, 10}}},
    {{"BytesHeldLaterLeaveTheStartToFetch"}, {{50, 50}}, 100, 1, 10, {{0, 50, 0}, {50, 100, 50}}},
    {{"MissingBytesAreSplitAfterTheHeldOnes"}, {{0, 50}}, 100, 2, 10, {{0, 75, 50}, {75, 100, 0}}},
    {{"EveryByteHeldIsOneSpan"}, {{0, 100}}, 100, 4, 10, {{0, 100, 100}}},
    {{"ClipBeyondTheRangeMeansTheRange"}, {}, 10, 4, 1 << 20, {{0, 10, 0}}},
    {{"LargestRangeSplitsWithoutOverflow"},
     {},
     kLargest,
     4,
     1 << 20,
     {{0, kQuarter, 0}, {kQuarter, 2 * kQuarter, 0}, {2 * kQuarter, 3 * kQuarter, 0}, {3 * kQuarter, kLargest, 0}}},
};

class DownloadRangePlan : public ::testing::TestWithParam<PlanCase> {};

TEST_P(DownloadRangePlan, CoversTheRangeWithTheExpectedSpans) {
    const auto& c = GetParam();
    auto plan = PlanSpans(c.held, c.size, c.threads, c.minClip);
    EXPECT_EQ(plan, c.expected);
    ASSERT_FALSE(plan.empty());
    EXPECT_EQ(plan.front().start, 0);
    EXPECT_EQ(plan.back().end, c.size);
    for (std::size_t i = 0; i < plan.size(); ++i) {
        EXPECT_LT(plan[i].start, plan[i].end) << "span " << i;
        EXPECT_LE(plan[i].held, plan[i].end - plan[i].start) << "span " << i;
        if (i + 1 < plan.size()) {
            EXPECT_EQ(plan[i].end, plan[i + 1].start) << "span " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Plans, DownloadRangePlan, ::testing::ValuesIn(kPlanCases), Vorex::Testing::CaseName{});

} // namespace
