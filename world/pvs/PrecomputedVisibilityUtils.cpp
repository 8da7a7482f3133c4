/*
 * Finds set, clear and differing bits in 64-bit words, and packs or unpacks the ids built on them.
 * The list scans for culled and changed ids prepare one word at a time and hand it to TakeBits,
 * which emits bit positions until the output is full. They zero their count before checking their
 * input, so a throw leaves the caller with an empty result.
 */
#include "world/pvs/PrecomputedVisibilityUtils.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace PVS {

namespace {

constexpr const char* kInvisibleError = "calculate invisible : empty array or array length is zero!";
constexpr const char* kDiffError = "calculate diff : empty array or differnt array length";
constexpr const char* kRateError = " CalculateCullingRate : empty array or array length is zero!";

} // namespace

std::int32_t PrecomputedVisibilityUtils::GetBitArraySize(std::int32_t totalBits) {
    // 0.015625 is 1 / 64: 64 bits give 1 word, 65 give 1.015625 and so 2, and 0 gives 0. The float
    // conversion is exact up to 2^24 bits.
    return static_cast<std::int32_t>(std::ceil(static_cast<float>(totalBits) * 0.015625f));
}

std::vector<std::uint64_t> PrecomputedVisibilityUtils::AllocBitArray(std::int32_t totalBits) {
    return std::vector<std::uint64_t>(static_cast<std::size_t>(std::max(0, GetBitArraySize(totalBits))), 0);
}

bool PrecomputedVisibilityUtils::TestBitArray(std::span<const std::uint64_t> bitArray, std::int32_t visibilityId) {
    if (visibilityId < 0 || static_cast<std::size_t>(visibilityId >> 6) >= bitArray.size())
        return false;
    // Id 70 is bit 6 of word 1. Ids in the padding of the last word are answered from their bit,
    // not refused.
    return (bitArray[static_cast<std::size_t>(visibilityId >> 6)] >> (visibilityId & 63)) & 1u;
}

void PrecomputedVisibilityUtils::SetBitArray(std::span<std::uint64_t> bitArray, std::int32_t index) {
    // Has no bounds check: index must be at least 0 and below 64 times the word count.
    bitArray[static_cast<std::size_t>(index / 64)] |= std::uint64_t{1} << (index & 63);
}

namespace {
// Calls emit(n, bit) for the set bits of `word` lowest first, n counting on from `n`, while n < limit. The scans
// count in a local and store the count once (written through the reference on every bit, the count was reloaded
// after each store into the int32 result), and a word that cannot reach the limit skips the per-bit check.
template <class Emit> void TakeBits(std::uint64_t word, std::size_t& n, std::size_t limit, Emit&& emit) {
    // limit - n is unsigned, so n must not exceed limit on entry; the callers' loop conditions
    // ensure it. A word has at most 64 set bits, so limit 100 with n 30 needs no check per bit,
    // while n 40 leaves 60 places and takes the checked loop.
    if (limit - n >= 64) {
        for (; word != 0; word &= word - 1)
            emit(n++, std::countr_zero(word));
        return;
    }
    for (; word != 0 && n < limit; word &= word - 1)
        emit(n++, std::countr_zero(word));
}
} // namespace

void PrecomputedVisibilityUtils::CalculateInvisible(std::span<const std::uint64_t> current,
                                                    std::span<std::int32_t> result, std::int32_t maxCount,
                                                    std::int32_t& resultCount) {
    resultCount = 0;
    if (current.empty())
        throw std::invalid_argument(kInvisibleError);
    const auto limit =
        static_cast<std::size_t>(std::clamp<std::int64_t>(maxCount, 0, static_cast<std::int64_t>(result.size())));
    std::size_t n = 0;
    // Inverting turns culled ids into set bits, padding included. For N = 3, word 0b101 and room
    // for three, the result is 1, 3, 4: ascending order puts the real ids first, so padding cannot
    // crowd them out.
    for (std::size_t w = 0; w < current.size() && n < limit; ++w)
        TakeBits(~current[w], n, limit,
                 [&](std::size_t k, int bit) { result[k] = static_cast<std::int32_t>(w * 64) + bit; });
    resultCount = static_cast<std::int32_t>(n);
}

void PrecomputedVisibilityUtils::CalculateBitArrayDiff(std::span<const std::uint64_t> prev,
                                                       std::span<const std::uint64_t> current,
                                                       std::span<std::int32_t> result, std::int32_t& resultCount) {
    resultCount = 0;
    if (prev.size() != current.size())
        throw std::invalid_argument(kDiffError);
    const std::size_t limit = result.size();
    std::size_t n = 0;
    // XOR leaves just the bits that differ: 0b0110 against 0b0011 gives 0b0101, ids 0 and 2. Two
    // empty arrays have equal lengths and give no ids.
    for (std::size_t i = 0; i < prev.size() && n < limit; ++i)
        TakeBits(prev[i] ^ current[i], n, limit,
                 [&](std::size_t k, int bit) { result[k] = static_cast<std::int32_t>(i * 64) + bit; });
    resultCount = static_cast<std::int32_t>(n);
}

void PrecomputedVisibilityUtils::CalculateBitArrayDiff(std::span<const std::uint64_t> prev,
                                                       std::span<const std::uint64_t> current,
                                                       std::span<std::int32_t> result, std::span<bool> visible,
                                                       std::int32_t& resultCount) {
    resultCount = 0;
    if (prev.size() != current.size())
        throw std::invalid_argument(kDiffError);
    const std::size_t limit = std::min(result.size(), visible.size());
    std::size_t n = 0;
    for (std::size_t i = 0; i < prev.size() && n < limit; ++i) {
        const std::uint64_t now = current[i];
        TakeBits(prev[i] ^ now, n, limit, [&](std::size_t k, int bit) {
            result[k] = static_cast<std::int32_t>(i * 64) + bit;
            // For prev 0b0110 and current 0b0011, id 0 gets true (now visible) and id 2 false (now
            // culled).
            visible[k] = (now >> bit) & 1u;
        });
    }
    resultCount = static_cast<std::int32_t>(n);
}

float PrecomputedVisibilityUtils::CalculateCullingRate(std::span<const std::uint64_t> current,
                                                       std::int32_t maxObjCount) {
    if (current.empty())
        throw std::invalid_argument(kRateError);
    std::int64_t count = 0;
    for (std::size_t w = 0; w < current.size(); ++w) {
        bool stop = false;
        for (std::uint64_t b = ~current[w]; b != 0; b &= b - 1) {
            // Ids rise from bit to bit, so the first one at or past maxObjCount ends the whole
            // count. For word 0b101 and maxObjCount 4, ids 1 and 3 count, 4 stops, and the rate is
            // 2 / 4 = 0.5.
            if (static_cast<std::int64_t>(w * 64) + std::countr_zero(b) >= maxObjCount) {
                stop = true;
                break;
            }
            ++count;
        }
        if (stop)
            break;
    }
    return static_cast<float>(count) / static_cast<float>(std::max(1, maxObjCount));
}

bool PrecomputedVisibilityUtils::TestHash() {
    std::array<bool, 67> seen{};
    for (int k = 0; k < 64; ++k) {
        const auto r = (std::uint64_t{1} << k) % 67;
        if (seen[r])
            return false;
        seen[r] = true;
    }
    return true;
}

std::int64_t PrecomputedVisibilityUtils::ConvertManifestID(std::int32_t blockID, std::int32_t visibilityID) {
    // visibilityID must not be negative, because its sign extension would fill the block half with
    // ones. Block 1 with id 8 gives 2^32 + 8.
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(static_cast<std::int64_t>(blockID)) << 32) |
           static_cast<std::int64_t>(visibilityID);
}

std::int32_t PrecomputedVisibilityUtils::ExtractBlockID(std::int64_t manifestId) {
    return static_cast<std::int32_t>(manifestId >> 32);
}

std::int32_t PrecomputedVisibilityUtils::ExtractSceneID(std::int64_t manifestId) {
    // The top 16 bits are the scene part that ConvertSceneBlockID puts into a block id; a scene of
    // 0x8000 or more comes back negative.
    return static_cast<std::int32_t>(manifestId >> 48);
}

std::int32_t PrecomputedVisibilityUtils::ExtractVisibilityID(std::int64_t manifestId) {
    const auto low = static_cast<std::uint32_t>(static_cast<std::uint64_t>(manifestId) & 0xffffffffu);
    if (low > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()))
        throw std::overflow_error("Arithmetic operation resulted in an overflow.");
    return static_cast<std::int32_t>(low);
}

std::int32_t PrecomputedVisibilityUtils::ConvertSceneBlockID(std::int32_t sceneID, std::int32_t xBlock,
                                                             std::int32_t zBlock) {
    // xBlock and zBlock must lie in 0..255, or they spill into the fields above them. Scene 5, x
    // 3, z 2 gives 0x00050302.
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(sceneID) << 16) |
                                     (static_cast<std::uint32_t>(xBlock) << 8) | static_cast<std::uint32_t>(zBlock));
}

Int2 PrecomputedVisibilityUtils::ConvertRelativeCoords(Int2 coords0, Int2 coords1) {
    // Equal coordinates map to (2, 2), so offsets of -2..2 on an axis map to 0..4; nothing is
    // clamped.
    return {coords1.x - coords0.x + 2, coords1.y - coords0.y + 2};
}

} // namespace PVS
