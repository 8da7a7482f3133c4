#include "native/core/memory/TempAllocator.h"

namespace framework::Native::core {

void TempAllocator::OnInit() {
    _local = std::make_unique<TempLocalAllocator>(kThreadSlots);
    _local->Init(heapInitSize(), 0);
    _heapPtr = _local->heap();
    _allocSize = 0;
}

NativePtr TempAllocator::Alloc(int size) {
    return _local->Alloc(size);
}

void TempAllocator::Free(NativePtr) {}

void TempAllocator::Clear() {
    _allocSize = 0;
    _local->Clear(TempLocalAllocator::NextVersion());
}

int TempAllocator::Dispose() {
    if (_local) {
        _local->Dispose();
        _local.reset();
    }
    _heapPtr = nullptr;
    return _maxAllocSize;
}

void TempAllocator::GetProfileInfo(int& heapSize, int& allocSize, int& freeSize) {
    heapSize = heapInitSize();
    allocSize = _allocSize;
    freeSize = 0;
}

int TempAllocator::position() const {
    return _local ? _local->position() : 0;
}

int TempAllocator::fallbackCount() const {
    return _local ? _local->fallbackCount() : 0;
}

bool TempAllocator::Contains(const std::uint8_t* p, int len) const {
    const auto at = reinterpret_cast<std::uintptr_t>(p);
    const auto start = reinterpret_cast<std::uintptr_t>(_heapPtr);
    return _heapPtr && at >= start &&
           at - start + static_cast<std::uintptr_t>(len) <= static_cast<std::uintptr_t>(heapInitSize());
}

} // namespace framework::Native::core
