// NativeArrayFix and NativeArrayFixExt: growth and who sees it, the element operations, clearing, the copy
// forms with their Count and growth rules (the array form grows instead of writing past the block), the
// refused capacities, the constructors, the texts, and the handle-owning array's disposal of its elements.
#include <gtest/gtest.h>

#include <cstdint>
#include <list>
#include <stdexcept>
#include <vector>

#include "native/core/containers/NativeArrayFix.h"
#include "native/core/containers/NativeArrayFixExt.h"
#include "native/core/containers/tests/ContainerTestSupport.h"

namespace framework::Native::core {
namespace {

using testing::KindTest;
using testing::ManagerTest;

// Copies out the first Count elements, so comparisons do not see what lies in the block beyond
// them.
std::vector<int> Elements(const NativeArrayFix<int>& array) {
    return array.CopyToArray();
}

// The capacity equals the number of values, so the next Add or insertion has to grow. An empty
// vector is refused by the constructor.
NativeArrayFix<int> ArrayOf(std::vector<int> values, AllocatorType kind = AllocatorType::Persistent) {
    return NativeArrayFix<int>(values, kind);
}

using NativeArrayFixKindTest = KindTest;

TEST_P(NativeArrayFixKindTest, AddsDoubleTheCapacityAndEveryCopySeesTheGrowth) {
    NativeArrayFix<int> array(1, Kind());
    // Taken before any growth. It stays current because Count, Capacity and the element block are
    // reached through the shared buffer and not kept in the handle.
    const NativeArrayFix<int> copy = array;
    std::vector<int> capacities;
    for (int i = 0; i < 5; ++i) {
        array.Add(10 + i);
        capacities.push_back(array.Capacity());
    }
    // The 2nd, 3rd and 5th Add find the block full and double it: 1 to 2, 2 to 4, 4 to 8.
    EXPECT_EQ(capacities, (std::vector<int>{1, 2, 4, 4, 8}));
    EXPECT_EQ(copy.Count(), 5);
    EXPECT_EQ(copy.Capacity(), 8);
    EXPECT_EQ(Elements(copy), (std::vector<int>{10, 11, 12, 13, 14}));
    // Positions past Count in the grown block are zero.
    EXPECT_EQ(copy.GetArrayPtr()[7], 0);
    array.Dispose();
}

TEST_P(NativeArrayFixKindTest, AHandleRebuiltFromItsPointerGrowsInTheBuffersKind) {
    NativeArrayFix<int> array(1, Kind());
    array.Add(1);
    NativeArrayFix<int> rebuilt = NativeArrayFix<int>::ConvertFrom(array.ToPtr());
    // The rebuilt handle has not been asked for its kind yet, but growth needs one to allocate.
    // This Add grows 1 to 2 and the insertion below 2 to 4.
    rebuilt.Add(2);
    rebuilt.InsertAt(0, 0);
    // Asks the manager about the element block itself, which by now has been replaced twice, and
    // not about the handle.
    EXPECT_EQ(AllocatorManager::GetAllocator(NativePtr(static_cast<void*>(array.GetArrayPtr()))), Kind());
    EXPECT_EQ(Elements(array), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(array.Capacity(), 4);
    array.Dispose();
}

// Copying more elements than the capacity grows first, by the range form's rule, in every kind; under
// AddressSanitizer the System row shows that nothing is written past a block.
TEST_P(NativeArrayFixKindTest, CopyFromAnArrayLargerThanTheCapacityGrowsFirst) {
    NativeArrayFix<int> array(2, Kind());
    const std::vector<int> five{1, 2, 3, 4, 5};
    array.CopyFrom(five);
    // Growth takes the larger of four times the old capacity and the count needed: max(4 * 2, 5) =
    // 8 here, and max(4 * 8, 20) = 32 for the next copy.
    EXPECT_EQ(array.Capacity(), 8);
    EXPECT_EQ(Elements(array), five);
    const std::vector<int> twenty(20, 7);
    array.CopyFrom(twenty);
    EXPECT_EQ(array.Capacity(), 32);
    EXPECT_EQ(Elements(array), twenty);
    // Within the capacity nothing grows.
    array.CopyFrom(five);
    // The copy lowers Count from 20 to 5, but the block is never shrunk.
    EXPECT_EQ(array.Capacity(), 32);
    EXPECT_EQ(Elements(array), five);
    array.Dispose();
}

INSTANTIATE_TEST_SUITE_P(Kinds, NativeArrayFixKindTest, ::testing::ValuesIn(testing::kKinds),
                         Vorex::Testing::CaseName{});

TEST_F(ManagerTest, InsertAndRemoveKeepTheElementsInOrder) {
    NativeArrayFix<int> array = ArrayOf({1, 2, 3});
    array.InsertAt(3, 4); // at Count: appends, growing a full array
    array.InsertAt(0, 0);
    EXPECT_EQ(Elements(array), (std::vector<int>{0, 1, 2, 3, 4}));
    // The insertion at the end doubled the full block from 3 to 6; the one at the front then fits.
    EXPECT_EQ(array.Capacity(), 6);
    array.RemoveAt(1);
    EXPECT_EQ(Elements(array), (std::vector<int>{0, 2, 3, 4}));
    array.RemoveAt(3);
    EXPECT_EQ(Elements(array), (std::vector<int>{0, 2, 3}));
    EXPECT_EQ(array.GetArrayPtr()[3], 4); // removing the last one only lowers Count
    EXPECT_EQ(array.IndexOf(3), 2);
    // The 4 is still in the block, as just shown, but the search ends at Count.
    EXPECT_EQ(array.IndexOf(4), -1);
    array.Dispose();
}

TEST_F(ManagerTest, RemoveAtSwapBackReturnsWhereTheMovedElementCameFrom) {
    NativeArrayFix<int> array = ArrayOf({5, 6, 7});
    // The last element, 7, moves from index 2 into the hole, and its old index is returned so that
    // a caller can update what it keeps by index.
    EXPECT_EQ(array.RemoveAtSwapBack(0), 2);
    EXPECT_EQ(Elements(array), (std::vector<int>{7, 6}));
    // Removing the last element moves nothing, which is reported as -1.
    EXPECT_EQ(array.RemoveAtSwapBack(1), -1);
    EXPECT_EQ(Elements(array), (std::vector<int>{7}));
    EXPECT_EQ(array.RemoveAtSwapBack(0), -1);
    EXPECT_EQ(array.Count(), 0);
    array.Dispose();
}

TEST_F(ManagerTest, ClearKeepsOrZeroesTheOldBytes) {
    NativeArrayFix<int> array = ArrayOf({8, 9});
    array.Clear(false);
    EXPECT_EQ(array.Count(), 0);
    // AddRefUnsafe hands out a slot without writing to it, so the 8 left behind by Clear(false)
    // shows through.
    EXPECT_EQ(array.AddRefUnsafe(), 8);
    array.Add(0);
    array.Clear(true);
    EXPECT_EQ(array.Count(), 0);
    EXPECT_EQ(array.Capacity(), 2);
    // This slot held 8 until Clear(true), so the 0 comes from the zeroing.
    EXPECT_EQ(array.AddRefUnsafe(), 0);
    EXPECT_EQ(array.AddRefUnsafe(), 0);
    array.Dispose();
}

TEST_F(ManagerTest, CopyToClipsToTheTargetsCapacityAndNeverGrowsIt) {
    NativeArrayFix<int> source = ArrayOf({1, 2, 3});
    NativeArrayFix<int> small(2, AllocatorType::Persistent);
    source.CopyTo(small);
    // Three elements meet a capacity of 2: the third is dropped and no error is raised.
    EXPECT_EQ(Elements(small), (std::vector<int>{1, 2}));
    EXPECT_EQ(small.Capacity(), 2);
    NativeArrayFix<int> empty(4, AllocatorType::Persistent);
    empty.CopyTo(small);
    // An empty source empties the target here, whereas CopyFrom with an empty span leaves its
    // array as it was.
    EXPECT_EQ(small.Count(), 0);
    source.Dispose();
    small.Dispose();
    empty.Dispose();
}

// One call of the range form. Count becomes startIndex + len, whether that is more or less than
// before, and the capacity grows only if this sum exceeds it.
struct RangeCopyCase : Vorex::Testing::NamedCase {
    int capacity;
    int count; // elements in the array before the copy
    // Position in the array being written. With startIndex 1 and targetIndex 2, the element at 0
    // is kept and 102 lands at index 1.
    int startIndex;
    // Position in the source that is read from, despite sitting beside startIndex in the call: 1
    // makes the copy begin with 101.
    int targetIndex;
    int len;
    int capacityAfter;
    std::vector<int> after;
};

// Source values are 100 + i and old elements are 0, so each result shows where its elements came
// from. For growth, needing 2 with capacity 1 gives 4, needing 9 with capacity 2 gives 9 because 4
// * 2 falls short, and needing 5 with capacity 4 gives 16.
const RangeCopyCase kRangeCopies[] = {
    {{"ShrinksCount"}, 10, 10, 0, 0, 2, 10, {100, 101}},
    {{"GrowsToFourTimes"}, 1, 0, 0, 0, 2, 4, {100, 101}},
    {{"GrowsToTheNeededCount"}, 2, 2, 0, 1, 9, 9, {101, 102, 103, 104, 105, 106, 107, 108, 109}},
    {{"WithinTheCapacity"}, 8, 3, 1, 2, 3, 8, {0, 102, 103, 104}},
    {{"BeyondTheOldCountLeavesZeros"}, 4, 1, 3, 0, 2, 16, {0, 0, 0, 100, 101}},
};

class RangeCopyTest : public ManagerTest, public ::testing::WithParamInterface<RangeCopyCase> {};

TEST_P(RangeCopyTest, SetsCountAndGrowsByTheRule) {
    const RangeCopyCase& c = GetParam();
    std::vector<int> values(10);
    for (int i = 0; i < 10; ++i)
        values[static_cast<std::size_t>(i)] = 100 + i;
    NativeArrayFix<int> source = ArrayOf(values);
    // The target is of another kind than the source, so the copy also crosses allocators.
    NativeArrayFix<int> array(c.capacity, AllocatorType::System);
    for (int i = 0; i < c.count; ++i)
        array.Add(0);
    array.CopyFrom(source, c.startIndex, c.targetIndex, c.len);
    EXPECT_EQ(array.Capacity(), c.capacityAfter);
    EXPECT_EQ(Elements(array), c.after);
    source.Dispose();
    array.Dispose();
}

INSTANTIATE_TEST_SUITE_P(Copies, RangeCopyTest, ::testing::ValuesIn(kRangeCopies), Vorex::Testing::CaseName{});

TEST_F(ManagerTest, CopyFromAnEmptyArrayChangesNothing) {
    NativeArrayFix<int> array = ArrayOf({1, 2});
    array.CopyFrom(std::span<const int>());
    EXPECT_EQ(Elements(array), (std::vector<int>{1, 2}));
    array.Dispose();
}

TEST_F(ManagerTest, CapacityBelowOneIsRefusedBeforeAnythingIsAllocated) {
    const int before = testing::RecordedBlocks();
    for (int capacity : {0, -1}) {
        try {
            NativeArrayFix<int>(capacity, AllocatorType::Persistent);
            ADD_FAILURE() << "capacity " << capacity << " was accepted";
        } catch (const NativeArgumentOutOfRangeException& e) {
            EXPECT_STREQ(e.what(), "must be > 0");
            EXPECT_EQ(e.ParamName(), "capacity");
        }
        EXPECT_THROW((NativeArrayFixExt<NativeArrayFix<int>>(capacity, AllocatorType::Persistent)),
                     NativeArgumentOutOfRangeException);
    }
    // An unchanged count shows that both constructors check the capacity before they allocate.
    EXPECT_EQ(testing::RecordedBlocks(), before);
}

TEST_F(ManagerTest, ConstructorsFromElementsFillTheCapacity) {
    NativeArrayFix<int> fromArray = ArrayOf({3, 4, 5});
    // A std::list has no contiguous storage, so this goes through the collection constructor,
    // which has its own message for empty input.
    NativeArrayFix<int> fromCollection(std::list<int>{6, 7}, AllocatorType::Temp);
    EXPECT_EQ(fromArray.Count(), 3);
    EXPECT_EQ(fromArray.Capacity(), 3);
    EXPECT_EQ(Elements(fromCollection), (std::vector<int>{6, 7}));
    EXPECT_EQ(fromCollection.Capacity(), 2);

    // Taken while the two arrays above are alive, so only blocks left by the refused constructors
    // would show.
    const int before = testing::RecordedBlocks();
    try {
        NativeArrayFix<int>(std::vector<int>{}, AllocatorType::Persistent);
        ADD_FAILURE() << "an empty array was accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), NativeArrayFix<int>::kArrayEmpty);
    }
    try {
        NativeArrayFix<int>(std::list<int>{}, AllocatorType::Persistent);
        ADD_FAILURE() << "an empty collection was accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), NativeArrayFix<int>::kCollectionEmpty);
    }
    EXPECT_EQ(testing::RecordedBlocks(), before);
    fromArray.Dispose();
    fromCollection.Dispose();
}

TEST_F(ManagerTest, TextListsCountAndElements) {
    NativeArrayFix<int> array(4, AllocatorType::Persistent);
    array.Add(3);
    array.Add(-9);
    EXPECT_EQ(array.ToString(), "Length=2\n[index=0,value=3]\n[index=1,value=-9]\n");
    array.Dispose();
    EXPECT_EQ(array.ToString(), "NativeArray<T>.Null");

    NativeArrayFixExt<NativeArrayFix<int>> owner(1, AllocatorType::Persistent);
    NativeArrayFix<int> element = ArrayOf({1});
    owner.Add(element);
    // The element's own text is nested as the value. It ends in a newline, which is why the
    // closing bracket starts a line.
    EXPECT_EQ(owner.ToString(), "Length=1\n[index=0,value=Length=1\n[index=0,value=1]\n]\n");
    owner.Dispose();
    EXPECT_EQ(owner.ToString(), "NativeArrayFixExt<T>.Null");
}

// ---- the handle-owning array ------------------------------------------------------------------------------

class NativeArrayFixExtTest : public ManagerTest {
protected:
    using Owner = NativeArrayFixExt<NativeArrayFix<int>>;
    // The base SetUp comes before the first allocation. Three Adds into capacity 1 leave the owner
    // at capacity 4, and the copies in elements let a test see whether a buffer survived after the
    // owner dropped it.
    void SetUp() override {
        ManagerTest::SetUp();
        owner = Owner(1, AllocatorType::Persistent);
        for (int i = 0; i < 3; ++i) {
            elements.push_back(ArrayOf({i}));
            owner.Add(elements.back());
        }
    }
    // Frees whatever the owner still holds, so a test disposes by hand only the elements it took
    // out. Doing this after a test has disposed the owner is harmless.
    void TearDown() override {
        owner.Dispose();
        ManagerTest::TearDown();
    }
    std::vector<NativeArrayFix<int>> elements;
    Owner owner;
};

TEST_F(NativeArrayFixExtTest, ElementsAreTheStoredBuffersRebuilt) {
    EXPECT_EQ(owner.Count(), 3);
    EXPECT_EQ(owner.Capacity(), 4);
    NativeArrayFix<int> second = owner[1];
    EXPECT_TRUE(second == elements[1]);
    EXPECT_EQ(second.allocator(), AllocatorType::Persistent);
    EXPECT_EQ(owner.IndexOf(NativeArrayFix<int>::ConvertFrom(elements[2].ToPtr())), 2);
    NativeArrayFix<int> other = ArrayOf({2});
    // The other array has the same content as elements[2], but the search compares buffers.
    EXPECT_EQ(owner.IndexOf(other), -1);
    owner.SetItem(0, other);
    EXPECT_TRUE(owner[0] == other);
    elements[0].Dispose(); // no longer held by the owner
    // The owner now holds this buffer and frees it in TearDown, so it is not disposed here.
    elements[0] = other;
}

TEST_F(NativeArrayFixExtTest, RemovalDisposesOnlyWithAutoFree) {
    // Writing e0, e1, e2 for the elements, the owner goes from e0 e1 e2 to e1 e2 with e0 alive,
    // then to e2 with e1 freed. After e0 is put back in front, the swap removal frees it and moves
    // e2 from index 1 to 0.
    owner.RemoveAt(0, false);
    EXPECT_TRUE(elements[0].isAllocated());
    EXPECT_TRUE(owner[0] == elements[1]);
    owner.RemoveAt(0, true);
    EXPECT_FALSE(elements[1].isAllocated());
    owner.InsertAt(0, elements[0]);
    EXPECT_EQ(owner.RemoveAtSwapBack(0, true), 1);
    EXPECT_FALSE(elements[0].isAllocated());
    EXPECT_TRUE(owner[0] == elements[2]);
    EXPECT_EQ(owner.RemoveAtSwapBack(0, false), -1);
    EXPECT_TRUE(elements[2].isAllocated());
    EXPECT_EQ(owner.Count(), 0);
    // Removed without autoFree, so the owner no longer frees it and the test has to.
    elements[2].Dispose();
}

TEST_F(NativeArrayFixExtTest, ClearAndDisposeFreeEveryElement) {
    owner.Clear();
    EXPECT_EQ(owner.Count(), 0);
    for (const auto& element : elements)
        EXPECT_FALSE(element.isAllocated());
    // Clear frees the elements but keeps the owner's own buffer, so it can be filled again.
    EXPECT_TRUE(owner.isAllocated());

    NativeArrayFix<int> again = ArrayOf({5});
    owner.Add(again);
    owner.Dispose();
    EXPECT_FALSE(again.isAllocated());
    EXPECT_FALSE(owner.isAllocated());
}

TEST_F(NativeArrayFixExtTest, CopyToSharesTheElements) {
    Owner target(4, AllocatorType::Persistent);
    owner.CopyTo(target);
    EXPECT_EQ(target.Count(), 3);
    // Handles are copied, not the arrays behind them, so both owners now refer to the same three
    // buffers.
    EXPECT_TRUE(target[2] == owner[2]);
    target.Dispose(); // disposes the elements both arrays hold
    for (const auto& element : elements)
        EXPECT_FALSE(element.isAllocated());
    owner.Clear(); // its elements are stale now: disposing them again does nothing
    EXPECT_EQ(owner.Count(), 0);
}

} // namespace
} // namespace framework::Native::core
