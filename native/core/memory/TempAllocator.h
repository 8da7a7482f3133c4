// native/core/memory/TempAllocator.h
//
// TempAllocator — the Temp kind: a bump heap of heapInitSize bytes for memory that lives until the next
// Clear (AllocatorManager::ClearTemp). It is served through a TempLocalAllocator: every thread bumps in its own
// region of the heap with no lock, and one thread alone places its blocks exactly as a single bump pointer
// would. A request that does not fit is served by a whole persistent block (with a warning, "temp allocator
// fallback size:{0}") and released at the next Clear, whichever frame used heap bytes or not, so no block of an
// earlier frame outlives its frame. Free does nothing. Its usage counters are reported but never raised.
// Threads: Alloc from any thread; Clear and Dispose while no other thread uses temporary blocks. The fallback
// path holds the temporary allocator's lock while it calls into AllocatorManager, so that lock is always taken
// before the persistent and main-table locks.
#pragma once
#include <cstdint>
#include <memory>

#include "native/core/memory/BaseAllocator.h"
#include "native/core/memory/TempLocalAllocator.h"

namespace framework::Native::core {

class TempAllocator : public BaseAllocator {
public:
    static constexpr const char* kFallback = TempLocalAllocator::kFallback;
    static constexpr int kThreadSlots = 64; // threads with a region of their own in one frame

    NativePtr Alloc(int size) override;
    // Alloc with its record in `recorder`, taken from the calling thread's batch.
    [[gnu::always_inline]] TempLocalAllocator::Recorded AllocRecorded(int size, AllocRecorderTemp& recorder) {
        return _local->AllocRecorded(size, recorder);
    }
    void Free(NativePtr ptr) override;
    // Releases the heap and every fallback block; returns the peak (0: never raised).
    int Dispose() override;
    void GetProfileInfo(int& heapSize, int& allocSize, int& freeSize) override;
    // Starts a frame: the heap is empty again and the fallback blocks are released.
    void Clear();

    // Bytes of the heap handed out this frame, and this frame's fallback blocks.
    int position() const;
    int fallbackCount() const;
    // True when [p, p + len) lies inside the heap; no lock (the heap is fixed from OnInit to Dispose).
    bool Contains(const std::uint8_t* p, int len) const;
    // The per-thread heaps behind Alloc, fixed from OnInit to Dispose (null outside).
    TempLocalAllocator* local() const { return _local.get(); }

protected:
    void OnInit() override;

private:
    std::unique_ptr<TempLocalAllocator> _local;
    std::uint8_t* _heapPtr = nullptr; // the local allocator's heap, fixed from OnInit to Dispose
    std::int32_t _allocSize = 0;
    std::int32_t _maxAllocSize = 0;
};

} // namespace framework::Native::core
