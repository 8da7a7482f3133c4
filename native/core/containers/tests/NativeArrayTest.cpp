// NativeArray: the one block and its layout, the constructors and their errors, copies, clearing, the caches
// of a converted handle and the exact text forms.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <list>
#include <stdexcept>
#include <vector>

#include "native/core/containers/NativeArray.h"
#include "native/core/containers/tests/ContainerTestSupport.h"

namespace framework::Native::core {
namespace {

using testing::KindTest;
using testing::ManagerTest;

using NativeArrayKindTest = KindTest;

// The block starts with a 32-bit length, and the elements follow at the first offset that suits
// their alignment: 4 for two-byte elements, 8 for pointers. Code that works on the raw block
// depends on both offsets.
TEST_P(NativeArrayKindTest, OneZeroedBlockOfTheLengthAndThePackedElements) {
    NativeArray<std::int16_t> shorts(5, Kind());
    const std::uint8_t* block = shorts.ToPtr().ToPointer();
    EXPECT_EQ(*reinterpret_cast<const std::int32_t*>(block), 5);
    EXPECT_EQ(shorts.GetArrayPtr().ToPointer(), block + 4);
    // Five elements of two bytes take bytes 4 to 13, so the range ends before byte 14.
    EXPECT_TRUE(std::all_of(block + 4, block + 14, [](std::uint8_t b) { return b == 0; }));
    EXPECT_EQ(AllocatorManager::GetAllocator(shorts.ToPtr()), Kind());
    shorts[4] = -3;
    EXPECT_EQ(reinterpret_cast<const std::int16_t*>(block + 4)[4], -3);

    // 8-byte elements start at 8, so that references to them are aligned.
    NativeArray<NativePtr> pointers(3, Kind());
    EXPECT_EQ(pointers.GetArrayPtr().ToPointer(), pointers.ToPtr().ToPointer() + 8);
    EXPECT_EQ(pointers.GetArrayPtr().ToInt64() % 8, 0);
    pointers[2] = NativePtr(std::intptr_t{0x1234});
    EXPECT_EQ(pointers.IndexOf(NativePtr(std::intptr_t{0x1234})), 2);
    // The search returns the first match. Slots 0 and 1 were never written and still hold zero, so
    // the answer is 0.
    EXPECT_EQ(pointers.IndexOf(NativePtr::Zero), 0);
    shorts.Dispose();
    pointers.Dispose();
}

TEST_P(NativeArrayKindTest, ConvertedHandleSeesTheArrayAndShowsNoneUntilItsKindIsRead) {
    NativeArray<int> a(2, Kind());
    a[0] = 7;
    a[1] = -1;
    const std::string lines = "\n[index=0,value=7]\n[index=1,value=-1]\n";
    EXPECT_EQ(a.ToString(), "Length=2 Allocator=" + ToString(Kind()) + lines);

    NativeArray<int> b = NativeArray<int>::ConvertFrom(a.ToPtr());
    EXPECT_EQ(b.Length(), 2);
    EXPECT_EQ(b[1], -1);
    // This text has to be checked before the next call: allocator() looks up the kind and keeps it
    // in the handle, after which b prints the same text as a.
    EXPECT_EQ(b.ToString(), "Length=2 Allocator=None" + lines);
    EXPECT_EQ(b.allocator(), Kind());
    EXPECT_EQ(b.ToString(), a.ToString());

    // A disposed handle keeps its caches (length 3, its old element address); Convert empties them.
    NativeArray<int> c(3, Kind());
    EXPECT_EQ(c.Length(), 3);
    c.Dispose();
    c.Convert(a.ToPtr());
    EXPECT_EQ(c.Length(), 2);
    EXPECT_EQ(c[0], 7);
    EXPECT_EQ(c.ToString(), "Length=2 Allocator=None" + lines);
    a.Dispose();
    // Disposing through a also ends b, although b has already cached its length, elements and
    // kind. The text form must therefore test whether the block is live before it uses any cache.
    EXPECT_EQ(b.ToString(), "NativeArray<T>.Null");
}

INSTANTIATE_TEST_SUITE_P(Kinds, NativeArrayKindTest, ::testing::ValuesIn(testing::kKinds), Vorex::Testing::CaseName{});

// A zero length is a valid array, distinct from an unallocated one: it has a block to dispose,
// Clear accepts it, and its text is the header line with no element lines.
TEST_F(ManagerTest, LengthZeroArrayIsLive) {
    NativeArray<int> a(0, AllocatorType::Persistent);
    EXPECT_TRUE(a.isAllocated());
    EXPECT_EQ(a.Length(), 0);
    EXPECT_EQ(a.IndexOf(0), -1);
    EXPECT_EQ(a.ToString(), "Length=0 Allocator=Persistent\n");
    a.Clear();
    a.Dispose();
    EXPECT_FALSE(a.isAllocated());
}

TEST_F(ManagerTest, ConstructorsCopyTheirInputInOrder) {
    const std::vector<int> values{4, 5, 6};
    NativeArray<int> fromArray(values, AllocatorType::Persistent);
    NativeArray<int> fromCollection(std::list<int>{9, 8}, AllocatorType::System);
    // The lengths are asserted because the memcmp below reads three ints and would run past a
    // shorter array.
    ASSERT_EQ(fromArray.Length(), 3);
    ASSERT_EQ(fromCollection.Length(), 2);
    EXPECT_EQ(std::memcmp(fromArray.GetArrayPtr().ToPointer(), values.data(), sizeof(int) * 3), 0);
    EXPECT_EQ(fromCollection[0], 9);
    EXPECT_EQ(fromCollection[1], 8);
    fromArray.Dispose();
    fromCollection.Dispose();
}

TEST_F(ManagerTest, EmptyInputsAreRefusedBeforeAnythingIsAllocated) {
    // Taken once ahead of both attempts, so the comparison at the end covers the two refusals
    // together.
    const int before = testing::RecordedBlocks();
    try {
        NativeArray<int>(std::vector<int>{}, AllocatorType::Persistent);
        ADD_FAILURE() << "an empty array was accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), NativeArray<int>::kArrayEmpty);
    }
    try {
        NativeArray<int>(std::list<int>{}, AllocatorType::Persistent);
        ADD_FAILURE() << "an empty collection was accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), NativeArray<int>::kCollectionEmpty);
    }
    EXPECT_EQ(testing::RecordedBlocks(), before);
}

// The count copied is the smaller of the two lengths: min(3, 2) = 2 for the shorter target and
// min(3, 5) = 3 for the longer one. Neither target changes its length.
TEST_F(ManagerTest, CopyToCopiesTheShorterLength) {
    NativeArray<int> source(std::vector<int>{1, 2, 3}, AllocatorType::Persistent);
    NativeArray<int> shorter(2, AllocatorType::Persistent);
    // The zeros show which elements are overwritten, while 40 and 50 mark the tail that must stay
    // as it was.
    NativeArray<int> longer(std::vector<int>{0, 0, 0, 40, 50}, AllocatorType::System);
    source.CopyTo(shorter);
    source.CopyTo(longer);
    EXPECT_EQ(shorter.Length(), 2);
    EXPECT_EQ(shorter[0], 1);
    EXPECT_EQ(shorter[1], 2);
    const int expected[] = {1, 2, 3, 40, 50};
    EXPECT_EQ(std::memcmp(longer.GetArrayPtr().ToPointer(), expected, sizeof expected), 0);
    EXPECT_EQ(longer.Length(), 5);

    // Clear zeroes the elements but keeps the length, so 0 is now found at index 0 and the old
    // value 3 is gone.
    source.Clear();
    EXPECT_EQ(source.Length(), 3);
    EXPECT_EQ(source.IndexOf(0), 0);
    EXPECT_EQ(source.IndexOf(3), -1);
    source.Dispose();
    shorter.Dispose();
    longer.Dispose();
}

} // namespace
} // namespace framework::Native::core
