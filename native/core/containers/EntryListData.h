// native/core/containers/EntryListData.h
//
// EntryListData — one block of an entry store: a 16-byte header (the next block, the slot of this block's
// first entry, its entry count), then the entries of one contiguous range of slots. The blocks of a store form
// a chain in ascending slot order, the first block standing for the whole chain: [0, c0), [c0, c0 + c1), ...
// Blocks are zero-filled blocks of AllocatorManager and never move, so an entry's address holds until its store
// is disposed.
// Threads: none; the owning store's.
#pragma once
#include <cstddef>
#include <cstdint>

#include "native/core/containers/IEntry.h"
#include "native/core/memory/AllocatorType.h"

namespace framework::Native::core {

struct EntryListData {
    static constexpr int HEADER = 16;
    static constexpr const char* kNotFound = "can not find node={0} capacity={1} nextCapacity={2}";

    EntryListData* next;      // the following block; null in the last
    std::int32_t startOffset; // slot of this block's first entry
    std::int32_t capacity;    // entries in this block

    // A zero-filled block of `count` entries of `entrySize` bytes for the slots from `start`, unlinked.
    // AllocatorManager's errors when the kind or the size is refused.
    static EntryListData* CreateListData(AllocatorType allocator, int start, int count, int entrySize);
    // Links a new block (CreateListData) behind the last block of the chain that starts at `first`.
    static void AddNext(EntryListData* first, AllocatorType allocator, int start, int count, int entrySize);
    // The entry of slot `offset` (>= 0) in the chain at `first`; std::runtime_error(kNotFound) with the offset,
    // the first block's capacity and 0 when the chain ends before it. The first block is tried without a walk.
    template <IEntry E> static E* GetEntry(EntryListData* first, int offset, int entrySize) {
        if (offset < first->capacity)
            return reinterpret_cast<E*>(first->Entries() + static_cast<std::ptrdiff_t>(offset) * entrySize);
        return reinterpret_cast<E*>(LocateBeyondFirst(first, offset, entrySize));
    }
    // Frees every block of the chain, the first one last.
    static void Dispose(EntryListData* first);

    std::uint8_t* Entries() { return reinterpret_cast<std::uint8_t*>(this) + HEADER; }

private:
    // Reads the chain alone (pure), so that callers may keep what they read of the store in registers across it.
    [[gnu::pure]] static std::uint8_t* LocateBeyondFirst(EntryListData* first, int offset, int entrySize);
};

static_assert(sizeof(EntryListData) == EntryListData::HEADER && offsetof(EntryListData, next) == 0 &&
              offsetof(EntryListData, startOffset) == 8 && offsetof(EntryListData, capacity) == 12);

} // namespace framework::Native::core
