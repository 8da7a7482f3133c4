// NativeBitMap: words and bits, the cached hash against the content rule, SetAll, equality and hash by
// content across buffers, Contains, and the signed text form.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>

#include "native/core/containers/NativeBitMap.h"
#include "native/core/containers/tests/ContainerTestSupport.h"

namespace framework::Native::core {
namespace {

using testing::ManagerTest;

// The content hash computed from the words, independently of the cached one.
std::int32_t ContentHash(const NativeBitMap& bitmap) {
    // Each word is folded by XOR of its low and high halves, and the folded words are XORed
    // together. Bits 32 apart in a word therefore cancel: a word with bits 0 and 32 set gives 1 ^
    // 1 = 0.
    std::uint32_t hash = 0;
    for (int i = 0; i < bitmap.Length(); ++i) {
        const auto word = static_cast<std::uint64_t>(bitmap.GetDataPtr()[i]);
        hash ^= static_cast<std::uint32_t>(word) ^ static_cast<std::uint32_t>(word >> 32);
    }
    return static_cast<std::int32_t>(hash);
}

// Keeps a handle to every bitmap handed out, so a test can end early without disposing its own. A
// test may also dispose its copy itself, which means that Dispose has to accept a buffer already
// released through another handle.
class NativeBitMapTest : public ManagerTest {
protected:
    NativeBitMap Make(int words, AllocatorType kind = AllocatorType::Persistent) {
        // The handle is returned by value because a later push_back may move the vector's
        // elements. The copy still refers to the same buffer, so bits set through it are seen by
        // the stored handle.
        made.push_back(NativeBitMap(words, kind));
        return made.back();
    }
    void TearDown() override {
        for (NativeBitMap& bitmap : made)
            bitmap.Dispose();
        ManagerTest::TearDown();
    }
    std::vector<NativeBitMap> made;
};

TEST_F(NativeBitMapTest, WordsHoldTheBitsAndPrintSigned) {
    NativeBitMap bitmap = Make(2);
    EXPECT_EQ(bitmap.Length(), 2);
    for (int i = 0; i < 128; ++i)
        ASSERT_FALSE(bitmap.Get(i)) << i;
    EXPECT_EQ(bitmap.GetHashCode(), 0);
    EXPECT_EQ(bitmap.ToString(), "NativeBitMap PrintFlags: [0]:0;[1]:0;");

    // Bit i lives in word i / 64 at position i % 64. Bit 64 is thus the lowest bit of word 1, and
    // bit 63 the sign bit of word 0, which is why that word prints as the smallest 64-bit integer.
    bitmap.Set(64, true);
    EXPECT_EQ(bitmap.GetDataPtr()[0], 0);
    EXPECT_EQ(bitmap.GetDataPtr()[1], 1);
    bitmap.Set(63, true);
    EXPECT_EQ(bitmap.GetDataPtr()[0], std::numeric_limits<std::int64_t>::min());
    EXPECT_TRUE(bitmap.Get(63));
    EXPECT_TRUE(bitmap.Get(64));
    EXPECT_FALSE(bitmap.Get(62));
    EXPECT_EQ(bitmap.ToString(), "NativeBitMap PrintFlags: [0]:-9223372036854775808;[1]:1;");
    bitmap.Dispose();
    EXPECT_EQ(bitmap.ToString(), "NativeBitMap PrintFlags:  Null ");
}

TEST_F(NativeBitMapTest, HashFollowsTheContentRule) {
    NativeBitMap bitmap = Make(1);
    bitmap.Set(0, true);
    EXPECT_EQ(bitmap.GetHashCode(), 1);
    bitmap.Set(32, true); // both halves of the word are 1
    EXPECT_EQ(bitmap.GetHashCode(), 0);
    // Setting a bit that is already set must leave the hash alone. An update that flipped the hash
    // bit on every call would give 1 here.
    bitmap.Set(0, true); // already set
    EXPECT_EQ(bitmap.GetHashCode(), 0);
    bitmap.Set(32, false);
    EXPECT_EQ(bitmap.GetHashCode(), 1);

    // Any sequence of sets keeps the cached hash equal to the hash of the words.
    NativeBitMap many = Make(5);
    // The fixed seed repeats the same draws, so a failing step can be reached again.
    std::mt19937 random(7);
    for (int step = 0; step < 2000; ++step) {
        // Five words hold 320 bits. About a third of the steps clear a bit, so the run mixes real
        // changes with calls that change nothing.
        many.Set(static_cast<int>(random() % 320), random() % 3 != 0);
        ASSERT_EQ(many.GetHashCode(), ContentHash(many)) << "step " << step;
    }
    many.Clear();
    EXPECT_EQ(many.GetHashCode(), 0);
    EXPECT_EQ(ContentHash(many), 0);
}

TEST_F(NativeBitMapTest, SetAllAgreesWithSettingEveryBit) {
    NativeBitMap all = Make(3);
    NativeBitMap bitByBit = Make(3, AllocatorType::System);
    // Gives the bitmap a nonzero hash of 32 first, so SetAll has to replace the cached value. A
    // full word folds to 0xFFFFFFFF ^ 0xFFFFFFFF = 0, which makes the right hash 0.
    all.Set(5, true);
    all.SetAll(true);
    for (int i = 0; i < 192; ++i)
        bitByBit.Set(i, true);
    for (int i = 0; i < 192; ++i)
        ASSERT_TRUE(all.Get(i)) << i;
    EXPECT_EQ(all.GetHashCode(), bitByBit.GetHashCode());
    EXPECT_EQ(all.GetHashCode(), ContentHash(all));
    EXPECT_TRUE(all == bitByBit);
    // A single change after SetAll shows that the hash it left is a correct base for later
    // updates. Bit 100 is bit 36 of word 1 and folds to bit 4, so both hashes go from 0 to 16.
    all.Set(100, false);
    bitByBit.Set(100, false);
    EXPECT_TRUE(all == bitByBit);
    EXPECT_EQ(all.GetHashCode(), bitByBit.GetHashCode());

    all.SetAll(false);
    EXPECT_EQ(all.GetHashCode(), 0);
    EXPECT_TRUE(all == Make(3));
}

TEST_F(NativeBitMapTest, EqualityIsByContent) {
    NativeBitMap a = Make(2);
    NativeBitMap b = Make(2, AllocatorType::Temp);
    a.Set(3, true);
    b.Set(3, true);
    EXPECT_TRUE(a == b);
    EXPECT_EQ(a.GetHashCode(), b.GetHashCode());
    b.Set(100, true);
    EXPECT_TRUE(a != b);
    // The copy replaces the target's words instead of merging them, so bit 100 disappears from b,
    // and the cached hash has to follow.
    a.CopyTo(b);
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(b.Get(100));
    EXPECT_EQ(b.GetHashCode(), a.GetHashCode());

    // Same hash, different words: the words decide.
    NativeBitMap c = Make(2);
    NativeBitMap d = Make(2);
    // The low and high halves are 1 and 2 in c, 2 and 1 in d. Both fold to 3, so an equality that
    // stopped at the hash would be wrong.
    c.Set(0, true);
    c.Set(33, true);
    d.Set(1, true);
    d.Set(32, true);
    ASSERT_EQ(c.GetHashCode(), d.GetHashCode());
    EXPECT_FALSE(c == d);
    // Same words as far as they go, different word counts.
    EXPECT_FALSE(Make(1) == Make(2));

    EXPECT_TRUE(NativeBitMap::Null == NativeBitMap());
    EXPECT_FALSE(a == NativeBitMap::Null);
    EXPECT_FALSE(NativeBitMap::Null == a);
}

// One bitmap contains another if it has at least as many words and every bit set in the other is
// also set in it. Extra bits or words on the containing side do not matter.
TEST_F(NativeBitMapTest, ContainsTestsEverySetBitOfTheOther) {
    NativeBitMap big = Make(2);
    NativeBitMap small = Make(1);
    big.Set(1, true);
    big.Set(70, true);
    EXPECT_TRUE(big.Contains(small)); // all zero, fewer words
    EXPECT_TRUE(big.Contains(Make(2)));
    EXPECT_FALSE(small.Contains(Make(2))); // more words, even zero ones
    small.Set(1, true);
    EXPECT_TRUE(big.Contains(small));
    small.Set(2, true);
    EXPECT_FALSE(big.Contains(small));
    NativeBitMap same = Make(2);
    big.CopyTo(same);
    EXPECT_TRUE(big.Contains(same));
    // Bit 127 is the top bit of the last word, so the comparison has to reach the end of the
    // buffer. The reverse test still holds because same kept all the bits of big.
    same.Set(127, true);
    EXPECT_FALSE(big.Contains(same));
    EXPECT_TRUE(same.Contains(big));
}

} // namespace
} // namespace framework::Native::core
