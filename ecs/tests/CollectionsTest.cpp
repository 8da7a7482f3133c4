// The one-pointer collections: growth keeps elements, swap-back removal keeps the index map right.
#include <gtest/gtest.h>

#include <stdexcept>

#include "ecs/SimpleIntArraySet.h"
#include "ecs/SimpleList.h"
#include "native/core/memory/AllocatorManager.h"

namespace ECS {
namespace {
namespace NC = framework::Native::core;

// Two 64-bit fields make 16 bytes, the element size the SimpleList below is created with; the two
// must change together.
struct Wide {
    std::int64_t a, b;
};

class Collections : public ::testing::Test {
protected:
    void SetUp() override { NC::AllocatorManager::Init(); }
    void TearDown() override { NC::AllocatorManager::Dispose(); }
};

TEST_F(Collections, SimpleListDoublesAndReportsTheMove) {
    SimpleList list(16, 2, NC::AllocatorType::System);
    EXPECT_FALSE(list.Add(Wide{1, 2}));
    EXPECT_FALSE(list.Add(Wide{3, 4}));
    // Taken while the list is exactly full (2 of 2), so the next Add has to grow to 4 and return
    // true. The old address is only compared afterwards, never read through.
    const std::uint8_t* before = list.ToPointer();
    EXPECT_TRUE(list.Add(Wide{5, 6}));
    EXPECT_NE(list.ToPointer(), before);
    EXPECT_EQ(list.Capacity(), 4);
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Get<Wide>(0).a, 1);
    EXPECT_EQ(list.Get<Wide>(1).b, 4);
    EXPECT_EQ(list.Get<Wide>(2).a, 5);
    list.Dispose();
}

TEST_F(Collections, SimpleArrayExpandAndIndexCheck) {
    SimpleArray array(4, 4, NC::AllocatorType::Persistent);
    for (int i = 0; i < 4; ++i)
        *array.Get<std::int32_t>(i) = i + 10;
    // The argument is the new total length, not the number of slots to add: 4 becomes 36, not 40.
    array.Expand(36);
    EXPECT_EQ(array.Length(), 36);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(*array.Get<std::int32_t>(i), i + 10);
    for (int i = 4; i < 36; ++i)
        ASSERT_EQ(*array.Get<std::int32_t>(i), 0);
    SimpleArray five(4, 5, NC::AllocatorType::Persistent);
    try {
        // An index equal to the length is the first one refused; 4, the last slot, passes below.
        five.IndexValidate(5);
        ADD_FAILURE();
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "index=5 length=5");
    }
    EXPECT_NO_THROW(five.IndexValidate(4));
    five.Dispose();
    array.Dispose();
}

TEST_F(Collections, IntArraySetAndMapList) {
    SimpleIntArraySet set(2, NC::AllocatorType::Persistent);
    EXPECT_TRUE(set.Add(7));
    EXPECT_FALSE(set.Add(7));
    EXPECT_TRUE(set.Add(8));
    EXPECT_TRUE(set.Add(9)); // grows past the capacity
    EXPECT_TRUE(set.Contains(7));
    EXPECT_TRUE(set.Remove(7));
    EXPECT_FALSE(set.Contains(7));
    EXPECT_TRUE(set.Contains(9));
    EXPECT_FALSE(set.Remove(7));
    set.Dispose();
    EXPECT_THROW(set.SafeCheck(), std::runtime_error);

    NativeMapList<std::int32_t> list(4, NC::AllocatorType::Persistent);
    list.Add(1);
    list.Add(2);
    list.Add(3);
    list.Add(2); // already there: nothing changes
    EXPECT_EQ(list.Count(), 3);
    // The last element fills the hole: [1, 2, 3] becomes [3, 2], so 3 now maps to index 0 and 2
    // keeps index 1. The result is false while elements remain.
    EXPECT_FALSE(list.Remove(1));
    EXPECT_EQ(list[0], 3);
    EXPECT_EQ(list[1], 2);
    EXPECT_EQ(list.IndexOf(3), 0);
    EXPECT_FALSE(list.RemoveAt(0));
    EXPECT_EQ(list.IndexOf(2), 0);
    EXPECT_EQ(list.IndexOf(3), -1);
    // This removal takes the only element left and returns true; the index map must end up empty
    // with the list.
    EXPECT_TRUE(list.Remove(2));
    EXPECT_EQ(list.Map().Count(), 0);
    list.Dispose();
    EXPECT_FALSE(list.IsCreated());
}

} // namespace
} // namespace ECS
