// native/core/memory/PersistentAllocator.h
//
// PersistentAllocator — the Persistent kind: long-lived blocks carved from up to MAX_HEAP_COUNT heaps, the
// first of heapInitSize bytes, later ones of max(heapGrowSize, request + 16). Heaps are never released before
// Dispose, so an address inside one stays readable until then.
// Threads: Alloc and Free from any thread. Alloc scans the live heaps newest first without _syncRoot; when none
// has room it takes _syncRoot, scans again (another thread may have made room or a heap meanwhile), and only
// then creates a heap, carving the request from it before other threads can see it. Free takes only the
// owning heap's lock. No two heap locks are ever held together.
#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "native/core/memory/BaseAllocator.h"
#include "native/core/memory/MemHeap.h"

namespace framework::Native::core {

class PersistentAllocator : public BaseAllocator {
public:
    static constexpr int MAX_HEAP_COUNT = 8;
    static constexpr const char* kHeapLimit = "mem heap count is more than {0}";
    static constexpr const char* kHeapCreated = "create mem heap:{0} total:{1}";

    // The data pointer of a chunk of at least `size` bytes. A size that does not round up within a 32-bit
    // heap raises NativeMemAllocException; a ninth heap raises std::runtime_error(kHeapLimit) with nothing
    // changed.
    NativePtr Alloc(int size) override;
    // Fresh when the chunk was carved from a heap's untouched region, which reads zero.
    NativePtr AllocKnown(int size, bool& fresh) override;
    void Free(NativePtr ptr) override;
    // The sum of the heaps' peaks.
    int Dispose() override;
    void GetProfileInfo(int& heapSize, int& allocSize, int& freeSize) override;
    // Appends nothing: no register of tracked blocks is kept.
    void PrintDebugInfo(std::string& sb) const;

    std::mutex& syncRoot() { return _syncRoot; }
    int heapCount() const { return _heapCount.load(std::memory_order_acquire); }
    MemHeap& heap(int index) { return _heaps[static_cast<std::size_t>(index)]; }
    // True when [p, p + len) lies inside a live heap; no lock.
    bool Contains(const std::uint8_t* p, int len) const;

protected:
    void OnInit() override;

private:
    MemChunk* RentFromHeaps(int size, int count, bool& fresh);
    MemChunk* CreateHeapAndRent(int size, bool& fresh);

    std::mutex _syncRoot; // heap creation
    std::array<MemHeap, MAX_HEAP_COUNT> _heaps;
    std::int32_t* _lv3Target = nullptr;
    // Raised only after a heap's Init, so a scan never meets a half-made heap.
    std::atomic<std::int32_t> _heapCount{0};
};

} // namespace framework::Native::core
