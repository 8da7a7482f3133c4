// native/core/memory/AllocatorType.h
//
// AllocatorType — the allocator kinds of AllocatorManager, stored in block records and container handles, so
// the values are fixed. There is no kind -1; the allocator of kind k sits at index -2 - k of the manager's
// table (0 system, 1 persistent, 2 temporary).
#pragma once
#include <cstdint>
#include <string>

namespace framework::Native::core {

enum class AllocatorType : std::int32_t {
    None = 0,        // no allocator; not accepted by Alloc
    System = -2,     // one allocation of the C runtime per block
    Persistent = -3, // self-managed heaps
    Temp = -4,       // the per-frame bump heap
    Invalidate = -5, // the answer for blocks that fail validation; not accepted by Alloc
};

// The kind's name ("Persistent"), or its number in decimal for a value that names no kind.
std::string ToString(AllocatorType type);

inline std::string FormatArgText(AllocatorType type) {
    return ToString(type);
}

} // namespace framework::Native::core
