// world/pvs/PrecomputedVisibilityUtils.h
//
// PrecomputedVisibilityUtils — the visibility bit array and the id packings every PVS file and scene shares.
// A bit array for N culled objects has ceil(N / 64) words; id i is bit i & 63 of word i >> 6, bit 0 the least
// significant; a set bit is visible, a clear one culled, so the padding bits past N read as culled and callers drop
// ids that are not below N. LowestBit finds a word's lowest set bit through a 67-entry table of 2^k mod 67 (2 is a
// primitive root modulo 67); the diff and culled-list scans take bits lowest first by the processor's bit scan,
// which the table is checked at compile time to agree with for every bit (the 64-bit remainder per bit cost the
// scans twice the plain scan). All functions are pure and safe from any thread.
#pragma once
#include <array>
#include <bit>
#include <cstdint>
#include <span>
#include <vector>

namespace PVS {

namespace detail {
// table[(2^k) mod 67] = k for k = 0 .. 63.
constexpr std::array<std::uint8_t, 67> MakeLowestBitTable() {
    std::array<std::uint8_t, 67> t{};
    for (int k = 0; k < 64; ++k)
        t[(std::uint64_t{1} << k) % 67] = static_cast<std::uint8_t>(k);
    return t;
}
inline constexpr std::array<std::uint8_t, 67> kLowestBit = MakeLowestBitTable();

constexpr bool TableAgreesWithBitScan() {
    for (int k = 0; k < 64; ++k) {
        const std::uint64_t bit = std::uint64_t{1} << k;
        if (kLowestBit[bit % 67] != std::countr_zero(bit))
            return false;
    }
    return true;
}
static_assert(TableAgreesWithBitScan(), "the scans must find the bits the mod-67 table finds");
} // namespace detail

// A value pair declared for diff results; nothing fills it.
struct BitChange {
    std::int32_t index = 0;
    bool result = false;
};

// Integer 2-vector of ConvertRelativeCoords.
struct Int2 {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(Int2, Int2) = default;
};

class PrecomputedVisibilityUtils {
public:
    static std::int32_t GetBitArraySize(std::int32_t totalBits);
    static std::vector<std::uint64_t> AllocBitArray(std::int32_t totalBits);
    // False when the id's word lies beyond the array (or the id is negative).
    static bool TestBitArray(std::span<const std::uint64_t> bitArray, std::int32_t visibilityId);
    static void SetBitArray(std::span<std::uint64_t> bitArray, std::int32_t index);

    // Index of the lowest set bit of a non-zero word, through the mod-67 table (inline: the scans call it per bit).
    static int LowestBit(std::uint64_t b) { return detail::kLowestBit[(b - (b & (b - 1))) % 67]; }

    // Culled ids of `current` in ascending order into `result`, at most min(maxCount, result.size()).
    // Throws std::invalid_argument "calculate invisible : empty array or array length is zero!" on an empty array.
    static void CalculateInvisible(std::span<const std::uint64_t> current, std::span<std::int32_t> result,
                                   std::int32_t maxCount, std::int32_t& resultCount);
    // Ids whose bit differs, ascending, at most result.size(); the second form also gives each id's bit in
    // `current`. Throws std::invalid_argument "calculate diff : empty array or differnt array length" when the
    // lengths differ.
    static void CalculateBitArrayDiff(std::span<const std::uint64_t> prev, std::span<const std::uint64_t> current,
                                      std::span<std::int32_t> result, std::int32_t& resultCount);
    static void CalculateBitArrayDiff(std::span<const std::uint64_t> prev, std::span<const std::uint64_t> current,
                                      std::span<std::int32_t> result, std::span<bool> visible,
                                      std::int32_t& resultCount);
    // Fraction of culled ids below maxObjCount. Throws std::invalid_argument on an empty array.
    static float CalculateCullingRate(std::span<const std::uint64_t> current, std::int32_t maxObjCount);
    // The table's self-check: false on a duplicate residue.
    static bool TestHash();

    static std::int64_t ConvertManifestID(std::int32_t blockID, std::int32_t visibilityID);
    static std::int32_t ExtractBlockID(std::int64_t manifestId);
    static std::int32_t ExtractSceneID(std::int64_t manifestId);
    // Throws std::overflow_error when the low 32 bits are 2^31 or more.
    static std::int32_t ExtractVisibilityID(std::int64_t manifestId);
    static std::int32_t ConvertSceneBlockID(std::int32_t sceneID, std::int32_t xBlock, std::int32_t zBlock);
    static Int2 ConvertRelativeCoords(Int2 coords0, Int2 coords1);
    // The item-table index of a manifest id: its low 32 bits taken as signed.
    static std::int32_t ItemIndex(std::int64_t manifestId) { return static_cast<std::int32_t>(manifestId); }
};

} // namespace PVS
