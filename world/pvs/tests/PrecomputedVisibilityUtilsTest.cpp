// The bit array, its scans and the id packings: the listed results, the error texts, and the mod-67 lowest-bit
// table against the standard bit scan.
#include "world/pvs/PrecomputedVisibilityUtils.h"

#include <algorithm>
#include <bit>
#include <gtest/gtest.h>
#include <span>
#include <stdexcept>
#include <vector>

#include "platform/log/Log.h"
#include "world/pvs/PVSMD5.h"

using namespace PVS;
using U = PrecomputedVisibilityUtils;

namespace {

// The count starts at -1, so a scan that never writes it can't pass for one that found nothing.
// The vector is cut to that count, so its size tells how many ids were reported, not the cap.
std::vector<std::int32_t> Invisible(std::vector<std::uint64_t> bits, int maxCount, std::size_t cap = 256) {
    std::vector<std::int32_t> out(cap);
    std::int32_t n = -1;
    U::CalculateInvisible(bits, out, maxCount, n);
    out.resize(static_cast<std::size_t>(n));
    return out;
}

// Sizes round up: 65 ids need (65 + 63) / 64 = 2 words, and id 64 is bit 0 of word 1. Tests
// outside the array, by a negative id or a word past the end, read as not visible.
TEST(PrecomputedVisibilityUtils, BitArrayHasCeilWordsAndPaddingReadsCulled) {
    EXPECT_EQ(U::GetBitArraySize(0), 0);
    EXPECT_EQ(U::GetBitArraySize(64), 1);
    EXPECT_EQ(U::GetBitArraySize(65), 2);
    auto bits = U::AllocBitArray(65);
    ASSERT_EQ(bits.size(), 2u);
    U::SetBitArray(bits, 64);
    EXPECT_EQ(bits[1], 1u);
    EXPECT_TRUE(U::TestBitArray(bits, 64));
    EXPECT_FALSE(U::TestBitArray(bits, 65));
    EXPECT_FALSE(U::TestBitArray(bits, 128)); // word beyond the array
    EXPECT_FALSE(U::TestBitArray(bits, -1));
    // Padding ids 65..127 come out of the culled scan behind the real ones.
    auto culled = Invisible(bits, 1000);
    // Two words hold 128 bits and only bit 64 is set, which leaves 127. Ids 0..63 fill slots
    // 0..63, so slot 64 holds 65.
    EXPECT_EQ(culled.size(), 127u);
    EXPECT_EQ(culled[63], 63);
    EXPECT_EQ(culled[64], 65);
}

TEST(PrecomputedVisibilityUtils, InvisibleAndDiffGiveTheListedResults) {
    EXPECT_TRUE(Invisible({~0ull, ~0ull}, 100).empty());
    EXPECT_EQ(Invisible({0, 0}, 3), (std::vector<std::int32_t>{0, 1, 2}));
    EXPECT_EQ(Invisible({0}, 100, 2), (std::vector<std::int32_t>{0, 1})); // capped by the result array

    // The two words differ in 0b1100, hence ids 2 and 3. The flags follow the current word: bit 2
    // is set there, bit 3 is clear.
    std::vector<std::uint64_t> prev{0b1010}, cur{0b0110};
    std::vector<std::int32_t> ids(8);
    bool visible[8];
    std::int32_t n = -1;
    U::CalculateBitArrayDiff(prev, cur, ids, n);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(ids[0], 2);
    EXPECT_EQ(ids[1], 3);
    U::CalculateBitArrayDiff(prev, cur, ids, visible, n);
    ASSERT_EQ(n, 2);
    EXPECT_TRUE(visible[0]);
    EXPECT_FALSE(visible[1]);
    // A full result array stops the whole scan.
    std::vector<std::int32_t> one(1);
    // Word 0 differs at ids 0 and 1, word 1 at id 64. A scan that left only the current word when
    // full would go on to id 64 and overrun the single slot.
    U::CalculateBitArrayDiff(std::vector<std::uint64_t>{0, 0}, std::vector<std::uint64_t>{3, 1}, one, n);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(one[0], 0);
    std::vector<std::uint64_t> none;
    // Two empty arrays have equal length and count as no difference, whereas CalculateInvisible
    // throws on an empty array.
    U::CalculateBitArrayDiff(none, none, ids, n);
    EXPECT_EQ(n, 0);
}

// Every bit of three words differs: each result capacity, around a word's 64 bits and the total, takes exactly
// the first ids in order and writes nothing past the capacity.
TEST(PrecomputedVisibilityUtils, ScansStopExactlyAtTheResultCapacity) {
    // The middle word has every even bit set, 32 in all, so this pair differs in 64 + 32 + 64 =
    // 160 ids, while prev against flipped differs in all 192.
    const std::vector<std::uint64_t> prev(3, 0), cur{~0ull, 0x5555555555555555ull, ~0ull};
    const std::vector<std::uint64_t> flipped{~0ull, ~0ull, ~0ull};
    for (const std::size_t capacity : {0u, 1u, 63u, 64u, 65u, 128u, 191u, 192u, 300u}) {
        SCOPED_TRACE(capacity);
        // Eight extra slots with a marker value lie behind the capacity given to the scans, so a
        // write past the end shows up as a changed marker.
        std::vector<std::int32_t> ids(capacity + 8, -7);
        std::vector<std::uint8_t> raw(capacity + 8, 9); // bools with a sentinel byte
        auto* visible = reinterpret_cast<bool*>(raw.data());
        std::int32_t n = -1;
        U::CalculateBitArrayDiff(prev, flipped, std::span(ids).first(capacity), n);
        const auto expected = static_cast<std::int32_t>(std::min<std::size_t>(capacity, 192));
        ASSERT_EQ(n, expected);
        U::CalculateBitArrayDiff(prev, cur, std::span(ids).first(capacity), std::span(visible, capacity), n);
        // The smaller of capacity and 160 wins: capacity 128 gives 128, but 191 and 300 both give
        // 160.
        ASSERT_EQ(n, std::min<std::int32_t>(expected, 64 + 32 + 64));
        for (std::int32_t k = 0; k < n; ++k) {
            const std::int32_t id = ids[static_cast<std::size_t>(k)];
            // The id is split back into word and bit to find its flag. Id 66 is bit 2 of word 1,
            // which is set; id 65 is clear in both arrays and is not reported.
            ASSERT_EQ(visible[k], ((cur[static_cast<std::size_t>(id / 64)] >> (id % 64)) & 1u) != 0) << id;
        }
        for (std::size_t k = capacity; k < ids.size(); ++k) {
            ASSERT_EQ(ids[k], -7);
            ASSERT_EQ(raw[k], 9);
        }
        // All words of prev are zero, so each id counts as invisible. The cap of 1000 is above
        // 192, which leaves the capacity or the array's end as the limit.
        U::CalculateInvisible(prev, std::span(ids).first(capacity), 1000, n);
        ASSERT_EQ(n, expected);
        for (std::int32_t k = 0; k < n; ++k)
            ASSERT_EQ(ids[static_cast<std::size_t>(k)], k);
    }
    std::vector<std::int32_t> ids(4);
    std::int32_t n = -1;
    U::CalculateInvisible(prev, ids, -1, n);
    EXPECT_EQ(n, 0) << "a negative cap takes nothing";
}

TEST(PrecomputedVisibilityUtils, ScansRefuseEmptyOrUnequalArraysWithTheirTexts) {
    std::vector<std::int32_t> ids(4);
    // Starting from 7 shows that the count is set to 0 before the throw, so a caller who catches
    // it does not read an old count.
    std::int32_t n = 7;
    try {
        U::CalculateInvisible({}, ids, 4, n);
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "calculate invisible : empty array or array length is zero!");
        EXPECT_EQ(n, 0);
    }
    try {
        U::CalculateBitArrayDiff(std::vector<std::uint64_t>{1}, std::vector<std::uint64_t>{1, 2}, ids, n);
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "calculate diff : empty array or differnt array length");
    }
    try {
        U::CalculateCullingRate({}, 4);
        FAIL();
    } catch (const std::invalid_argument& e) {
        // The leading space belongs to the expected text, as the comparison is exact.
        EXPECT_STREQ(e.what(), " CalculateCullingRate : empty array or array length is zero!");
    }
}

TEST(PrecomputedVisibilityUtils, CullingRateCountsClearBitsBelowTheObjectCount) {
    EXPECT_FLOAT_EQ(U::CalculateCullingRate(std::vector<std::uint64_t>{0b0101}, 4), 0.5f);
    EXPECT_FLOAT_EQ(U::CalculateCullingRate(std::vector<std::uint64_t>{0, 0}, 70), 1.0f);
    EXPECT_FLOAT_EQ(U::CalculateCullingRate(std::vector<std::uint64_t>{0}, 0), 0.0f);
}

TEST(PrecomputedVisibilityUtils, LowestBitTableAgreesWithTheBitScan) {
    EXPECT_TRUE(U::TestHash());
    for (int k = 0; k < 64; ++k) {
        // Bit k and all bits above it are set, so the answer must be k whatever lies higher.
        // Shifting by 64 is undefined, hence the separate case for k = 63.
        const std::uint64_t b = (std::uint64_t{1} << k) | (k < 63 ? ~0ull << (k + 1) : 0);
        EXPECT_EQ(U::LowestBit(b), std::countr_zero(b)) << k;
    }
}

// A manifest id keeps the block in its high 32 bits and the visibility id in the low 32. A low
// half of 0x80000000 does not fit a signed 32-bit id and throws.
TEST(PrecomputedVisibilityUtils, IdPackings) {
    EXPECT_EQ(U::ExtractBlockID((std::int64_t{7} << 32) | 5), 7);
    EXPECT_EQ(U::ExtractVisibilityID((std::int64_t{7} << 32) | 5), 5);
    EXPECT_THROW(U::ExtractVisibilityID(0x80000000ll), std::overflow_error);
    EXPECT_EQ(U::ConvertManifestID(3, 9), (std::int64_t{3} << 32) | 9);
    // The scene sits above the low 16 bits of the block id: 0x12345 >> 16 is 1.
    EXPECT_EQ(U::ExtractSceneID(std::int64_t{0x12345} << 32), 0x1);
    EXPECT_EQ(U::ConvertSceneBlockID(2, 3, 4), (2 << 16) | (3 << 8) | 4);
    EXPECT_EQ(U::ConvertRelativeCoords({10, 10}, {9, 12}), (Int2{1, 4}));
    EXPECT_EQ(U::ItemIndex((std::int64_t{1} << 32) + 5), 5);
}

TEST(PVSMD5, RecordIsTheLengthPrefixedString) {
    EXPECT_EQ(PVSMD5::Encode("abc"), (std::vector<std::uint8_t>{3, 'a', 'b', 'c'}));
    const std::string longer(200, 'x');
    const auto rec = PVSMD5::Encode(longer);
    ASSERT_EQ(rec.size(), 202u);
    // The length is stored seven bits at a time, lowest first, with the top bit meaning more
    // follows. 200 gives 72 | 0x80 = 0xC8, then 200 >> 7 = 1, so the record is 2 + 200 bytes.
    EXPECT_EQ(rec[0], 0xC8);
    EXPECT_EQ(rec[1], 0x01);
    EXPECT_EQ(PVSMD5::ReadMD5(rec), longer);

    Platform::LogCapture log;
    auto truncated = rec;
    // The prefix still says 200 but 199 bytes remain, so the read yields an empty string and logs
    // an error.
    truncated.pop_back();
    EXPECT_EQ(PVSMD5::ReadMD5(truncated), "");
    // Each byte has its top bit set, so the length never ends; this read must fail too, which
    // makes the second error.
    const std::vector<std::uint8_t> endless{0xff, 0xff, 0xff, 0xff, 0xff, 0xff};
    EXPECT_EQ(PVSMD5::ReadMD5(endless), "");
    EXPECT_EQ(log.Count(Platform::LogLevel::Error), 2u);
    EXPECT_TRUE(log.HasContaining(Platform::LogLevel::Error, "read pvs md5 failed ! :"));
}

} // namespace
