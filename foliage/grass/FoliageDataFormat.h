// foliage/grass/FoliageDataFormat.h
//
// The layout of a grass data file ("foliagedata_" + GUID + ".bytes"), for the reader and for the build-side
// writer (the content builder links this alone). All numbers little-endian:
//  - header (20 bytes): basics index position, detail index position, and the three block maxima (tier words,
//    height samples, (cell, layer) entries);
//  - two index tables of one 12-byte entry per block (payload position and two counts);
//  - basics payload: T tier words (multi-tier files only), H int16 heights, H lightmap words, H shadow-mask words;
//  - detail payload: D x D layer-bit words, D x D entry offsets, V count bytes, S uint16 scales.
// WriteFoliageData lays out blocks in that form: index tables right after the header, then the basics payloads
// and the detail payloads in block order; the maxima are those of the blocks given (tier words 0 for a
// single-tier file).
// Threads: stateless.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Foliage::DataFormat {

inline constexpr std::size_t kHeaderSize = 20;
inline constexpr std::size_t kEntrySize = 12;
inline constexpr float kHeightScale = 32766.0f;
inline constexpr float kScaleScale = 65535.0f;
inline constexpr std::uint32_t kTierMask = 0x3F;
inline constexpr std::uint32_t kNoWord = 0xFFFFFFFFu;
inline constexpr const char* kFilePrefix = "foliagedata_";
inline constexpr const char* kFileSuffix = ".bytes";

struct BasicsBlock {
    std::vector<std::uint32_t> tierOffsets; // empty in a single-tier file
    std::vector<std::int16_t> heights;
    std::vector<std::uint32_t> lightmaps;   // one per height
    std::vector<std::uint32_t> shadowMasks; // one per height
};

struct DetailBlock {
    std::vector<std::uint32_t> bitLayers;   // D x D
    std::vector<std::uint32_t> dataOffsets; // D x D
    std::vector<std::uint8_t> counts;
    std::vector<std::uint16_t> scales;
};

std::vector<std::uint8_t> WriteFoliageData(const std::vector<BasicsBlock>& basics,
                                           const std::vector<DetailBlock>& details, bool multiTier);

} // namespace Foliage::DataFormat
