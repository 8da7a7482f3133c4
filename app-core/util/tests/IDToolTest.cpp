// Wrapping instance ids for the four counter widths: the wrap to the start value, the step over 0, and no
// overflow when the start is the largest value.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "app-core/util/IDTool.h"

namespace {

using OrbCore::IDTool;

// One case: the counter before the call, the start value, and the value expected both as the
// result and in the counter.
template <class T> struct Row {
    T counter;
    T start;
    T expected;
};

template <class T> void Check(std::initializer_list<Row<T>> rows) {
    for (const Row<T>& row : rows) {
        // CreateInstId writes to its argument, so each case works on a copy and row.counter still
        // holds the input for the failure message.
        T counter = row.counter;
        EXPECT_EQ(IDTool::CreateInstId(counter, row.start), row.expected) << +row.counter << " from " << +row.start;
        EXPECT_EQ(counter, row.expected);
    }
}

TEST(IDTool, FollowsTheWrapRuleForEveryWidth) {
    constexpr auto i32Max = std::numeric_limits<std::int32_t>::max();
    constexpr auto i32Min = std::numeric_limits<std::int32_t>::min();
    // A counter at i32Max takes the start value and then advances: from -1 it steps over 0 to 1,
    // and from i32Max it wraps to i32Min. At i32Max - 1 the start plays no part.
    Check<std::int32_t>({{i32Max, i32Min, i32Min + 1},
                         {-1, i32Min, 1},
                         {0, i32Min, 1},
                         {41, i32Min, 42},
                         {i32Max, -1, 1},
                         {i32Max, i32Max, i32Min},
                         {i32Max - 1, 0, i32Max}});
    Check<std::int16_t>({{32767, 0, 1}, {-1, 0, 1}, {-2, 0, -1}, {32767, 32767, -32768}});
    constexpr auto u32Max = std::numeric_limits<std::uint32_t>::max();
    // For unsigned counters the largest value is also the one with all bits set. With start 0 it
    // becomes 0 and then 1; with start u32Max it stays as it is and skips 0 to reach 1.
    Check<std::uint32_t>({{u32Max, 0, 1}, {u32Max - 1, 0, u32Max}, {0, 0, 1}, {u32Max, u32Max, 1}});
    constexpr auto i64Max = std::numeric_limits<std::int64_t>::max();
    // A 64-bit counter at i32Max is not at its own type's limit, so it simply advances to
    // 2,147,483,648.
    Check<std::int64_t>({{i64Max, i32Min, std::int64_t{i32Min} + 1},
                         {-1, i32Min, 1},
                         {std::int64_t{i32Max}, i32Min, std::int64_t{i32Max} + 1},
                         {i64Max, i64Max, std::numeric_limits<std::int64_t>::min()}});
}

TEST(IDTool, DefaultStartsAndNeverZero) {
    std::int32_t i = std::numeric_limits<std::int32_t>::max();
    EXPECT_EQ(IDTool::CreateInstId(i), -2147483647);
    std::int16_t s = 32767;
    EXPECT_EQ(IDTool::CreateInstId(s), 1);
    std::uint32_t u = std::numeric_limits<std::uint32_t>::max();
    EXPECT_EQ(IDTool::CreateInstId(u), 1u);
    std::int64_t l = std::numeric_limits<std::int64_t>::max();
    EXPECT_EQ(IDTool::CreateInstId(l), -2147483647);
    // A short counter runs its whole cycle without producing 0.
    std::int16_t cycle = 0;
    // With the default start of 0 the counter runs from 1 to 32,767 and returns to 1, so 70,000
    // calls pass the wrap twice.
    for (int n = 0; n < 70000; ++n)
        ASSERT_NE(IDTool::CreateInstId(cycle), 0);
}

} // namespace
