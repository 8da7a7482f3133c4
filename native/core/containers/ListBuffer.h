// native/core/containers/ListBuffer.h
//
// ListBuffer — the record behind a NativeList: an entry store holding one element per ListEntry entry, and an
// index array of slot numbers giving the list's order. Inserts and removals shift 4-byte slot numbers, never
// elements, and entries never move, so a reference to an element holds while the element is in the list.
// The owner allocates the record zero-filled, calls Init, and finally Dispose and frees the record.
// While the list has only been appended to (and trimmed at the end) since it was made or cleared, position p
// holds slot p (_reordered clear, in the record's padding), so the list's enumerator steps through the blocks
// instead of looking each position up; the index array holds the order all the same.
// version rises by one per step (taking an entry, placing it, releasing it, closing the gap, growing,
// clearing); the list's iterators read it.
// Threads: none; one thread at a time per buffer.
#pragma once
#include <cstddef>
#include <cstdint>

#include "native/core/containers/EntryBuffer.h"
#include "native/core/containers/IEntry.h"
#include "native/core/memory/AllocatorType.h"

namespace framework::Native::core {

struct ListBuffer {
    static constexpr const char* kRemoveAtFailed = "NativeList RemoveAt internal error";

    std::int32_t* _indexArray; // positions [0, count) hold slots in list order
    EntryBuffer* _entries;     // the elements' entries
    std::int32_t version;
    // 0 while every position holds its own slot number (a list only appended to, and trimmed at the end, since it
    // was made or cleared); 1 once an insert or a removal has reordered it. The index array holds the order
    // either way.
    std::int32_t _reordered;

    int capacity() const { return _entries->capacity; }
    int count() const { return _entries->count(); }
    bool isFull() const { return _entries->isFull(); }

    static std::uint8_t* GetValue(ListEntry* entry) {
        return reinterpret_cast<std::uint8_t*>(entry) + ListEntry::HEADER;
    }

    // `capacity` slots of `valueSize`-byte elements, version 0.
    void Init(int capacity, int valueSize, AllocatorType allocator);
    // Forgets every element; blocks, index array and capacity stay.
    void Clear();
    void Dispose();
    // Chains entries and replaces the index array up to `newCapacity`; nothing moves.
    void AllocMore(int newCapacity, AllocatorType allocator);
    ListEntry* AddNewEntry(int& slot);
    bool RemoveEntry(int slot);
    ListEntry* GetEntry(int slot) { return _entries->GetEntry<ListEntry>(slot); }
    // A new element at `position` (0 to count), the later ones moving up; growing by doubling when full. The
    // element's bytes are what its slot held.
    std::uint8_t* InsertValueAt(int position, AllocatorType allocator);
    // InsertValueAt(count) without a call while the store has a fresh slot and room (no freed slot to reuse, no
    // growth): the same slot, bytes and version; null, nothing changed, when InsertValueAt must do it.
    template <int kEntrySize = 0> [[gnu::always_inline]] std::uint8_t* TryAppendValue() {
        EntryBuffer& store = *_entries;
        const int slot = store.usecount;
        if (store._freecount != 0 || slot == store.capacity)
            return nullptr;
        // Appends fill the last block once the earlier ones are full; the one-block store needs no table.
        const detail::EntryBlockTable* table = store._blocks;
        ListEntry* entry = table && slot >= table->tail
                               ? reinterpret_cast<ListEntry*>(table->AtTail(slot, store.slots().Size<kEntrySize>()))
                               : store.slots().Linked<ListEntry, kEntrySize>(slot);
        store.usecount = slot + 1;
        entry->SetNext(-1);
        entry->SetHash(0);
        _indexArray[slot] = slot;
        version += 2; // taking the entry, placing it
        return GetValue(entry);
    }
    // Removes the element at `position`; std::runtime_error(kRemoveAtFailed) when its slot is not live.
    void RemoveValueAt(int position);
    // The element at `position`; kEntrySize: the entry size when the caller knows the element type, else 0.
    template <int kEntrySize = 0> std::uint8_t* GetValueAt(int position) {
        return GetValue(_entries->slots().Linked<ListEntry, kEntrySize>(_indexArray[position]));
    }
};

static_assert(sizeof(ListBuffer) == 24 && offsetof(ListBuffer, _indexArray) == 0 &&
              offsetof(ListBuffer, _entries) == 8 && offsetof(ListBuffer, version) == 16 &&
              offsetof(ListBuffer, _reordered) == 20);

} // namespace framework::Native::core
