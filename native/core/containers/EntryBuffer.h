// native/core/containers/EntryBuffer.h
//
// EntryBuffer — the entry store under the list, linked-list and hash containers: fixed-size entries in a chain
// of EntryListData blocks, handed out by slot number (the entry's offset). Freed slots go on a free list and
// are reused last-in first-out before fresh slots, which are handed out in ascending order.
// The record lives in unmanaged memory: its owner allocates it (AllocatorManager), calls Init, adds and
// removes entries, grows it before it is full, and finally calls Dispose and frees the record.
// What a caller must know:
// - Entries never move. Growth (AllocMore) chains a block; an entry's address holds until Dispose.
// - A slot is found in constant time however many blocks the chain has: beside the chain, a store that grew
//   keeps a table of its blocks (EntryBlockTable) from which the slot's entry follows by arithmetic. That holds
//   for growth by at least doubling, as every owner grows; a store grown in smaller steps walks its chain.
// - A slot named by one of the owner's own links (a bucket chain, an order array) was handed out and lies inside
//   the capacity: Slots::Linked locates it without At's bound test (kept in NATIVE_DEBUG builds), and
//   ReleaseLive frees a live slot the owner has already located, as RemoveEntry would.
// - _capacityInverse is the capacity's inverse for HashHelper::FastModulo, kept with every change of capacity,
//   for the hash owners' buckets.
// - AddNewEntry never grows the store: the owner decides (on isFull, or on needExpand for hash owners). An add
//   to a full store raises EntryListData's locate error with the counters unchanged.
// - A fresh or reused entry has next = -1 and the given hash; the rest keeps what the slot held (zeros for a
//   never-used slot, the previous payload for a reused one).
// - usecount is a high-water mark: removing the topmost used slot lowers it by that one slot only, instead of
//   filing the slot.
// - GetEntry and RemoveEntry answer null, changing nothing, for a negative offset, an offset beyond capacity, a
//   store with no live entry and a freed slot. GetEntry of a never-used slot inside capacity gives the slot as
//   it lies; RemoveEntry refuses it.
// The entry operations are templates over the owner's header type (IEntry.h).
// Threads: none. One thread at a time per store, and per owning container.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "native/core/containers/EntryListData.h"
#include "native/core/containers/HashHelper.h"
#include "native/core/containers/IEntry.h"
#include "native/core/memory/AllocatorType.h"

namespace framework::Native::core {

namespace detail {

// Where the slots of a chained store lie, beside the chain, so that a slot's entry is found by arithmetic: one row
// per power of two 2^p below the capacity, for the slots [2^p, 2^(p+1)) (row 0: slots 0 and 1). A row holds the
// first slot of the one block that may begin inside its range (past the range when none does) and, for each of
// the two blocks, the address slot 0 would have in it, so that the entry of slot s is origin + s x entry size.
// That covers every store whose blocks at least double the slots before them, as every owner here grows
// (doubling, or the next table prime past double); a store grown otherwise has no table and walks its chain.
// One allocation from the store's kind, replaced at every growth; the chain stays the record of the blocks.
struct EntryBlockTable {
    static constexpr int kMaxRows = 32;

    // Row p (of `rows`) in columns of fixed size, so that a row is read by its index with no scaling by a row
    // size. origin[0] serves the slots below split, origin[1] those from split.
    std::uintptr_t origin[2][kMaxRows];
    std::int32_t split[kMaxRows]; // slots from here lie in the later block
    std::int32_t rows;
    // The store's entry bytes lie from kScatteredStoreBytes up to kScatteredStoreLimit: the size at which lookups
    // in no order choose a slot's block without a branch (HashCore.h's FindEntry). Kept here, beside the rows
    // that lookup reads, so that a lookup tests one byte instead of working out the store's size.
    bool scattered;

    static constexpr std::int64_t kScatteredStoreBytes = std::int64_t{512} << 10;
    static constexpr std::int64_t kScatteredStoreLimit = std::int64_t{16} << 20;

    // The last block: its first slot and the address slot 0 would have in it. A store that is filled in slot order
    // (a list's appends) takes its fresh slots there until it grows again, found without a row.
    std::int32_t tail;
    std::uintptr_t tailOrigin;

    // The entry of slot `offset`, 0 <= offset < the store's capacity: a row, a comparison and a choice of two
    // origins. For walks in slot order (a list's positions), where the comparison's branch is predicted.
    std::uint8_t* At(int offset, int entrySize) const {
        const int row = RowOf(offset);
        return Entry(offset < split[row] ? origin[0][row] : origin[1][row], offset, entrySize);
    }
    // At for slots in no order (a hash chain): the comparison indexes the origin column instead of steering a
    // branch, since such slots fall on either side of a split alike and the mispredictions cost more than the
    // lookup's misses.
    std::uint8_t* AtScattered(int offset, int entrySize) const {
        const int row = RowOf(offset);
        return Entry(origin[offset >= split[row]][row], offset, entrySize);
    }

    // At for a slot of the last block (offset >= tail).
    std::uint8_t* AtTail(int offset, int entrySize) const { return Entry(tailOrigin, offset, entrySize); }

    // A table of the chain at `first` (of `capacity` slots) from `allocator`, or null when some range of a row
    // holds more than one block's start.
    static EntryBlockTable* Build(EntryListData* first, int capacity, int entrySize, AllocatorType allocator);

private:
    static int RowOf(int offset) { return 31 ^ std::countl_zero(static_cast<std::uint32_t>(offset) | 1u); }
    static std::uint8_t* Entry(std::uintptr_t origin, int offset, int entrySize) {
        return reinterpret_cast<std::uint8_t*>(origin +
                                               static_cast<std::uintptr_t>(offset) * static_cast<unsigned>(entrySize));
    }
};

} // namespace detail

struct EntryBuffer {
    static constexpr const char* kShrinkRefused = "entry store capacity {0} can not shrink to {1}";
    static constexpr const char* kChainedCopyRefused = "a chained entry store can not be copied into one block";

    EntryListData* _dataList;         // the first block; null after Dispose
    std::int32_t capacity;            // slots over all blocks
    std::int32_t usecount;            // slots [0, usecount) have been handed out at least once
    std::int32_t _freelist;           // the most recently freed slot, -1 when none
    std::int32_t _freecount;          // slots on the free list
    std::int32_t _entrySize;          // bytes per entry, a multiple of 4
    detail::EntryBlockTable* _blocks; // null while the store is one block, and after growth in small steps
    std::uint64_t _capacityInverse;   // HashHelper::ModuloInverse(capacity)

    // The entry size Init stores for entries of header E and `payload` bytes after it.
    template <IEntry E> static constexpr int EntrySizeFor(int payload) { return (E::HEADER + payload + 3) / 4 * 4; }

    // An empty store of `capacity` slots of `entrySize` bytes (rounded up to a multiple of 4) in one block.
    void Init(AllocatorType allocator, int entrySize, int capacity);

    int count() const { return usecount - _freecount; }
    bool isFull() const { return count() == capacity; }
    // count / capacity >= 0.75, in single precision.
    bool needExpand() const { return static_cast<float>(count()) / static_cast<float>(capacity) >= 0.75f; }

    // Takes the most recently freed slot, or the next fresh one, writes its number to `offset` and returns its
    // entry with next = -1 and hash = `hash`.
    template <IEntry E> E* AddNewEntry(int& offset, int hash) {
        offset = -1;
        E* entry;
        if (_freecount < 1) {
            offset = usecount;
            entry = Locate<E>(offset);
            usecount += 1;
        } else {
            offset = _freelist;
            entry = Locate<E>(offset);
            _freelist = entry->next();
            _freecount -= 1;
        }
        entry->SetNext(-1);
        entry->SetHash(hash);
        return entry;
    }
    // The live entry of slot `offset`, or null (see above).
    template <IEntry E> E* GetEntry(int offset) {
        if (offset < 0 || offset >= capacity || count() == 0)
            return nullptr;
        E* entry = Locate<E>(offset);
        return entry->hash() < 0 ? nullptr : entry;
    }
    // Frees slot `offset` and returns its entry (hash -1, the rest as it was), or null and nothing changed.
    template <IEntry E> E* RemoveEntry(int offset) {
        if (offset >= usecount)
            return nullptr;
        E* entry = GetEntry<E>(offset);
        if (!entry)
            return nullptr;
        ReleaseLive(offset, entry);
        return entry;
    }
    // RemoveEntry for an owner that already holds the live entry of slot `offset` (found by its own walk): the
    // same freeing without locating the slot again.
    template <IEntry E> void ReleaseLive(int offset, E* entry) {
        if (offset + 1 == usecount) {
            usecount = offset;
        } else {
            entry->SetNext(_freelist);
            _freelist = offset;
            _freecount += 1;
        }
        entry->SetHash(-1);
    }

    // Where the slots lie, read once from the record: for walks over many slots (a bucket chain, the used
    // slots), which keep it in registers. Valid until the store grows.
    struct Slots {
        const detail::EntryBlockTable* table;
        EntryListData* first;
        std::int32_t capacity;
        std::int32_t entrySize;

        // By the table within the capacity; by the chain in a store without a table, and for the locate error.
        // An owner that knows its entry size at compile time (kEntrySize, equal to entrySize) saves the
        // multiplication by a loaded size on every step of a walk.
        template <IEntry E, int kEntrySize = 0> E* At(int offset) const {
            if (table) {
                if (static_cast<unsigned>(offset) < static_cast<unsigned>(capacity))
                    return reinterpret_cast<E*>(table->At(offset, Size<kEntrySize>()));
                return EntryListData::GetEntry<E>(first, offset, Size<kEntrySize>());
            }
            return EntryListData::GetEntry<E>(first, offset, Size<kEntrySize>());
        }
        // The entry of a slot that one of the owner's own links names (a bucket chain, a list's order array):
        // such a slot was handed out, so it lies inside the capacity and the lookups' hot loops skip At's bound
        // test. NATIVE_DEBUG builds keep the test, raising At's locate error beyond the capacity.
        // kScattered: the owner's walk visits slots in no order (a bucket chain), so the table picks the block
        // without a branch (EntryBlockTable::AtScattered).
        template <IEntry E, int kEntrySize = 0, bool kScattered = false> E* Linked(int offset) const {
            if (table)
                return LinkedGrown<E, kEntrySize, kScattered>(offset);
            return EntryListData::GetEntry<E>(first, offset, Size<kEntrySize>());
        }
        // Linked for a store known to have a table.
        template <IEntry E, int kEntrySize = 0, bool kScattered = false> E* LinkedGrown(int offset) const {
#ifdef NATIVE_DEBUG
            if (static_cast<unsigned>(offset) >= static_cast<unsigned>(capacity))
                return EntryListData::GetEntry<E>(first, offset, Size<kEntrySize>());
#endif
            if constexpr (kScattered)
                return reinterpret_cast<E*>(table->AtScattered(offset, Size<kEntrySize>()));
            return reinterpret_cast<E*>(table->At(offset, Size<kEntrySize>()));
        }
        template <int kEntrySize> int Size() const {
#ifdef NATIVE_DEBUG
            if (kEntrySize != 0 && kEntrySize != entrySize)
                throw std::logic_error("entry size of the walk differs from the store's");
#endif
            return kEntrySize != 0 ? kEntrySize : entrySize;
        }
    };
    Slots slots() const {
        return {_blocks, _dataList, capacity, _entrySize};
    }

    // The entry of slot `offset` as it lies, live or free, without the checks of GetEntry: for owners walking
    // their own links or the used slots. The locate error of EntryListData beyond the last block.
    template <IEntry E> E* EntryAt(int offset) {
        return Locate<E>(offset);
    }

    // Chains a zero-filled block for the slots [capacity, newCapacity); nothing moves.
    // std::invalid_argument(kShrinkRefused), nothing changed, for a newCapacity below capacity.
    void AllocMore(int newCapacity, AllocatorType allocator);
    // Replaces the one block by one of newCapacity slots holding a copy of every entry: entries move.
    // std::runtime_error(kChainedCopyRefused) when the store has grown by chaining (the later blocks would be
    // lost), std::invalid_argument(kShrinkRefused) for a newCapacity below capacity; nothing changed either way.
    void AllocMoreWithCopy(int newCapacity, AllocatorType allocator);
    // Forgets every entry; blocks and their bytes stay.
    void Clear();
    // Frees every block.
    void Dispose();

private:
    template <IEntry E> E* Locate(int offset) {
        return slots().At<E>(offset);
    }
    void RequireNoShrink(int newCapacity) const;
    void SetCapacity(int newCapacity);
};

static_assert(sizeof(EntryBuffer) == 48 && offsetof(EntryBuffer, _dataList) == 0 &&
              offsetof(EntryBuffer, capacity) == 8 && offsetof(EntryBuffer, usecount) == 12 &&
              offsetof(EntryBuffer, _freelist) == 16 && offsetof(EntryBuffer, _freecount) == 20 &&
              offsetof(EntryBuffer, _entrySize) == 24 && offsetof(EntryBuffer, _blocks) == 32 &&
              offsetof(EntryBuffer, _capacityInverse) == 40);

} // namespace framework::Native::core
