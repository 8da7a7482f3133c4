// The containers' index and length checks, which exist only in NATIVE_DEBUG builds (the handle checks are in
// HandleProtocolTest): each bad call raises its argument error with the exact text, and changes nothing.
#include <gtest/gtest.h>

#ifdef NATIVE_DEBUG

#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>

#include "native/core/containers/ContainerExceptions.h"
#include "native/core/containers/NativeArray.h"
#include "native/core/containers/NativeArrayFix.h"
#include "native/core/containers/NativeBitMap.h"
#include "native/core/containers/NativeHashMap.h"
#include "native/core/containers/NativeHashSet.h"
#include "native/core/containers/NativeLinkedList.h"
#include "native/core/containers/NativeList.h"
#include "native/core/containers/tests/ContainerTestSupport.h"

namespace framework::Native::core {
namespace {

using testing::ManagerTest;

// Holds one container of each indexed kind in a known state. The growable array has 2 elements in
// a requested capacity of 4, so index 2 lies within its storage but past its count, which tells a
// check against the count from one against the capacity.
class DebugChecksTest : public ManagerTest {
protected:
    void SetUp() override {
        ManagerTest::SetUp();
        array = NativeArray<int>(3, AllocatorType::Persistent);
        growable = NativeArrayFix<int>(4, AllocatorType::Persistent);
        growable.Add(1);
        growable.Add(2);
        bitmap = NativeBitMap(2, AllocatorType::Persistent);
    }
    void TearDown() override {
        array.Dispose();
        growable.Dispose();
        bitmap.Dispose();
        ManagerTest::TearDown();
    }
    // Passes only when the call raises NativeArgumentOutOfRangeException with exactly this text. A
    // call that returns is recorded as a failure and the test goes on; an exception of another
    // type is not caught here and ends the test.
    static void ExpectRefused(const std::function<void()>& call, const std::string& text) {
        try {
            call();
            ADD_FAILURE() << "accepted; expected: " << text;
        } catch (const NativeArgumentOutOfRangeException& e) {
            EXPECT_EQ(e.what(), text);
        }
    }
    NativeArray<int> array;
    NativeArrayFix<int> growable;
    NativeBitMap bitmap;
};

// Tries both sides of the range 0 to 2: 3 is the first index past the end, -1 the first below the
// start, and 2 the last one accepted.
TEST_F(DebugChecksTest, ArrayIndices) {
    ExpectRefused([&] { array[3]; }, "native array index out of range index:3 length:3");
    ExpectRefused([&] { array[-1]; }, "native array index out of range index:-1 length:3");
    EXPECT_NO_THROW(array[2]);
}

TEST_F(DebugChecksTest, GrowableArrayIndices) {
    ExpectRefused([&] { growable[2]; }, "native array index out of range index=2 len=2");
    ExpectRefused([&] { growable.GetRef(-1); }, "native array index out of range index=-1 len=2");
    ExpectRefused([&] { growable.RemoveAtSwapBack(2); }, "native array index out of range index=2 len=2");
    // Inserting has its own message and a wider range than reading, since the position just past
    // the last element is allowed: with 2 elements, index 3 is the first one refused.
    ExpectRefused([&] { growable.InsertAt(3, 9); }, "native array insert index out of range index=3 len=2");
    ExpectRefused([&] { growable.InsertAt(-1, 9); }, "native array insert index out of range index=-1 len=2");
    // The refused removal and inserts must have left both elements in place.
    EXPECT_EQ(growable.CopyToArray(), (std::vector<int>{1, 2}));
    growable.Clear();
    // After Clear the count is 0, so even index 0 is refused although it was valid before.
    ExpectRefused([&] { growable.RemoveAt(0); }, "native array index out of range index=0 len=0");
    EXPECT_EQ(growable.Count(), 0);
    // Index 0 equals the count of the empty array, which makes it a valid insert position.
    growable.InsertAt(0, 5);
    EXPECT_EQ(growable[0], 5);
}

// A bitmap created with length 2 accepts bit indices 0 to 127, so 128 is the first one refused and
// 127 the last one allowed.
TEST_F(DebugChecksTest, BitmapIndicesAndLengths) {
    ExpectRefused([&] { bitmap.Set(128, true); }, "NativeBitMap index out of range");
    ExpectRefused([&] { bitmap.Get(-1); }, "NativeBitMap index out of range");
    EXPECT_EQ(bitmap.GetHashCode(), 0);
    NativeBitMap longer(3, AllocatorType::Persistent);
    // The lengths must be equal: a target of length 3 is refused for a source of length 2, even
    // though it has more room.
    ExpectRefused([&] { bitmap.CopyTo(longer); }, "Arg_ArrayLengthsDiffer");
    longer.Dispose();
    EXPECT_NO_THROW(bitmap.Set(127, true));
}

using IntView = KV<int, int>;
using IntMap = NativeHashMap<int, int>;

// With one element, -1 and 1 are the nearest indices outside the range. InsertAt takes the value
// first and the index second here, the reverse of the growable array's order, so InsertAt(5, 2)
// means value 5 at index 2.
TEST_F(DebugChecksTest, ListIndices) {
    NativeList<int> list(2, AllocatorType::Persistent);
    list.Add(1);
    for (const int bad : {-1, 1}) {
        try {
            list[bad];
            ADD_FAILURE() << "accepted " << bad;
        } catch (const std::out_of_range& e) {
            EXPECT_STREQ(e.what(), NativeList<int>::kIndexOutOfRange);
        }
    }
    EXPECT_THROW(list.InsertAt(5, 2), std::out_of_range);
    EXPECT_THROW(list.RemoveAt(1), std::out_of_range);
    list.InsertAt(5, 1); // the end is an insert position
    EXPECT_EQ(list.Count(), 2);
    list.Dispose();
}

// A view whose key was removed reads a freed slot: the view check refuses it until the slot is reused.
TEST_F(DebugChecksTest, StaleMapViews) {
    NativeHashMap<int, int> map(4, AllocatorType::Persistent);
    map[1] = 10;
    map[2] = 20;
    KV<int, int> view;
    ASSERT_TRUE(map.TryGetValue(1, view));
    EXPECT_EQ(view.value(), 10);
    map.Remove(1);
    // Both accessors must make the check, so each is called on the view of the removed key.
    for (const auto& read : std::initializer_list<std::function<void()>>{[&] { view.value(); }, [&] { view.key(); }}) {
        try {
            read();
            ADD_FAILURE() << "read a freed entry";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), IntView::kNullData);
        }
    }
    // A view that was never pointed at an entry is refused as well.
    EXPECT_THROW(IntView{}.value(), std::runtime_error);
    map[3] = 30; // reuses the slot
    // The view taken for key 1 now reads the value of key 3, because the check asks whether the
    // slot is live and not which key it holds.
    EXPECT_EQ(view.value(), 30);
    map.Dispose();
}

// Every keyed container's handle checks its buffer the same way.
TEST_F(DebugChecksTest, DisposedHandlesOfTheKeyedContainers) {
    NativeHashMap<int, int> map(4, AllocatorType::Persistent);
    NativeHashSet<int> set(4, AllocatorType::Persistent);
    NativeList<int> list(4, AllocatorType::Persistent);
    NativeLinkedList<int> linked(4, AllocatorType::Persistent);
    // Copies share the buffer pointer. Dispose nulls the pointer only in the handle it is called
    // on, so each copy keeps the old address and must be refused because the buffer is no longer
    // live, not because its pointer is null.
    auto mapCopy = map;
    auto setCopy = set;
    auto listCopy = list;
    auto linkedCopy = linked;
    map.Dispose();
    set.Dispose();
    list.Dispose();
    linked.Dispose();
    EXPECT_THROW(mapCopy.Count(), NativeNullReferenceException<IntMap>);
    EXPECT_THROW(setCopy.Add(1), NativeNullReferenceException<NativeHashSet<int>>);
    EXPECT_THROW(listCopy.Count(), NativeNullReferenceException<NativeList<int>>);
    EXPECT_THROW(linkedCopy.AddLast(1), NativeNullReferenceException<NativeLinkedList<int>>);
    NativeHashMap<int, int> live(4, AllocatorType::Persistent);
    // Convert refuses any handle that already points at a buffer, before it looks at the new
    // pointer. The handle therefore keeps its own map, which the Dispose below frees.
    EXPECT_THROW(live.Convert(mapCopy.ToPtr()), NativeConvertException<IntMap>);
    live.Dispose();
}

} // namespace
} // namespace framework::Native::core

#endif
