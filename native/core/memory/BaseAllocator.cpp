/*
 * Checks and rounds both heap sizes, then calls OnInit last so that a derived allocator can
 * already read them there.
 */
#include "native/core/memory/BaseAllocator.h"

#include <stdexcept>
#include <string>

#include "native/core/memory/UnsafeUtility.h"

namespace framework::Native::core {
namespace {

int Rounded(int size) {
    // The limit is 0x7FFFFFF0, itself a multiple of 16; anything larger would wrap in AlignSize.
    if (size < 0 || size > 0x7FFFFFFF - (BaseAllocator::ALLOC_ALIGN - 1))
        throw std::invalid_argument("heap size " + std::to_string(size) + " does not round to a 32-bit size");
    return BaseAllocator::AlignSize(size);
}

} // namespace

void BaseAllocator::Init(int heapInitSize, int heapGrowSize) {
    _heapInitSize = Rounded(heapInitSize);
    _heapGrowSize = Rounded(heapGrowSize);
    OnInit();
}

int BaseAllocator::AlignSize(int size) {
    return UnsafeUtility::AlignSize(size, ALLOC_ALIGN);
}

} // namespace framework::Native::core
