#include "native/core/memory/TempAllocator.h"

#include "native/core/memory/AllocatorManager.h"
#include "native/core/memory/QmDebug.h"
#include "native/core/memory/UnsafeUtility.h"

namespace framework::Native::core {

void TempAllocator::OnInit() {
    _heapPtr = UnsafeUtility::Malloc(heapInitSize(), false);
    _fallbackAlloc = NList<NativePtr>(64);
    _position = 0;
    _allocSize = 0;
}

NativePtr TempAllocator::Alloc(int size) {
    std::lock_guard lock(_syncRoot);
    if (heapInitSize() - _position >= size) {
        std::uint8_t* p = _heapPtr + _position;
        _position += size;
        return NativePtr(p);
    }
    VeRaze::QmDebug::LogWarningFormat(kFallback, size);
    const NativePtr p = AllocatorManager::Alloc(size, AllocatorType::Persistent, false);
    _fallbackAlloc.Add(p);
    ++_fallbackCount;
    return p;
}

void TempAllocator::Free(NativePtr) {}

void TempAllocator::ReleaseFallbacks() {
    for (int i = 0; i < _fallbackCount; ++i)
        AllocatorManager::Free(_fallbackAlloc[i]);
    _fallbackCount = 0;
    _fallbackAlloc.Clear();
}

void TempAllocator::Clear() {
    std::lock_guard lock(_syncRoot);
    _position = 0;
    _allocSize = 0;
    ReleaseFallbacks();
}

int TempAllocator::Dispose() {
    std::lock_guard lock(_syncRoot);
    _position = 0;
    if (_heapPtr) {
        UnsafeUtility::Free(_heapPtr);
        _heapPtr = nullptr;
    }
    if (_fallbackAlloc.IsCreated()) {
        ReleaseFallbacks();
        _fallbackAlloc.Dispose();
    }
    return _maxAllocSize;
}

void TempAllocator::GetProfileInfo(int& heapSize, int& allocSize, int& freeSize) {
    std::lock_guard lock(_syncRoot);
    heapSize = heapInitSize();
    allocSize = _allocSize;
    freeSize = 0;
}

int TempAllocator::position() const {
    std::lock_guard lock(_syncRoot);
    return _position;
}

int TempAllocator::fallbackCount() const {
    std::lock_guard lock(_syncRoot);
    return _fallbackCount;
}

bool TempAllocator::Contains(const std::uint8_t* p, int len) const {
    const auto at = reinterpret_cast<std::uintptr_t>(p);
    const auto start = reinterpret_cast<std::uintptr_t>(_heapPtr);
    return _heapPtr && at >= start &&
           at - start + static_cast<std::uintptr_t>(len) <= static_cast<std::uintptr_t>(heapInitSize());
}

} // namespace framework::Native::core
