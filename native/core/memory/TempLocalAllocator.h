// native/core/memory/TempLocalAllocator.h
//
// TempLocalAllocator — the temporary heap with one bump region per thread, behind the Temp kind. Each thread
// claims a slot (a LocalHeap) once per version, by raising _threadAllocIndex atomically, and keeps {slot,
// version} in its thread-local LocalHeapIndex, with its own slot's LocalHeap beside it for the short path (an
// empty stand-in with no room for the overflow slot, so that the short path always fails over to the lock there);
// Clear(version) starts the next version, so every thread claims again. Within its slot a thread bumps with no
// lock: its region is a stretch of the one shared heap, and only when the region is used up does it take the
// lock, to grow the region in place (when it ends where the shared heap's untouched part begins), to start a
// new region, or, when the shared heap has no room for the request, to serve it from a whole persistent block
// (warning "temp allocator fallback size:{0}") listed in the slot's own fallbackAllocs and released by the next
// Clear. One thread alone therefore uses the heap exactly as one bump pointer would: the same bytes, the same
// fallbacks.
// Slots beyond threadCount (more threads in one version) share one overflow slot under the lock.
// Versions are global (the static _version); a new allocator starts a version of its own, and a thread's
// LocalHeapIndex names the allocator it was claimed in, so a value left from another allocator never names a
// slot here.
// Threads: Alloc from any thread; Clear, Dispose and the inspection calls while no other thread allocates
// (the application's frame boundary orders them after the threads' last Alloc).
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "native/core/memory/AllocRecorderTemp.h"
#include "native/core/memory/BaseAllocator.h"
#include "native/core/memory/NList.h"

namespace framework::Native::core {

class TempLocalAllocator : public BaseAllocator {
public:
    static constexpr int kRegionSize = 16384; // bytes a thread takes from the shared heap at a time
    static constexpr const char* kFallback = "temp allocator fallback size:{0}";

    struct LocalHeapIndex {
        std::int32_t index;
        std::int32_t version;
    };

    // A cache line each, so that threads bumping in neighbouring slots do not share one.
    struct alignas(64) LocalHeap {
        std::uint8_t* heap = nullptr;          // the region's start in the shared heap; null before its first
        std::atomic<std::int32_t> position{0}; // bytes of the region handed out (written by the slot's thread)
        std::int32_t size = 0;                 // bytes of the region (written under the lock)
        NList<NativePtr> fallbackAllocs;       // this frame's persistent blocks (under the lock)
        AllocRecorderTemp::Batch records;      // the thread's reserved temporary records

        // `bytes` bytes from the region, or null when it has no room.
        std::uint8_t* Alloc(int bytes) {
            const std::int32_t at = position.load(std::memory_order_relaxed);
            if (size - at < bytes)
                return nullptr;
            position.store(at + bytes, std::memory_order_relaxed);
            return heap + at;
        }
        // Releases the fallback blocks and forgets the region and the reserved records.
        void Clear();
    };

    explicit TempLocalAllocator(int threadCount);
    ~TempLocalAllocator() override;

    NativePtr Alloc(int size) override;
    // Alloc and a record in `recorder` from the calling thread's batch: (block, record index, id).
    struct Recorded {
        std::uint8_t* block;
        std::int32_t index;
        std::uint32_t id;
    };
    [[gnu::always_inline]] Recorded AllocRecorded(int size, AllocRecorderTemp& recorder) {
        const ThreadValue value = _local;
        // Read once: the stores below could otherwise make the compiler read the thread value again.
        LocalHeap* const heap = value.heap;
        if (IsCurrent(value)) [[likely]] {
            // Room in the region and a reserved record, tested together; a slot with no region yet, and the
            // empty stand-in for the overflow slot, have size 0.
            const std::int32_t at = heap->position.load(std::memory_order_relaxed);
            const std::int32_t slot = heap->records.next.load(std::memory_order_relaxed);
            if (heap->size - at >= size && slot != heap->records.end) [[likely]] {
                std::uint8_t* const p = heap->heap + at;
                heap->position.store(at + size, std::memory_order_relaxed);
                const auto [index, id] = AllocRecorderTemp::AddAt(p, heap->records, slot);
                return {p, index, id};
            }
        }
        return AllocRecordedClaimed(size, recorder);
    }
    void Free(NativePtr ptr) override;
    // Releases the heap and every fallback block; returns the peak (0: never raised).
    int Dispose() override;
    void GetProfileInfo(int& heapSize, int& allocSize, int& freeSize) override;
    // Starts `version`: every slot is released (its fallback blocks too) and every thread claims again.
    void Clear(int version);
    // A version no allocator has used yet, for Clear.
    static int NextVersion();

    // Bytes of the shared heap handed out this version (regions count only their used part).
    int position() const;
    int fallbackCount() const;
    // Slots claimed this version (threads beyond threadCount share the overflow slot).
    int claimedSlots() const { return _threadAllocIndex.load(std::memory_order_acquire) + 1; }
    int threadCount() const { return _threadCount; }
    std::uint8_t* heap() const { return _heapPtr; }
    // The calling thread's slot index this version, claiming one when it has none (the overflow slot,
    // threadCount, once the others are taken).
    int LocalIndex() {
        const std::int32_t index = ClaimedIndex();
        return index < _threadCount ? index : _threadCount;
    }

protected:
    void OnInit() override;

private:
    struct ThreadValue;
    // Whether the thread value names a slot of this allocator claimed this version.
    [[gnu::always_inline]] bool IsCurrent(const ThreadValue& value) const {
        return value.owner == this && value.local.version == _version.load(std::memory_order_acquire);
    }
    // The slot the calling thread claimed this version (claiming it now when it has none); threadCount or more
    // names the overflow slot.
    [[gnu::always_inline]] std::int32_t ClaimedIndex() {
        const ThreadValue value = _local;
        if (IsCurrent(value)) [[likely]]
            return value.local.index;
        return Claim(_local);
    }
    // Claims a slot for this version; returns its index.
    [[gnu::noinline]] std::int32_t Claim(ThreadValue& value);
    Recorded AllocRecordedSlow(LocalHeap& local, int size, AllocRecorderTemp& recorder);
    // AllocRecorded for a thread with no slot of its own this version yet, or whose region is used up.
    Recorded AllocRecordedClaimed(int size, AllocRecorderTemp& recorder);
    std::uint8_t* AllocSlow(LocalHeap& local, int size);
    // Releases slots [0, slots) and forgets the shared heap's regions.
    void ReleaseAll(int slots);

    static std::atomic<std::int32_t> _version;
    struct ThreadValue {
        const TempLocalAllocator* owner = nullptr;
        LocalHeapIndex local{-1, 0};
        // The claimed slot when it is the thread's own; for the overflow slot, s_noRegion, whose room is
        // always 0, so the short path needs no test of its own for it.
        LocalHeap* heap = nullptr;
    };
    static LocalHeap s_noRegion;
    // Constant-initialised, so that other files read it without a call to set it up.
    static constinit thread_local ThreadValue _local;

    const int _threadCount;
    std::unique_ptr<LocalHeap[]> _heaps; // _threadCount slots and the overflow slot
    std::atomic<std::int32_t> _threadAllocIndex{-1};
    mutable std::mutex _syncRoot;
    std::uint8_t* _heapPtr = nullptr;
    std::int32_t _frontier = 0;  // under _syncRoot: bytes of the shared heap given to regions
    std::int32_t _abandoned = 0; // under _syncRoot: unused ends of regions a thread left for a new one
    std::int32_t _maxAllocSize = 0;
};

} // namespace framework::Native::core
