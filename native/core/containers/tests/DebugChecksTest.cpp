// The containers' index and length checks, which exist only in NATIVE_DEBUG builds (the handle checks are in
// HandleProtocolTest): each bad call raises its argument error with the exact text, and changes nothing.
#include <gtest/gtest.h>

#ifdef NATIVE_DEBUG

#include <functional>
#include <string>

#include "native/core/containers/ContainerExceptions.h"
#include "native/core/containers/NativeArray.h"
#include "native/core/containers/NativeArrayFix.h"
#include "native/core/containers/NativeBitMap.h"
#include "native/core/containers/tests/ContainerTestSupport.h"

namespace framework::Native::core {
namespace {

using testing::ManagerTest;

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

TEST_F(DebugChecksTest, ArrayIndices) {
    ExpectRefused([&] { array[3]; }, "native array index out of range index:3 length:3");
    ExpectRefused([&] { array[-1]; }, "native array index out of range index:-1 length:3");
    EXPECT_NO_THROW(array[2]);
}

TEST_F(DebugChecksTest, GrowableArrayIndices) {
    ExpectRefused([&] { growable[2]; }, "native array index out of range index=2 len=2");
    ExpectRefused([&] { growable.GetRef(-1); }, "native array index out of range index=-1 len=2");
    ExpectRefused([&] { growable.RemoveAtSwapBack(2); }, "native array index out of range index=2 len=2");
    ExpectRefused([&] { growable.InsertAt(3, 9); }, "native array insert index out of range index=3 len=2");
    ExpectRefused([&] { growable.InsertAt(-1, 9); }, "native array insert index out of range index=-1 len=2");
    EXPECT_EQ(growable.CopyToArray(), (std::vector<int>{1, 2}));
    growable.Clear();
    ExpectRefused([&] { growable.RemoveAt(0); }, "native array index out of range index=0 len=0");
    EXPECT_EQ(growable.Count(), 0);
    growable.InsertAt(0, 5);
    EXPECT_EQ(growable[0], 5);
}

TEST_F(DebugChecksTest, BitmapIndicesAndLengths) {
    ExpectRefused([&] { bitmap.Set(128, true); }, "NativeBitMap index out of range");
    ExpectRefused([&] { bitmap.Get(-1); }, "NativeBitMap index out of range");
    EXPECT_EQ(bitmap.GetHashCode(), 0);
    NativeBitMap longer(3, AllocatorType::Persistent);
    ExpectRefused([&] { bitmap.CopyTo(longer); }, "Arg_ArrayLengthsDiffer");
    longer.Dispose();
    EXPECT_NO_THROW(bitmap.Set(127, true));
}

} // namespace
} // namespace framework::Native::core

#endif
