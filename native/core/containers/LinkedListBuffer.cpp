/*
 * Keeps a doubly linked list inside an entry store, using slot numbers as links and -1 for no
 * neighbour. Init must run first, since the other methods go through the store it allocates.
 * Adding and removing nodes rewires the neighbours and keeps head and tail in step.
 */
#include "native/core/containers/NativeLinkedList.h"

namespace framework::Native::core {

void LinkedListBuffer::Init(int capacity_, int valueSize, AllocatorType allocator) {
    tail = -1;
    _version = 0;
    head = -1;
    _entries = AllocatorManager::Alloc<EntryBuffer>(allocator, false);
    _entries->Init(allocator, valueSize + LinkedListEntry::HEADER, capacity_);
}

void LinkedListBuffer::Clear() {
    head = -1;
    tail = -1;
    _version += 1;
    _entries->Clear();
}

void LinkedListBuffer::Dispose() {
    _entries->Dispose();
    AllocatorManager::Free(_entries);
    _entries = nullptr;
}

void LinkedListBuffer::AllocMore(int newCapacity, AllocatorType allocator) {
    _entries->AllocMore(newCapacity, allocator);
}

LinkedListEntry* LinkedListBuffer::AddNodeEntry(LinkedListEntry* target, bool addToNext, int& slot) {
    LinkedListEntry* entry = _entries->AddNewEntry<LinkedListEntry>(slot, _version);
    entry->prev = -1;
    entry->SetNext(-1);
    entry->current = slot;
    // Without a target the node becomes both ends at once, so this case fits only an empty list.
    if (!target) {
        head = slot;
        tail = slot;
    } else if (addToNext) {
        if (LinkedListEntry* following = GetNodeEntry(target->next()))
            following->prev = slot;
        // The target's old link is copied before it is overwritten. Inserting slot 2 after 0 in
        // the list 0, 1 gives 0, 2, 1 and leaves tail at 1.
        entry->prev = target->current;
        entry->SetNext(target->next());
        target->SetNext(slot);
        if (tail == target->current)
            tail = slot;
    } else {
        if (LinkedListEntry* before = GetNodeEntry(target->prev))
            before->SetNext(slot);
        entry->prev = target->prev;
        entry->SetNext(target->current);
        target->prev = slot;
        if (head == target->current)
            head = slot;
    }
    return entry;
}

bool LinkedListBuffer::RemoveNodeEntry(LinkedListEntry* entry) {
    // Unlinking comes before the release: once the slot is free, its next link belongs to the free
    // list and no longer names a neighbour.
    const int c = entry->current;
    if (LinkedListEntry* before = GetNodeEntry(entry->prev))
        before->SetNext(entry->next());
    if (LinkedListEntry* following = GetNodeEntry(entry->next()))
        following->prev = entry->prev;
    if (c == head)
        head = entry->next();
    if (c == tail)
        tail = entry->prev;
    LinkedListEntry* released = _entries->RemoveEntry<LinkedListEntry>(c);
    if (!released)
        return false;
    released->prev = -1;
    return true;
}

} // namespace framework::Native::core
