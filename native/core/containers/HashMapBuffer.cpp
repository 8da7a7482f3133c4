/*
 * Does the map's set-up, removal by slot and growth, which need no key or value type, only byte
 * sizes and the entry header.
 */
#include "native/core/containers/HashMapBuffer.h"

#include "native/core/memory/AllocatorManager.h"

namespace framework::Native::core {

void HashMapBuffer::InitSized(int capacity_, int keySize, int entrySize, AllocatorType allocator) {
    version = 0;
    _keySize = keySize;
    // One bucket per slot: capacity() is read from the store, so both must get the same count.
    _buckets = detail::CreateBuckets(allocator, capacity_);
    _entries = AllocatorManager::Alloc<EntryBuffer>(allocator, false);
    _entries->Init(allocator, entrySize, capacity_);
}

bool HashMapBuffer::RemoveEntry(int index) {
    if (!_entries->RemoveEntry<HashMapEntry>(index))
        return false;
    version += 1;
    return true;
}

void HashMapBuffer::AllocMoreAndRehash(int newCapacity, AllocatorType allocator) {
    detail::GrowAndRehash<HashMapEntry>(_buckets, _entries, newCapacity, allocator);
    version += 1;
}

} // namespace framework::Native::core
