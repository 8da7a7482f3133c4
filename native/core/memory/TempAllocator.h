// native/core/memory/TempAllocator.h
//
// TempAllocator — the Temp kind: a bump heap of heapInitSize bytes for memory that lives until the next
// Clear (AllocatorManager::ClearTemp). A request that does not fit is served by a whole persistent block (with
// a warning, "temp allocator fallback size:{0}") and released at the next Clear, whichever frame used heap
// bytes or not, so no block of an earlier frame outlives its frame. Free does nothing. Its usage counters are
// reported but never raised.
// Threads: every operation under the allocator's lock. Alloc and Clear call into AllocatorManager for the
// fallback blocks while holding it, so this lock is always taken before the persistent and main-table locks.
#pragma once
#include <cstdint>
#include <mutex>

#include "native/core/memory/BaseAllocator.h"
#include "native/core/memory/NList.h"

namespace framework::Native::core {

class TempAllocator : public BaseAllocator {
public:
    static constexpr const char* kFallback = "temp allocator fallback size:{0}";

    NativePtr Alloc(int size) override;
    void Free(NativePtr ptr) override;
    // Releases the heap and every fallback block; returns the peak (0: never raised).
    int Dispose() override;
    void GetProfileInfo(int& heapSize, int& allocSize, int& freeSize) override;
    // Starts a frame: the heap is empty again and the fallback blocks are released.
    void Clear();

    int position() const;
    int fallbackCount() const;
    // True when [p, p + len) lies inside the heap; no lock (the heap is fixed from OnInit to Dispose).
    bool Contains(const std::uint8_t* p, int len) const;

protected:
    void OnInit() override;

private:
    void ReleaseFallbacks();

    std::uint8_t* _heapPtr = nullptr;
    mutable std::mutex _syncRoot;
    NList<NativePtr> _fallbackAlloc; // under _syncRoot
    std::int32_t _position = 0;      // under _syncRoot
    std::int32_t _allocSize = 0;
    std::int32_t _maxAllocSize = 0;
    std::int32_t _fallbackCount = 0; // under _syncRoot
};

} // namespace framework::Native::core
