// ecs/UnmanagedChunk.h
//
// UnmanagedChunk — the byte layout of an entity record and its helpers; ComponentBlock — one component's block.
// Record (every record of a chunk has the chunk's unmanagedChunkSize bytes):
//   0-3 index (int32, 0 marks a free slot) | 4-7 flagVersion (int32) | 8 componentCount (uint8) |
//   9 validate (bool; 1 in every template, cleared by MarkRemove) | 10-11 unused |
//   12-35 flag buffer (FlagTypeBuffer: length 2, hash, two 64-bit words: 128 flags) |
//   36- the component blocks, back to back, no alignment.
// Block: 0-1 type (uint16) | 2-3 size (uint16) | 4-5 other (untouched) | 6 clear (uint8, 1 once removed in a
//   scratch record) | 7 unused | 8- `size` data bytes.
// Offsets are measured from the start of the component area; a component's data is record + 36 + offset + 8.
// Nothing here is aligned, so every field goes through memcpy, never a cast pointer.
#pragma once
#include <cstdint>
#include <cstring>

#include "ecs/FlagType.h"

namespace ECS {

struct ComponentBlock {
    static constexpr int HEADER = 8;
    static constexpr int kClearByte = 6;

    static std::uint16_t Type(const std::uint8_t* block) { return Read16(block); }
    static std::uint16_t Size(const std::uint8_t* block) { return Read16(block + 2); }
    static bool Cleared(const std::uint8_t* block) { return block[kClearByte] != 0; }
    static std::uint8_t* GetComponentPtr(std::uint8_t* block) { return block + HEADER; }
    static std::uint16_t Read16(const std::uint8_t* p) {
        std::uint16_t v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
};

class UnmanagedChunk {
public:
    static constexpr int FLAG_LEN = FlagTypeBuffer::kRecordWords;
    static constexpr int FLAG_OFFSET = 12;
    static constexpr int COMPONENT_HEADER = 8 + 28; // FlagTypeBuffer::HEADER + 28
    static constexpr int kCountByte = 8;
    static constexpr int kValidateByte = 9;

    static std::int32_t Index(const std::uint8_t* record) { return ReadInt(record); }
    static void SetIndex(std::uint8_t* record, std::int32_t index) { WriteInt(record, index); }
    static std::int32_t FlagVersion(const std::uint8_t* record) { return ReadInt(record + 4); }
    static void SetFlagVersion(std::uint8_t* record, std::int32_t version) { WriteInt(record + 4, version); }
    static int ComponentCount(const std::uint8_t* record) { return record[kCountByte]; }
    static void SetComponentCount(std::uint8_t* record, int count) {
        record[kCountByte] = static_cast<std::uint8_t>(count);
    }
    static bool Validate(const std::uint8_t* record) { return record[kValidateByte] != 0; }
    static void SetValidate(std::uint8_t* record, bool value) { record[kValidateByte] = value ? 1 : 0; }

    // Zeroes `size` bytes and sets the flag length to 2.
    static void Reset(std::uint8_t* record, int size);
    static std::uint8_t* GetflagMap(std::uint8_t* record) { return record + FLAG_OFFSET; }
    static void ResetFlagMap(std::uint8_t* record) { WriteInt(record + FLAG_OFFSET, FLAG_LEN); }
    // A block header: type id, size, clear 0.
    static void WriteComponent(std::uint8_t* record, int offset, int size, int id);
    // Copies `size` bytes from `src` over the block at `offset`.
    static void WriteComponent(std::uint8_t* record, int offset, const std::uint8_t* src, int size);
    static void ClearComponent(std::uint8_t* record, int offset) {
        ReadBlock(record, offset)[ComponentBlock::kClearByte] = 1;
    }
    static std::uint8_t* ReadBlock(std::uint8_t* record, int offset) { return record + COMPONENT_HEADER + offset; }
    static std::uint8_t* ReadComponentPtr(std::uint8_t* record, int offset) {
        return ReadBlock(record, offset) + ComponentBlock::HEADER;
    }

private:
    static std::int32_t ReadInt(const std::uint8_t* p) {
        std::int32_t v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    static void WriteInt(std::uint8_t* p, std::int32_t v) { std::memcpy(p, &v, sizeof v); }
};

inline void UnmanagedChunk::Reset(std::uint8_t* record, int size) {
    std::memset(record, 0, static_cast<std::size_t>(size));
    ResetFlagMap(record);
}

inline void UnmanagedChunk::WriteComponent(std::uint8_t* record, int offset, int size, int id) {
    std::uint8_t* block = ReadBlock(record, offset);
    const auto type = static_cast<std::uint16_t>(id);
    const auto bytes = static_cast<std::uint16_t>(size);
    std::memcpy(block, &type, 2);
    std::memcpy(block + 2, &bytes, 2);
    block[ComponentBlock::kClearByte] = 0;
}

inline void UnmanagedChunk::WriteComponent(std::uint8_t* record, int offset, const std::uint8_t* src, int size) {
    std::memcpy(ReadBlock(record, offset), src, static_cast<std::size_t>(size));
}

} // namespace ECS
