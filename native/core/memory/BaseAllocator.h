// native/core/memory/BaseAllocator.h
//
// BaseAllocator — the common base of the heap-based allocators (persistent, temporary): the two heap sizes
// that AllocatorManager hands over at start-up, rounded up to ALLOC_ALIGN.
#pragma once
#include <cstdint>

#include "native/core/memory/IAllocator.h"

namespace framework::Native::core {

class BaseAllocator : public IAllocator {
public:
    static constexpr int ALLOC_ALIGN = 16;

    int heapInitSize() const { return _heapInitSize; }
    int heapGrowSize() const { return _heapGrowSize; }
    // Stores both sizes rounded up to 16 and calls OnInit; once, before the first Alloc. Sizes that do not
    // round within a 32-bit size raise std::invalid_argument.
    void Init(int heapInitSize, int heapGrowSize);
    // `size` rounded up to a multiple of 16 (wrapping 32-bit arithmetic, as UnsafeUtility::AlignSize).
    static int AlignSize(int size);

protected:
    virtual void OnInit() = 0;

private:
    std::int32_t _heapInitSize = 0;
    std::int32_t _heapGrowSize = 0;
};

} // namespace framework::Native::core
