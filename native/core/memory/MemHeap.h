// native/core/memory/MemHeap.h
//
// MemHeap — one heap of the persistent allocator: one large block from UnsafeUtility, carved front to back
// into chunks (a bump pointer over the untouched rest), with released chunks merged with free neighbours and
// filed by size class in the heap's Catalogue. Bytes are cleared as they are absorbed or given back to the
// untouched region, but only those that can be non-zero: a released chunk's own bytes, and the header and stale
// bytes (Word::stale) of a free neighbour, whose other bytes were cleared when it absorbed them. The heap's
// memory is zero-filled at Init, so the untouched region always reads zero and a chunk carved from it needs no
// clearing; a chunk taken from the catalogue is reused memory and counts as dirty throughout.
// Invariants (under the lock): the chunks of [0, allocPos) tile it; each chunk's _prev is the allocSize of the
// chunk before it; no two Unused chunks are adjacent; no Unused chunk ends at allocPos; every Unused chunk is
// filed under its data size.
// Threads: RentMem and ReturnMem take the heap's lock for their whole run. mem() and totalSize() are fixed
// from Init to Dispose and may be read without it.
#pragma once
#include <cstdint>
#include <mutex>
#include <string>

#include "native/core/memory/Catalogue.h"
#include "native/core/memory/MemChunk.h"
#include "native/core/memory/Pool.h"

namespace framework::Native::core {

class MemHeap {
public:
    static constexpr int MIN_ALLOC_SIZE = 16;
    static constexpr const char* kProfileHeap = "==============Heap_{0}============\n";
    static constexpr const char* kProfileAddress = "Address:[{0}]";
    static constexpr const char* kProfileTotal = " Total:[{0}]";
    static constexpr const char* kProfileAlloc = " Alloc:[{0}]";
    static constexpr const char* kProfileLastAlloc = " LastAlloc:[{0}]";
    static constexpr const char* kProfilePool = "\n=========Pool=========\n";
    static constexpr const char* kProfileCatalogue = "\n=========Catalogue=========\n";

    // The heap memory is taken first, so a failed allocation leaves the heap as it was.
    void Init(int size, std::uint8_t index, std::int32_t* lv3Target);
    // Releases catalogue, pool and memory; returns the highest allocPos reached.
    int Dispose();
    // A chunk of `size` data bytes (a multiple of 16), or null when neither the untouched region nor the
    // catalogue has one. `fresh` tells whether its data reads zero (carved from the untouched region).
    MemChunk* RentMem(int size, bool& fresh);
    MemChunk* RentMem(int size) {
        bool fresh = false;
        return RentMem(size, fresh);
    }
    void ReturnMem(MemChunk* chunk);

    int totalSize() const { return _totalSize; }
    int remainSize() const { return _totalSize - _allocPos; }
    int allocPos() const { return _allocPos; }
    int lastAllocPos() const { return _lastAllocPos; }
    int maxAllocSize() const { return _maxAllocSize; }
    std::uint8_t* endChunk() const { return _mem + _allocPos; }
    std::uint8_t* mem() const { return _mem; }
    std::uint8_t index() const { return _index; }
    // For inspection under no concurrent use (tests, diagnostics).
    Catalogue& catalogue() { return _catalogue; }
    Pool& pool() { return _pool; }
    std::mutex& syncRoot() { return _syncRoot; }
    void ProfileInfo(std::string& sb);

private:
    void SplitWord(Word* word, int needAllocSize);
    // Clears the header and the first `stale` data bytes of `chunk`, whose other bytes read zero already.
    static void ClearChunk(MemChunk* chunk, int stale);
    MemChunk* TryCombineWord(MemChunk* curChunk, MemChunk*& preChunk, MemChunk*& nextChunk, int& preChunkSize,
                             int& nextChunkSize);

    std::mutex _syncRoot;
    std::uint8_t* _mem = nullptr;
    Pool _pool;
    Catalogue _catalogue;
    std::int32_t _totalSize = 0;
    std::int32_t _maxAllocSize = 0;
    std::int32_t _allocPos = 0;
    std::int32_t _lastAllocPos = 0;
    std::uint8_t _index = 0;
};

} // namespace framework::Native::core
