// native/core/memory/SystemAllocator.h
//
// SystemAllocator — the System kind: one C-runtime allocation per block (malloc, not the installed IUnsafe),
// registered until Free or Dispose. Dispose releases the blocks still registered with the same call that made
// them. Its usage counters are reported but never raised.
// Threads: every operation under the allocator's lock, except Alloc of a size below 1 (Zero at once).
#pragma once
#include <cstdint>
#include <mutex>
#include <unordered_set>

#include "native/core/memory/IAllocator.h"

namespace framework::Native::core {

class SystemAllocator : public IAllocator {
public:
    SystemAllocator();
    // Zero for a size below 1; NativeOutOfMemoryException ("system allocator fail size {0}") when the C
    // runtime has no block, with nothing registered.
    NativePtr Alloc(int size) override;
    void Free(NativePtr ptr) override;
    int Dispose() override;
    void GetProfileInfo(int& heapSize, int& allocSize, int& freeSize) override;

    std::size_t liveCount() const;

private:
    std::int32_t _heapSize = 0;
    std::int32_t _allocSize = 0;
    mutable std::mutex _syncRoot;
    std::unordered_set<NativePtr> _ptrMap; // live blocks; under _syncRoot
};

} // namespace framework::Native::core
