#include "native/core/containers/EntryBuffer.h"

#include <stdexcept>

#include "native/core/memory/AllocatorManager.h"
#include "native/core/memory/CompositeFormat.h"
#include "native/core/memory/UnsafeUtility.h"

namespace framework::Native::core {

void EntryBuffer::Init(AllocatorType allocator, int entrySize, int capacity_) {
    _entrySize = UnsafeUtility::AlignSize(entrySize, 4);
    _dataList = EntryListData::CreateListData(allocator, 0, capacity_, _entrySize);
    capacity = capacity_;
    usecount = 0;
    _freecount = 0;
    _freelist = -1;
}

void EntryBuffer::RequireNoShrink(int newCapacity) const {
    // A smaller count would give a block of negative size, or a copy past the end of the new block.
    if (newCapacity < capacity)
        throw std::invalid_argument(Format(kShrinkRefused, capacity, newCapacity));
}

void EntryBuffer::AllocMore(int newCapacity, AllocatorType allocator) {
    RequireNoShrink(newCapacity);
    EntryListData::AddNext(_dataList, allocator, capacity, newCapacity - capacity, _entrySize);
    capacity = newCapacity;
}

void EntryBuffer::AllocMoreWithCopy(int newCapacity, AllocatorType allocator) {
    if (_dataList->next)
        throw std::runtime_error(kChainedCopyRefused);
    RequireNoShrink(newCapacity);
    EntryListData* old = _dataList;
    EntryListData* grown = EntryListData::CreateListData(allocator, 0, newCapacity, _entrySize);
    UnsafeUtility::MemCopy(old->Entries(), grown->Entries(),
                           static_cast<std::uint32_t>(old->capacity) * static_cast<std::uint32_t>(_entrySize));
    AllocatorManager::Free(old);
    _dataList = grown;
    capacity = newCapacity;
}

void EntryBuffer::Clear() {
    usecount = 0;
    _freecount = 0;
    _freelist = -1;
}

void EntryBuffer::Dispose() {
    if (!_dataList)
        return;
    EntryListData::Dispose(_dataList);
    _dataList = nullptr;
}

} // namespace framework::Native::core
