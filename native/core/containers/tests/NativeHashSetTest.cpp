// The hash set where it departs from the map: Add answers instead of raising, empty sets are answered without
// their buffer, CopyTo skips held elements, and its own text forms; growth and enumeration as the map's.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "native/core/containers/ContainerExceptions.h"
#include "native/core/containers/NativeHashSet.h"
#include "native/core/containers/tests/ContainerTestSupport.h"

namespace framework::Native::core {
namespace {

using testing::ManagerTest;
using Set = NativeHashSet<int>;

std::vector<int> Elements(const Set& set) {
    std::vector<int> elements;
    for (const int e : set)
        elements.push_back(e);
    return elements;
}

class NativeHashSetTest : public ManagerTest {
protected:
    void SetUp() override {
        ManagerTest::SetUp();
        set = Set(3, AllocatorType::Persistent);
        other = Set(5, AllocatorType::Persistent);
    }
    void TearDown() override {
        set.Dispose();
        other.Dispose();
        ManagerTest::TearDown();
    }
    Set set;
    Set other;
};

TEST_F(NativeHashSetTest, CapacitiesAndTheRefusedOne) {
    EXPECT_EQ(set.Capacity(), 3);
    EXPECT_EQ(other.Capacity(), 7);
    try {
        Set(0, AllocatorType::Persistent);
        FAIL() << "accepted";
    } catch (const NativeArgumentOutOfRangeException& e) {
        EXPECT_STREQ(e.what(), detail::kMustBePositive);
        EXPECT_EQ(e.ParamName(), detail::kCapacityParam);
    }
}

TEST_F(NativeHashSetTest, AddAnswersWhetherItInserted) {
    EXPECT_TRUE(set.Add(1));
    EXPECT_FALSE(set.Add(1));
    EXPECT_EQ(set.Count(), 1);
    EXPECT_TRUE(set.Add(2));
    EXPECT_TRUE(set.Add(3));
    const int version = set.Version();
    EXPECT_FALSE(set.Add(2)); // present, at full load: grows all the same
    EXPECT_EQ(set.Capacity(), 7);
    EXPECT_EQ(set.Version(), version + 1);
    EXPECT_TRUE(set.Contains(3));
    EXPECT_TRUE(set.Remove(3));
    EXPECT_FALSE(set.Remove(3));
    EXPECT_FALSE(set.Contains(3));
}

// With no bucket array, any walk of a chain or clearing of the buckets would crash: an empty set must answer
// from its count alone.
TEST_F(NativeHashSetTest, AnEmptySetIsAnsweredWithoutItsBuckets) {
    set.Add(1);
    set.Remove(1);
    auto* buffer = set.ToPtr().ToPointer<HashSetBuffer>();
    std::int32_t* buckets = buffer->_buckets;
    buffer->_buckets = nullptr;
    EXPECT_FALSE(set.Contains(1));
    EXPECT_FALSE(set.Remove(1));
    set.Clear();
    buffer->_buckets = buckets;
    EXPECT_TRUE(set.Add(1));
}

TEST_F(NativeHashSetTest, EnumeratesInSlotOrderWithTheVersionCheck) {
    for (int e : {1, 2, 3})
        set.Add(e);
    EXPECT_EQ(Elements(set), (std::vector<int>{1, 2, 3}));
    set.Remove(2);
    set.Add(4);
    EXPECT_EQ(Elements(set), (std::vector<int>{1, 4, 3}));

    for (const bool add : {true, false}) {
        auto e = set.GetEnumerator();
        ASSERT_TRUE(e.MoveNext());
        if (add)
            set.Add(100);
        else
            set.Remove(100);
        try {
            e.MoveNext();
            ADD_FAILURE() << "went on";
        } catch (const std::logic_error& error) {
            EXPECT_STREQ(error.what(), detail::kEnumFailedVersion);
        }
    }
    auto e = set.GetEnumerator();
    ASSERT_TRUE(e.MoveNext());
    set.Clear();
    EXPECT_FALSE(e.MoveNext());
}

TEST_F(NativeHashSetTest, CopyToSkipsWhatTheTargetHolds) {
    for (int e : {1, 2, 3})
        set.Add(e);
    other.Add(2);
    other.Add(9);
    EXPECT_NO_THROW(set.CopyTo(other));
    EXPECT_EQ(other.Count(), 4);
    for (int e : {1, 2, 3, 9})
        EXPECT_TRUE(other.Contains(e)) << e;
}

TEST_F(NativeHashSetTest, TextForms) {
    EXPECT_EQ(set.ToString(), "Empty");
    set.Add(7);
    EXPECT_EQ(set.ToString(), "Capacity=3,Count=1\n[key=7]\n");
    EXPECT_EQ(Set::Null.ToString(), "Null");
    Set copy = set;
    set.Dispose();
    EXPECT_EQ(copy.ToString(), "Null");
}

} // namespace
} // namespace framework::Native::core
