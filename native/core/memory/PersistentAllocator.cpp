#include "native/core/memory/PersistentAllocator.h"

#include <algorithm>
#include <stdexcept>

#include "native/core/memory/CompositeFormat.h"
#include "native/core/memory/NativeExceptions.h"
#include "native/core/memory/QmDebug.h"
#include "native/core/memory/UnsafeUtility.h"

namespace framework::Native::core {

void PersistentAllocator::OnInit() {
    _lv3Target = reinterpret_cast<std::int32_t*>(UnsafeUtility::Malloc(8 * UnsafeUtility::sizeofInt, false));
    UnsafeUtility::MemSet(reinterpret_cast<std::uint8_t*>(_lv3Target), 0xFF, 8 * UnsafeUtility::sizeofInt);
    _heaps[0].Init(heapInitSize(), 0, _lv3Target);
    _heapCount.store(1, std::memory_order_release);
    VeRaze::QmDebug::LogWarningFormat(kHeapCreated, heapInitSize(), 1);
}

MemChunk* PersistentAllocator::RentFromHeaps(int size, int count, bool& fresh) {
    for (int i = count - 1; i >= 0; --i) {
        if (MemChunk* chunk = _heaps[static_cast<std::size_t>(i)].RentMem(size, fresh))
            return chunk;
    }
    return nullptr;
}

NativePtr PersistentAllocator::Alloc(int size) {
    bool fresh = false;
    return AllocKnown(size, fresh);
}

NativePtr PersistentAllocator::AllocKnown(int size, bool& fresh) {
    // The heap must hold the rounded size and its chunk header within a 32-bit size.
    if (size < 0 || size > 0x7FFFFFFF - (ALLOC_ALIGN - 1) - MemChunk::HEADER)
        throw NativeMemAllocException(AllocatorType::Persistent, size);
    const int s = std::max(MemHeap::MIN_ALLOC_SIZE, AlignSize(size));
    if (MemChunk* chunk = RentFromHeaps(s, heapCount(), fresh))
        return NativePtr(chunk->dataPtr());
    std::lock_guard lock(_syncRoot);
    if (MemChunk* chunk = RentFromHeaps(s, heapCount(), fresh))
        return NativePtr(chunk->dataPtr());
    return NativePtr(CreateHeapAndRent(s, fresh)->dataPtr());
}

MemChunk* PersistentAllocator::CreateHeapAndRent(int size, bool& fresh) {
    const int count = heapCount();
    if (count == MAX_HEAP_COUNT)
        throw std::runtime_error(Format(kHeapLimit, MAX_HEAP_COUNT));
    const int heapSize = std::max(heapGrowSize(), size + MemChunk::HEADER);
    MemHeap& heap = _heaps[static_cast<std::size_t>(count)];
    heap.Init(heapSize, static_cast<std::uint8_t>(count), _lv3Target);
    // Carved before the heap is published: a fresh heap of this size always holds the request, and no other
    // thread can take its room first.
    MemChunk* chunk = heap.RentMem(size, fresh);
    _heapCount.store(count + 1, std::memory_order_release);
    VeRaze::QmDebug::LogWarningFormat(kHeapCreated, heapSize, count + 1);
    return chunk;
}

void PersistentAllocator::Free(NativePtr ptr) {
    auto* chunk = reinterpret_cast<MemChunk*>(ptr.ToPointer() - MemChunk::HEADER);
    _heaps[static_cast<std::size_t>(chunk->_heapIndex)].ReturnMem(chunk);
}

int PersistentAllocator::Dispose() {
    int sum = 0;
    const int count = heapCount();
    for (int i = 0; i < count; ++i)
        sum += _heaps[static_cast<std::size_t>(i)].Dispose();
    if (_lv3Target) {
        UnsafeUtility::Free(_lv3Target);
        _lv3Target = nullptr;
    }
    _heapCount.store(0, std::memory_order_release);
    return sum;
}

void PersistentAllocator::GetProfileInfo(int& heapSize, int& allocSize, int& freeSize) {
    heapSize = 0;
    freeSize = 0;
    const int count = heapCount();
    for (int i = 0; i < count; ++i) {
        MemHeap& heap = _heaps[static_cast<std::size_t>(i)];
        std::lock_guard lock(heap.syncRoot());
        heapSize += heap.totalSize();
        freeSize += heap.remainSize();
    }
    allocSize = heapSize - freeSize;
}

void PersistentAllocator::PrintDebugInfo(std::string&) const {}

bool PersistentAllocator::Contains(const std::uint8_t* p, int len) const {
    const auto at = reinterpret_cast<std::uintptr_t>(p);
    const int count = _heapCount.load(std::memory_order_acquire);
    for (int i = 0; i < count; ++i) {
        const MemHeap& heap = _heaps[static_cast<std::size_t>(i)];
        const auto start = reinterpret_cast<std::uintptr_t>(heap.mem());
        if (at >= start &&
            at - start + static_cast<std::uintptr_t>(len) <= static_cast<std::uintptr_t>(heap.totalSize()))
            return true;
    }
    return false;
}

} // namespace framework::Native::core
