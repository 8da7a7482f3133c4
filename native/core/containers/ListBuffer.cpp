/*
 * Pairs each change of the entry store with one of the index array: inserting takes a slot, then
 * opens a gap for its number; removing releases the slot, then closes the gap. Init and AllocMore
 * size the store and the index array alike, so a list that fills the store still has a position
 * for every slot.
 */
#include "native/core/containers/ListBuffer.h"

#include <stdexcept>

#include "native/core/memory/AllocatorManager.h"
#include "native/core/memory/UnsafeUtility.h"

namespace framework::Native::core {

void ListBuffer::Init(int capacity_, int valueSize, AllocatorType allocator) {
    version = 0;
    _reordered = 0;
    _indexArray = AllocatorManager::AllocArray<std::int32_t>(capacity_, allocator, false);
    _entries = AllocatorManager::Alloc<EntryBuffer>(allocator, false);
    _entries->Init(allocator, valueSize + ListEntry::HEADER, capacity_);
}

void ListBuffer::Clear() {
    version += 1;
    _reordered = 0;
    _entries->Clear();
}

void ListBuffer::Dispose() {
    _entries->Dispose();
    AllocatorManager::Free(_entries);
    _entries = nullptr;
    AllocatorManager::Free(_indexArray);
    _indexArray = nullptr;
}

void ListBuffer::AllocMore(int newCapacity, AllocatorType allocator) {
    // Read before the store grows, because capacity() comes from the store and the copy below must
    // cover only the old index array.
    const int old = capacity();
    _entries->AllocMore(newCapacity, allocator);
    std::int32_t* grown = AllocatorManager::AllocArray<std::int32_t>(newCapacity, allocator, false);
    UnsafeUtility::MemCopy(_indexArray, grown, static_cast<std::uint32_t>(old));
    AllocatorManager::Free(_indexArray);
    _indexArray = grown;
    version += 1;
}

ListEntry* ListBuffer::AddNewEntry(int& slot) {
    ListEntry* entry = _entries->AddNewEntry<ListEntry>(slot, 0);
    version += 1;
    return entry;
}

bool ListBuffer::RemoveEntry(int slot) {
    if (!_entries->RemoveEntry<ListEntry>(slot))
        return false;
    version += 1;
    return true;
}

std::uint8_t* ListBuffer::InsertValueAt(int position, AllocatorType allocator) {
    const int n = count();
    if (n == capacity())
        AllocMore(n * 2, allocator);
    int slot = -1;
    ListEntry* entry = AddNewEntry(slot);
    // With order 0, 1, 2 and no freed slot, an insert at 1 takes slot 3 and moves two numbers,
    // giving 0, 3, 1, 2.
    if (position < n)
        UnsafeUtility::MemMove(_indexArray, position, position + 1, static_cast<std::uint32_t>(n - position));
    _indexArray[position] = slot;
    // An append can also break the match of slot and position, when it reuses a freed slot.
    if (position < n || slot != position)
        _reordered = 1;
    version += 1;
    return GetValue(entry);
}

void ListBuffer::RemoveValueAt(int position) {
    // Taken before the release, so n - 1 is still the last occupied position.
    const int n = count();
    if (!RemoveEntry(_indexArray[position]))
        throw std::runtime_error(kRemoveAtFailed);
    // Removing the last position leaves no gap, so _reordered keeps its value.
    if (position < n - 1) {
        UnsafeUtility::MemMove(_indexArray, position + 1, position, static_cast<std::uint32_t>(n - 1 - position));
        _reordered = 1;
    }
    version += 1;
}

} // namespace framework::Native::core
