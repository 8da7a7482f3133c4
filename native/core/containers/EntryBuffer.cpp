#include "native/core/containers/EntryBuffer.h"

#include <algorithm>
#include <bit>
#include <stdexcept>

#include "native/core/memory/AllocatorManager.h"
#include "native/core/memory/CompositeFormat.h"
#include "native/core/memory/UnsafeUtility.h"

namespace framework::Native::core {

namespace detail {

EntryBlockTable* EntryBlockTable::Build(EntryListData* first, int capacity, int entrySize, AllocatorType allocator) {
    const int rows = 32 - std::countl_zero(static_cast<std::uint32_t>(capacity - 1) | 1u);
    const auto originOf = [entrySize](const EntryListData* block) {
        return reinterpret_cast<std::uintptr_t>(const_cast<EntryListData*>(block)->Entries()) -
               static_cast<std::uintptr_t>(block->startOffset) * static_cast<unsigned>(entrySize);
    };
    auto* table = AllocatorManager::Alloc(static_cast<int>(sizeof(EntryBlockTable)), allocator, false)
                      .ToPointer<EntryBlockTable>();
    table->rows = rows;
    const std::int64_t bytes = std::int64_t{capacity} * entrySize;
    table->scattered = bytes >= kScatteredStoreBytes && bytes < kScatteredStoreLimit;
    const EntryListData* block = first;
    for (int power = 0; power < rows; ++power) {
        const std::int64_t lowest = power == 0 ? 0 : std::int64_t{1} << power;
        const std::int64_t highest = std::min<std::int64_t>((std::int64_t{2} << power) - 1, capacity - 1);
        while (lowest >= block->startOffset + block->capacity)
            block = block->next;
        table->origin[0][power] = originOf(block);
        table->split[power] = 0x7FFFFFFF;
        table->origin[1][power] = table->origin[0][power];
        if (highest >= block->startOffset + block->capacity) {
            const EntryListData* later = block->next;
            if (highest >= later->startOffset + later->capacity) {
                AllocatorManager::Free(table); // a third block inside the range: growth of another shape
                return nullptr;
            }
            table->split[power] = later->startOffset;
            table->origin[1][power] = originOf(later);
        }
    }
    while (block->next)
        block = block->next;
    table->tail = block->startOffset;
    table->tailOrigin = originOf(block);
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
        table = detail::EntryBlockTable::Build(_dataList, newCapacity, _entrySize, allocator);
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
