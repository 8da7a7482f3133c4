#include "native/core/containers/EntryBuffer.h"

#include <stdexcept>

#include "native/core/memory/AllocatorManager.h"
#include "native/core/memory/CompositeFormat.h"
#include "native/core/memory/UnsafeUtility.h"

namespace framework::Native::core {

namespace detail {

EntryBlockTable* EntryBlockTable::Build(EntryListData* first, int entrySize, AllocatorType allocator) {
    int count = 0;
    for (const EntryListData* block = first; block; block = block->next)
        ++count;
    const std::int64_t bytes = static_cast<std::int64_t>(sizeof(EntryBlockTable)) +
                               static_cast<std::int64_t>(count) * static_cast<std::int64_t>(sizeof(Span));
    auto* table = AllocatorManager::Alloc(static_cast<int>(bytes), allocator, false).ToPointer<EntryBlockTable>();
    table->count = count;
    Span* spans = table->Spans();
    int index = 0;
    for (EntryListData* block = first; block; block = block->next, ++index) {
        spans[index].end = block->startOffset + block->capacity;
        spans[index].origin = reinterpret_cast<std::uintptr_t>(block->Entries()) -
                              static_cast<std::uintptr_t>(block->startOffset) * static_cast<unsigned>(entrySize);
    }
    // Width w holds the slots from 2^(w-1) (slot 0 alone for width 0). Widths past the last block have no
    // slot inside the capacity; they name the last block.
    int block = 0;
    for (int width = 0; width < 32; ++width) {
        const std::int64_t lowest = width == 0 ? 0 : std::int64_t{1} << (width - 1);
        while (block + 1 < count && lowest >= spans[block].end)
            ++block;
        table->firstOfWidth[width] = block;
    }
    return table;
}

} // namespace detail

void EntryBuffer::SetCapacity(int newCapacity) {
    capacity = newCapacity;
    _capacityInverse = HashHelper::ModuloInverse(newCapacity);
}

void EntryBuffer::Init(AllocatorType allocator, int entrySize, int capacity_) {
    _entrySize = UnsafeUtility::AlignSize(entrySize, 4);
    _dataList = EntryListData::CreateListData(allocator, 0, capacity_, _entrySize);
    _blocks = nullptr;
    SetCapacity(capacity_);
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
    detail::EntryBlockTable* table = nullptr;
    try {
        table = detail::EntryBlockTable::Build(_dataList, _entrySize, allocator);
    } catch (...) {
        // Unchain the new block, so that a failed growth leaves the store as it was.
        EntryListData* last = _dataList;
        while (last->next->next)
            last = last->next;
        AllocatorManager::Free(last->next);
        last->next = nullptr;
        throw;
    }
    if (_blocks)
        AllocatorManager::Free(_blocks);
    _blocks = table;
    SetCapacity(newCapacity);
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
    SetCapacity(newCapacity);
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
    if (_blocks)
        AllocatorManager::Free(_blocks);
    _blocks = nullptr;
}

} // namespace framework::Native::core
