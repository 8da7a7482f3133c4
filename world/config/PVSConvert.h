// world/config/PVSConvert.h
//
// PVSConvert — the packing of a placed object's identity (the manifest id) into 32 bits: block x in bits 24 to 31,
// block z in bits 16 to 23, the visibility id inside the block in bits 0 to 15. The upper half alone is the PVS
// runtime's block index. ConvertToBlockCoords shifts x back arithmetically, so an x of 128 or more comes back
// negative; BlockGridIndex (z * blockCountX + x, both unsigned) is the index the visibility table and the object
// roots use. All pure.
#pragma once
#include <cstdint>

namespace Elvora {

// Two signed integers along x and z: block coordinates, grid sizes, block sizes.
struct Int2 {
    std::int32_t x = 0;
    std::int32_t z = 0;
    friend bool operator==(Int2, Int2) = default;
};
using BlockCoords = Int2;

struct PVSConvert {
    static constexpr std::int32_t ContvertBlockIndex(std::int32_t xblock, std::int32_t zblock) {
        return static_cast<std::int32_t>((static_cast<std::uint32_t>(zblock) << 16) |
                                         (static_cast<std::uint32_t>(xblock) << 24));
    }
    static constexpr std::int32_t ContvertBlockIndex(BlockCoords blockCoords) {
        return ContvertBlockIndex(blockCoords.x, blockCoords.z);
    }
    static constexpr std::uint32_t ContvertBlockIndex(std::uint32_t manifestID) { return manifestID & 0xFFFF0000u; }
    static constexpr BlockCoords ConvertToBlockCoords(std::int32_t blockIndex) {
        return {blockIndex >> 24, (blockIndex >> 16) & 0xFF};
    }
    static constexpr std::uint32_t ConvertVisibilityID(std::uint32_t manifestID) { return manifestID & 0xFFFFu; }
    static constexpr std::uint32_t ConvertManifestID(std::int32_t blockIndex, std::uint32_t visiblityId) {
        return static_cast<std::uint32_t>(blockIndex) | visiblityId;
    }
    // The block's place in a grid blockCountX wide; kept as a signed 16-bit value, as the tables store it.
    static constexpr std::int16_t BlockGridIndex(std::uint32_t manifestID, std::int32_t blockCountX) {
        const std::int32_t z = static_cast<std::int32_t>((manifestID >> 16) & 0xFFu);
        const std::int32_t x = static_cast<std::int32_t>(manifestID >> 24);
        return static_cast<std::int16_t>(z * blockCountX + x);
    }
    // Whether a block grid can be addressed by manifest ids: 1 to 256 blocks each way (one byte per coordinate).
    static constexpr bool GridFits(std::int32_t blockCountX, std::int32_t blockCountZ) {
        return blockCountX > 0 && blockCountZ > 0 && blockCountX <= 256 && blockCountZ <= 256;
    }
    // Whether the block bytes of a manifest id name a block inside a grid of the given size.
    static constexpr bool InGrid(std::uint32_t manifestID, std::int32_t blockCountX, std::int32_t blockCountZ) {
        const std::int32_t z = static_cast<std::int32_t>((manifestID >> 16) & 0xFFu);
        const std::int32_t x = static_cast<std::int32_t>(manifestID >> 24);
        return x < blockCountX && z < blockCountZ;
    }
};

} // namespace Elvora
