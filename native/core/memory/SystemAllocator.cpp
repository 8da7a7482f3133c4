#include "native/core/memory/SystemAllocator.h"

#include <cstdlib>

#include "native/core/memory/NativeExceptions.h"

namespace framework::Native::core {

SystemAllocator::SystemAllocator() {
    _ptrMap.reserve(1024);
}

NativePtr SystemAllocator::Alloc(int size) {
    if (size < 1)
        return NativePtr::Zero;
    std::lock_guard lock(_syncRoot);
    void* block = std::malloc(static_cast<std::size_t>(size));
    if (!block)
        throw NativeOutOfMemoryException(size);
    try {
        _ptrMap.insert(NativePtr(block));
    } catch (...) {
        std::free(block);
        throw;
    }
    return NativePtr(block);
}

void SystemAllocator::Free(NativePtr ptr) {
    std::lock_guard lock(_syncRoot);
    _ptrMap.erase(ptr);
    std::free(static_cast<void*>(ptr));
}

int SystemAllocator::Dispose() {
    std::lock_guard lock(_syncRoot);
    for (NativePtr ptr : _ptrMap)
        std::free(static_cast<void*>(ptr));
    _ptrMap.clear();
    return _allocSize;
}

void SystemAllocator::GetProfileInfo(int& heapSize, int& allocSize, int& freeSize) {
    std::lock_guard lock(_syncRoot);
    heapSize = _heapSize;
    allocSize = _allocSize;
    freeSize = 0;
}

std::size_t SystemAllocator::liveCount() const {
    std::lock_guard lock(_syncRoot);
    return _ptrMap.size();
}

} // namespace framework::Native::core
