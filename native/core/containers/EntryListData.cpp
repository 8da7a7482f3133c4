#include "native/core/containers/EntryListData.h"

#include <stdexcept>

#include "native/core/memory/AllocatorManager.h"
#include "native/core/memory/CompositeFormat.h"
#include "native/core/memory/NativeExceptions.h"

namespace framework::Native::core {

EntryListData* EntryListData::CreateListData(AllocatorType allocator, int start, int count, int entrySize) {
    const std::int64_t bytes = HEADER + static_cast<std::int64_t>(count) * entrySize;
    if (bytes > 0x7FFFFFFF)
        throw NativeMemAllocException(allocator, bytes);
    auto* block = AllocatorManager::Alloc(static_cast<int>(bytes), allocator, true).ToPointer<EntryListData>();
    block->startOffset = start;
    block->capacity = count;
    block->next = nullptr;
    return block;
}

void EntryListData::AddNext(EntryListData* first, AllocatorType allocator, int start, int count, int entrySize) {
    EntryListData* last = first;
    while (last->next)
        last = last->next;
    last->next = CreateListData(allocator, start, count, entrySize);
}

std::uint8_t* EntryListData::LocateBeyondFirst(EntryListData* first, int offset, int entrySize) {
    for (EntryListData* block = first->next; block; block = block->next) {
        if (offset < block->startOffset + block->capacity)
            return block->Entries() + static_cast<std::ptrdiff_t>(offset - block->startOffset) * entrySize;
    }
    throw std::runtime_error(Format(kNotFound, offset, first->capacity, 0));
}

void EntryListData::Dispose(EntryListData* first) {
    EntryListData* block = first->next;
    while (block) {
        EntryListData* following = block->next;
        AllocatorManager::Free(block);
        block = following;
    }
    AllocatorManager::Free(first);
}

} // namespace framework::Native::core
