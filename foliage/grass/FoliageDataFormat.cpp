/*
 * Serialises grass blocks into one byte buffer, low byte first whatever the host's byte order.
 * Room for the header and both index tables is reserved as zeros, then each block's index entry is
 * patched in and its payload appended at the end. The header goes in last, because its maxima are
 * known only after all blocks have been walked.
 */
#include "foliage/grass/FoliageDataFormat.h"

#include <algorithm>

namespace Foliage::DataFormat {

namespace {

template <typename T> void Put(std::vector<std::uint8_t>& out, T value) {
    using U = std::make_unsigned_t<T>;
    // Shifting the unsigned form keeps negative values well defined: int16 -2 becomes 0xFFFE and
    // is stored as FE FF.
    const auto bits = static_cast<U>(value);
    for (std::size_t i = 0; i < sizeof(T); ++i)
        out.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
}

template <typename T> void PutAll(std::vector<std::uint8_t>& out, const std::vector<T>& values) {
    for (T value : values)
        Put(out, value);
}

// Overwrites bytes that already exist and never grows the buffer, so at + sizeof(T) must not
// exceed out.size().
template <typename T> void PutAt(std::vector<std::uint8_t>& out, std::size_t at, T value) {
    std::vector<std::uint8_t> bytes;
    Put(bytes, value);
    std::copy(bytes.begin(), bytes.end(), out.begin() + static_cast<std::ptrdiff_t>(at));
}

} // namespace

std::vector<std::uint8_t> WriteFoliageData(const std::vector<BasicsBlock>& basics,
                                           const std::vector<DetailBlock>& details, bool multiTier) {
    const std::size_t basicsIndex = kHeaderSize;
    const std::size_t detailIndex = basicsIndex + kEntrySize * basics.size();
    // With 2 basics blocks and 1 detail block the tables start at 20 and 44, and the first payload
    // at 56.
    std::vector<std::uint8_t> out(detailIndex + kEntrySize * details.size(), 0);
    std::int32_t maxOffset = 0, maxHeight = 0, maxView = 0;
    for (std::size_t i = 0; i < basics.size(); ++i) {
        const BasicsBlock& block = basics[i];
        const auto T = multiTier ? static_cast<std::int32_t>(block.tierOffsets.size()) : 0;
        const auto H = static_cast<std::int32_t>(block.heights.size());
        const std::size_t entry = basicsIndex + kEntrySize * i;
        // The position has to be taken before the payload is appended: out.size() is where that
        // payload will begin.
        PutAt(out, entry, static_cast<std::int32_t>(out.size()));
        PutAt(out, entry + 4, T);
        // H is the only length stored for three arrays, so lightmaps and shadowMasks must match
        // heights in size.
        PutAt(out, entry + 8, H);
        if (multiTier)
            PutAll(out, block.tierOffsets);
        PutAll(out, block.heights);
        PutAll(out, block.lightmaps);
        PutAll(out, block.shadowMasks);
        maxOffset = std::max(maxOffset, T);
        maxHeight = std::max(maxHeight, H);
    }
    for (std::size_t i = 0; i < details.size(); ++i) {
        const DetailBlock& block = details[i];
        const auto V = static_cast<std::int32_t>(block.counts.size());
        const auto S = static_cast<std::int32_t>(block.scales.size());
        const std::size_t entry = detailIndex + kEntrySize * i;
        PutAt(out, entry, static_cast<std::int32_t>(out.size()));
        PutAt(out, entry + 4, V);
        PutAt(out, entry + 8, S);
        PutAll(out, block.bitLayers);
        PutAll(out, block.dataOffsets);
        PutAll(out, block.counts);
        PutAll(out, block.scales);
        // One maximum bounds both lists: V 40 and S 55 give 55.
        maxView = std::max({maxView, V, S});
    }
    const std::int32_t header[5] = {static_cast<std::int32_t>(basicsIndex), static_cast<std::int32_t>(detailIndex),
                                    maxOffset, maxHeight, maxView};
    for (std::size_t i = 0; i < 5; ++i)
        PutAt(out, 4 * i, header[i]);
    return out;
}

} // namespace Foliage::DataFormat
