// client/serialization/io/UnmanagedMemory.h
//
// Blocks of plain heap memory outside any container, as the serializer's buffers and the inflater hand them around.
// UnmanagedBlock owns one and frees it; Allocate and Reallocate raise std::bad_alloc when the heap says no (the
// old block stays valid after a failed Reallocate).
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>

namespace Kavo::Shared::IO {

struct UnmanagedFree {
    void operator()(void* block) const noexcept { std::free(block); }
};

using UnmanagedBlock = std::unique_ptr<std::uint8_t[], UnmanagedFree>;

// `bytes` may be 0; the block is never null.
inline void* Allocate(std::size_t bytes) {
    void* block = std::malloc(bytes == 0 ? 1 : bytes);
    if (block == nullptr)
        throw std::bad_alloc();
    return block;
}

inline void* Reallocate(void* block, std::size_t bytes) {
    void* grown = std::realloc(block, bytes == 0 ? 1 : bytes);
    if (grown == nullptr)
        throw std::bad_alloc();
    return grown;
}

} // namespace Kavo::Shared::IO
