// The primitives under the allocators: NativePtr, UnsafeUtility and its back end, object handles, NAssert,
// the layer's errors and composite formatting.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "native/core/memory/CompositeFormat.h"
#include "native/core/memory/NAssert.h"
#include "native/core/memory/NativeExceptions.h"
#include "native/core/memory/NativePtr.h"
#include "native/core/memory/UnsafeUtility.h"
#include "native/core/memory/tests/MemoryTestSupport.h"
#include "platform/testing/NamedCase.h"

namespace framework::Native::core {
namespace {

using testing::CountingUnsafe;
using testing::FreshLayer;

// Covers pointer arithmetic in bytes, hexadecimal text and comparison as a signed integer.
TEST(NativePtr, ArithmeticTextAndSignedOrder) {
    std::array<std::uint8_t, 16> bytes{};
    NativePtr p(bytes.data());
    EXPECT_EQ((p + 5).ToPointer(), bytes.data() + 5);
    EXPECT_EQ((p + 5 - 5), p);
    EXPECT_TRUE(NativePtr::Zero.IsNull());
    EXPECT_EQ(NativePtr::Zero.ToString(), "0");
    // The text is upper-case hexadecimal with no prefix, and zero is a single digit.
    EXPECT_EQ(NativePtr(static_cast<std::intptr_t>(0xABCDEF12)).ToString(), "ABCDEF12");
    // This value needs a 64-bit std::intptr_t; a narrower one would drop the top bit that the
    // ordering check depends on.
    const NativePtr high(static_cast<std::intptr_t>(0x8000000000000010ull));
    const NativePtr low(static_cast<std::intptr_t>(0x10));
    EXPECT_LT(high, low); // signed: the top bit set sorts first
    // Only the low 32 bits count, both here and in the hash. Folding the upper half into the hash
    // with xor would give 0x80000010 instead of 0x10.
    EXPECT_EQ(high.ToInt32(), 0x10);
    EXPECT_EQ(high.GetHashCode(), 0x10);
}

struct AlignCase : Vorex::Testing::NamedCase {
    int size;
    int alignment;
    int expected;
};

class AlignSizeTest : public ::testing::TestWithParam<AlignCase> {};

TEST_P(AlignSizeTest, RoundsUpToTheAlignment) {
    EXPECT_EQ(UnsafeUtility::AlignSize(GetParam().size, GetParam().alignment), GetParam().expected);
}

// A multiple of the alignment, zero included, stays as it is, and anything else goes up to the
// next one: 17 becomes 32 for 16, and 13 becomes 16 for 8.
const AlignCase kAlignCases[] = {
    {"Zero", 0, 16, 0}, {"Above", 17, 16, 32}, {"Exact", 16, 16, 16}, {"One", 1, 8, 8}, {"Eight", 13, 8, 16},
};
INSTANTIATE_TEST_SUITE_P(Cases, AlignSizeTest, ::testing::ValuesIn(kAlignCases), Vorex::Testing::CaseName{});

// The one-argument form has 16 built in. The input 16 guards against rounding that adds a full
// step to sizes already aligned.
TEST(BaseAllocatorAlign, RoundsToSixteen) {
    EXPECT_EQ(BaseAllocator::AlignSize(0), 0);
    EXPECT_EQ(BaseAllocator::AlignSize(1), 16);
    EXPECT_EQ(BaseAllocator::AlignSize(16), 16);
}

TEST(UnsafeUtility, BitmapAndCompare) {
    const std::int64_t src = 0b0111;
    const std::int64_t in = 0b0101;
    const std::int64_t out = 0b1000;
    // With a count of zero there is nothing to test, so even a bit that src lacks counts as
    // contained.
    EXPECT_TRUE(UnsafeUtility::BitmapContains(&src, &out, 0));
    EXPECT_TRUE(UnsafeUtility::BitmapContains(&src, &in, 1));
    // Bit 3 of out is not set in 0b0111, so one missing bit is enough for a false result.
    EXPECT_FALSE(UnsafeUtility::BitmapContains(&src, &out, 1));

    const std::uint8_t a[] = {1, 2, 3};
    const std::uint8_t b[] = {1, 2, 3};
    const std::uint8_t low[] = {0x01};
    const std::uint8_t high[] = {0xFF};
    EXPECT_EQ(UnsafeUtility::MemCompare(a, b, 3), 0);
    // Read as signed bytes, 0xFF would be -1 and sort before 0x01, which would turn both of these
    // results round.
    EXPECT_LT(UnsafeUtility::MemCompare(low, high, 1), 0); // bytes compare unsigned
    EXPECT_GT(UnsafeUtility::MemCompare(high, low, 1), 0);
}

TEST(UnsafeUtility, TypedFormsCountInElements) {
    std::int32_t values[6] = {1, 2, 3, 4, 5, 6};
    // Elements 0 to 2 land on 2 to 4. A plain ascending copy would overwrite element 2 before
    // reading it and leave 1, 2, 1, 2, 1, 6, so the 3 at index 4 shows that the overlap is
    // handled.
    UnsafeUtility::MemMove(values, 0, 2, 3u); // overlapping move of three elements
    EXPECT_EQ((std::array<int, 6>{values[0], values[1], values[2], values[3], values[4], values[5]}),
              (std::array<int, 6>{1, 2, 1, 2, 3, 6}));
    std::int32_t copy[6] = {};
    // Source and target indices are separate element offsets: values[1] and values[2], now 2 and
    // 1, go to copy[3] and copy[4].
    UnsafeUtility::MemCopy(values, 1, copy, 3, 2u);
    EXPECT_EQ(copy[3], 2);
    EXPECT_EQ(copy[4], 1);
    UnsafeUtility::ClearArray(values, 6u);
    // The first three elements of copy were never written and are still zero. The comparison has
    // to stop there, because copy[3] holds 2.
    EXPECT_EQ(UnsafeUtility::MemCompare(values, copy, 3u), 0);
    // The value is a byte pattern while the count is in elements: four 0xFF bytes make one int of
    // -1, and the next element must stay zero.
    UnsafeUtility::MemSet(values, 0xFF, 1u);
    EXPECT_EQ(values[0], -1);
    EXPECT_EQ(values[1], 0);
}

TEST(UnsafeUtility, LongFormsCountInWords) {
    const std::int64_t src[3] = {-1, 0x0102030405060708, 7};
    std::int64_t dst[4] = {0, 0, 0, 99};
    UnsafeUtility::MemCopy_long(src, dst, 3);
    EXPECT_EQ((std::array<std::int64_t, 4>{dst[0], dst[1], dst[2], dst[3]}),
              (std::array<std::int64_t, 4>{-1, 0x0102030405060708, 7, 99})); // the fourth word is untouched
    EXPECT_EQ(UnsafeUtility::MemCompare_long(src, dst, 3), 0);
    dst[2] = 8;
    // The only difference is in the third word, so a count of two must not see it and a count of
    // three must.
    EXPECT_EQ(UnsafeUtility::MemCompare_long(src, dst, 2), 0);
    EXPECT_NE(UnsafeUtility::MemCompare_long(src, dst, 3), 0);
    // The count is signed here, and a negative one is refused rather than turned into a huge
    // length.
    EXPECT_THROW(UnsafeUtility::MemCopy_long(src, dst, -1), std::out_of_range);
}

TEST(UnsafeUtility, LengthsBeyondASigned32BitCountAreRefused) {
    std::int64_t value = 7;
    // 2^29 eight-byte elements would wrap a 32-bit byte count to 0.
    EXPECT_THROW(UnsafeUtility::ClearArray(&value, 1u << 29), std::out_of_range);
    // 0x80000000 is one more than the largest signed 32-bit value. The check on value afterwards
    // shows that both calls refused before writing anything.
    EXPECT_THROW(UnsafeUtility::Clear(reinterpret_cast<std::uint8_t*>(&value), 0x80000000u), std::out_of_range);
    EXPECT_EQ(value, 7);
}

// Large clean blocks come as fresh pages while slots last and from the C heap after; each must read zero, also
// where the C heap hands back memory it kept dirty, and Free must give each block back the way it came.
TEST(DefaultUnsafe, CleanBlocksReadZeroHoweverTheyAreBackedAndFreeInAnyOrder) {
    DefaultUnsafe unsafe;
    const int large = static_cast<int>(DefaultUnsafe::kFreshPagesFrom);
    const auto zero = [](const std::uint8_t* block, int size) {
        return std::all_of(block, block + size, [](std::uint8_t b) { return b == 0; });
    };
    // The second round repeats the requests after the first has dirtied and freed its blocks, so a
    // clean request that trusted reused memory would fail here.
    for (int round = 0; round < 2; ++round) {
        std::vector<std::pair<std::uint8_t*, int>> blocks;
        for (int i = 0; i < DefaultUnsafe::kMappedSlots + 3; ++i) {
            // Every fourth block is small and the others start exactly at the fresh-page
            // threshold, growing by 16 with the index, so Free meets both kinds mixed together.
            const int size = i % 4 == 3 ? 64 : large + 16 * i;
            std::uint8_t* block = unsafe.Malloc(size, i % 5 != 4);
            // Every fifth block is requested without cleaning, so its contents are unspecified and
            // must not be checked.
            if (i % 5 != 4) {
                ASSERT_TRUE(zero(block, size)) << "round " << round << ", block " << i;
            }
            std::memset(block, 0xCD, static_cast<std::size_t>(size));
            blocks.emplace_back(block, size);
        }
        // Odd ones first, then the rest from the back: neither the order of taking nor of giving back matters.
        for (std::size_t i = 1; i < blocks.size(); i += 2)
            unsafe.Free(blocks[i].first);
        // The index is unsigned, so it is tested and then decremented in the condition; the body
        // sees size - 1 down to 0 without wrapping below zero.
        for (std::size_t i = blocks.size(); i-- > 0;) {
            if (i % 2 == 0)
                unsafe.Free(blocks[i].first);
        }
    }
}

TEST_F(FreshLayer, MemMoveOntoItselfNeverReachesTheBackEnd) {
    auto counting = std::make_shared<CountingUnsafe>();
    // The handle serves all UnsafeUtility calls, not just this test's, which is why it is reset at
    // the end.
    UnsafeUtility::SetUnsafeHandle(counting);
    std::uint8_t bytes[4] = {1, 2, 3, 4};
    UnsafeUtility::MemMove(bytes, 2, 2, 0x80000000u); // any length: no call, so no length check either
    std::int32_t ints[2] = {};
    UnsafeUtility::MemMove(ints, 1, 1, 100u);
    EXPECT_EQ(counting->moves, 0);
    // Different offsets must get through, even when the ranges overlap; otherwise a counter stuck
    // at zero would satisfy the check above.
    UnsafeUtility::MemMove(bytes, 0, 1, 2u);
    EXPECT_EQ(counting->moves, 1);
    UnsafeUtility::ResetUnsafeHandle();
}

TEST_F(FreshLayer, LeakCheckRaisesOnlyWhenTheBackEndReportsALeak) {
    // The back end in place before the swap reports no leak, so the error below can only come from
    // reportLeak.
    EXPECT_NO_THROW(UnsafeUtility::MemLeakCheck());
    auto counting = std::make_shared<CountingUnsafe>();
    counting->reportLeak = true;
    UnsafeUtility::SetUnsafeHandle(counting);
    try {
        UnsafeUtility::MemLeakCheck();
        FAIL() << "no leak reported";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), UnsafeUtility::kLeakMessage);
    }
    UnsafeUtility::ResetUnsafeHandle();
}

TEST(UnsafeUtility, Align4Check) {
    // The alignment of the array makes the offsets meaningful: with the start on a multiple of 8,
    // bytes + 4 is divisible by 4 and bytes + 2 is not.
    alignas(8) std::uint8_t bytes[8];
    EXPECT_NO_THROW(UnsafeUtility::Align4Check(NativePtr(bytes + 4)));
    EXPECT_THROW(UnsafeUtility::Align4Check(NativePtr(bytes + 2)), std::runtime_error);
}

struct Shape {
    virtual ~Shape() = default;
    int sides = 3;
};
struct Other {};

// Follows one handle through pinning, typed lookup, release and use after release. The counts near
// the end cover all pinned objects, so they rely on the fixture starting with none.
TEST_F(FreshLayer, RefObjectsKeepTheirObjectUntilFreed) {
    auto shape = std::make_shared<Shape>();
    // Watches the object without owning it. As shape is moved into the pin, the handle's entry
    // becomes the sole owner and expiry shows exactly when it lets go.
    std::weak_ptr<Shape> watch = shape;
    NativePtr handle = UnsafeUtility::PinRefObject(std::move(shape));
    ASSERT_FALSE(handle.IsNull());
    EXPECT_FALSE(watch.expired());
    EXPECT_EQ(UnsafeUtility::ConvertRefObject<Shape>(handle, false)->sides, 3);
    EXPECT_EQ(UnsafeUtility::ConvertRefObject<Other>(handle, false), nullptr); // not pinned as that type
    // Converting with true resets the variable passed in, so a second variable keeps the old value
    // for the stale-handle checks.
    NativePtr copy = handle;
    EXPECT_EQ(UnsafeUtility::ConvertRefObject<Shape>(handle, true)->sides, 3);
    EXPECT_TRUE(handle.IsNull());
    EXPECT_TRUE(watch.expired());
    // The freed handle reaches nothing, even after its slot serves another object.
    NativePtr next = UnsafeUtility::PinRefObject(std::make_shared<Shape>());
    EXPECT_EQ(UnsafeUtility::ConvertRefObject<Shape>(copy, false), nullptr);
    // Freeing a stale handle still zeroes the variable but must not release the object pinned
    // since, so the count stays at 1.
    UnsafeUtility::FreeRefObject(copy);
    EXPECT_TRUE(copy.IsNull());
    EXPECT_EQ(UnsafeUtility::RefObjectCount(), 1u);
    UnsafeUtility::FreeRefObject(next);
    EXPECT_EQ(UnsafeUtility::RefObjectCount(), 0u);

    NativePtr zero = NativePtr::Zero;
    // An empty pointer takes no entry and yields the zero handle, which both converting and
    // freeing accept without an error.
    EXPECT_EQ(UnsafeUtility::PinRefObject(std::shared_ptr<Shape>()), NativePtr::Zero);
    EXPECT_EQ(UnsafeUtility::ConvertRefObject<Shape>(zero, true), nullptr);
    UnsafeUtility::FreeRefObject(zero);
    EXPECT_TRUE(zero.IsNull());
}

TEST(NAssert, RaisesTheStatedErrors) {
    // Turns a call into the text of its error. A call that raises nothing gives "no error", so a
    // missing throw shows up as a text mismatch.
    auto message = [](auto&& call) {
        try {
            call();
        } catch (const std::exception& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    EXPECT_EQ(message([] { NAssert::IsTrue(false, "x"); }), "x Assert failed,value is False");
    EXPECT_EQ(message([] { NAssert::IsFalse(true, "x"); }), "x Assert failed,value is True");
    EXPECT_EQ(message([] { NAssert::NotAllocZero(0, "x"); }), "alloc mem size must greater zero, x");
    int value = 0;
    EXPECT_EQ(message([&] { NAssert::IsNull(&value, "x"); }), "pointer is not null,x");
    // A shared pointer goes to a different overload from the raw pointer above, with its own
    // wording.
    EXPECT_EQ(message([] { NAssert::IsNull(std::make_shared<int>(1), "x"); }), "Object is not null,x");
    EXPECT_EQ(message([] { NAssert::NotZero(0, "x"); }), "x size is zero");
    EXPECT_THROW(NAssert::NotNull(nullptr, "x"), std::logic_error);
    EXPECT_THROW(NAssert::NotNull(std::shared_ptr<int>(), "x"), std::logic_error);
    // Valid indices run from 0 to length - 1, so for a length of 3 the index 3 is already out and
    // 2 is the last one accepted.
    EXPECT_THROW(NAssert::ValidateArrayIndex(3, 3, "x"), std::out_of_range);
    EXPECT_THROW(NAssert::ValidateArrayIndex(-1, 3, "x"), std::out_of_range);
    // A ready-made exception must be thrown with its own type; copied into a base class, it would
    // no longer match std::invalid_argument.
    EXPECT_THROW(NAssert::IsTrue(false, std::invalid_argument("given")), std::invalid_argument);
    EXPECT_NO_THROW(NAssert::IsTrue(true, "x"));
    EXPECT_NO_THROW(NAssert::ValidateArrayIndex(2, 3, "x"));
}

TEST(NativeExceptions, MessagesNameTheKind) {
    EXPECT_STREQ(NativeMemAllocException(AllocatorType::Persistent, 12).what(),
                 "Native memory allocate error type=Persistent size=12");
    EXPECT_STREQ(NativeMemFreeException(AllocatorType::Temp, 3, 8).what(),
                 "Native memory free error type=Temp version=3 size=8");
    // A value outside the named types has no name to print, so the message falls back to its
    // number.
    EXPECT_STREQ(NativeAllocatorNullException(static_cast<AllocatorType>(-7)).what(),
                 "Native Allocator not find type=-7");
    // The type is given by typeid and must appear without its namespaces.
    EXPECT_STREQ(NativeAlignException(typeid(NativePtr), "EntityCache").what(),
                 "type=NativePtr is not align 4 in Native Struct EntityCache");
    EXPECT_STREQ(NativeOutOfMemoryException(64).what(), "system allocator fail size 64");
}

struct FormatCase : Vorex::Testing::NamedCase {
    const char* format;
    const char* expected; // null: a format error
};

class CompositeFormatTest : public ::testing::TestWithParam<FormatCase> {};

// Each format gets the same two arguments, "a" as hole 0 and 7 as hole 1, so {2} is already past
// the end.
TEST_P(CompositeFormatTest, FillsHolesOrRaises) {
    const FormatCase& c = GetParam();
    if (!c.expected) {
        EXPECT_THROW(Format(c.format, "a", 7), FormatException);
        return;
    }
    EXPECT_EQ(Format(c.format, "a", 7), c.expected);
}

// Doubled braces stand for one literal brace, so {{{0}}} reads as a brace, hole 0 and a brace. A
// positive width pads on the left and a negative one on the right. The part after a colon is
// accepted but has no effect, so X4 gives 7 and not 0007.
const FormatCase kFormatCases[] = {
    {"Holes", "{1}-{0}-{1}", "7-a-7"},    {"Escapes", "{{{0}}}", "{a}"},  {"Width", "[{1,3}][{0,-3}]", "[  7][a  ]"},
    {"FormatPartIgnored", "{1:X4}", "7"}, {"NoArgument", "{2}", nullptr}, {"Unclosed", "{0", nullptr},
    {"LoneClose", "a}b", nullptr},        {"NotANumber", "{x}", nullptr},
};
INSTANTIATE_TEST_SUITE_P(Cases, CompositeFormatTest, ::testing::ValuesIn(kFormatCases), Vorex::Testing::CaseName{});

} // namespace
} // namespace framework::Native::core
