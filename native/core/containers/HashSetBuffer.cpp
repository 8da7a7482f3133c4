/*
 * Sets up the set's bucket array and entry store, frees entries by slot and grows both, counting
 * each successful removal and growth in version.
 */
#include "native/core/containers/NativeHashSet.h"

namespace framework::Native::core {

void HashSetBuffer::Init(int capacity_, int keySize, AllocatorType allocator) {
    version = 0;
    _entries = AllocatorManager::Alloc<EntryBuffer>(allocator, false);
    // An entry is header plus key, its size not rounded up here to any alignment.
    _entries->Init(allocator, keySize + SetEntry::HEADER, capacity_);
    _buckets = detail::CreateBuckets(allocator, capacity_);
}

bool HashSetBuffer::RemoveEntry(int index) {
    if (!_entries->RemoveEntry<SetEntry>(index))
        return false;
    version += 1;
    return true;
}

void HashSetBuffer::AllocMoreAndRehash(int newCapacity, AllocatorType allocator) {
    detail::GrowAndRehash<SetEntry>(_buckets, _entries, newCapacity, allocator);
    version += 1;
}

} // namespace framework::Native::core
