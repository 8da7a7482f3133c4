// native/core/memory/MemChunk.h
//
// MemChunk — the 16-byte header in front of every chunk of a persistent heap. Chunks tile the carved region of
// their heap; `_prev` is the distance back to the previous chunk's start (0 for the first), so a chunk finds
// both neighbours without a search.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace framework::Native::core {

enum class ChunkState : std::int32_t { Invalidate = 0, Using = 1, Unused = 2 };

std::string ToString(ChunkState state);

struct MemChunk {
    static constexpr int HEADER = 16;
    static constexpr const char* kTextAddr = "(Addr:";
    static constexpr const char* kTextDataSize = " DataSize:";
    static constexpr const char* kTextState = " state:";
    static constexpr const char* kTextEnd = ")";
    static constexpr const char* kProfileHeap = "Heap:{0}";
    static constexpr const char* kProfileAddr = "( Addr:";

    std::int32_t _prev;      // bytes from the previous chunk's start to this one's; 0 for the first chunk
    std::int32_t _dataSize;  // bytes after the header; a multiple of 16
    std::int32_t _heapIndex; // the owning heap's index
    ChunkState _state;

    int allocSize() const { return _dataSize + HEADER; }
    std::uint8_t* rootPtr() { return reinterpret_cast<std::uint8_t*>(this); }
    std::uint8_t* dataPtr() { return rootPtr() + HEADER; }
    MemChunk* prevChunk() { return _prev == 0 ? nullptr : reinterpret_cast<MemChunk*>(rootPtr() - _prev); }
    // The following chunk, or none when this one ends at `heapEnd` (the end of the carved region).
    MemChunk* GetNextChunk(std::uint8_t* heapEnd) {
        std::uint8_t* next = rootPtr() + allocSize();
        return next == heapEnd ? nullptr : reinterpret_cast<MemChunk*>(next);
    }
    void CombineSize(int size) { _dataSize += size; }
    void SplitSize(int needAlloc) { _dataSize = needAlloc - HEADER; }
    void UpdatePrev(int prev) { _prev = prev; }
    void SetState(ChunkState state) { _state = state; }
    // Fills the header of a chunk of `totoalSize` bytes in all, in use.
    void Alloc(int heapIndex, int totoalSize, int prevOffset) {
        _prev = prevOffset;
        _dataSize = totoalSize - HEADER;
        _heapIndex = heapIndex;
        _state = ChunkState::Using;
    }
    // Clears every byte of the chunk, header included.
    static void FreeChunk(MemChunk* chunk) { std::memset(chunk, 0, static_cast<std::size_t>(chunk->allocSize())); }

    std::string ToString() const;
    void ProfileInfo(std::string& sb) const;
};

static_assert(sizeof(MemChunk) == 16);
static_assert(offsetof(MemChunk, _prev) == 0 && offsetof(MemChunk, _dataSize) == 4 &&
              offsetof(MemChunk, _heapIndex) == 8 && offsetof(MemChunk, _state) == 12);

} // namespace framework::Native::core
