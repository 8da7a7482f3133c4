// native/core/memory/IAllocator.h
//
// IAllocator — how AllocatorManager talks to the allocator of each kind. The manager adds and checks its own
// 8-byte block header, so an allocator sees the header as part of the request, and calls Free only for
// blocks whose record it has validated. An application may install its own implementation for the system
// kind (AllocatorManager::Init); it then receives the same calls, from any thread.
#pragma once

#include "native/core/memory/NativePtr.h"

namespace framework::Native::core {

class IAllocator {
public:
    virtual ~IAllocator() = default;
    // At least `size` bytes; each allocator says how it fails.
    virtual NativePtr Alloc(int size) = 0;
    // As Alloc; `fresh` set when the whole block is known to read zero, so a zero-filled request needs no fill.
    virtual NativePtr AllocKnown(int size, bool& fresh) {
        fresh = false;
        return Alloc(size);
    }
    // Releases a block this allocator returned.
    virtual void Free(NativePtr ptr) = 0;
    // Releases everything the allocator holds; returns its usage figure.
    virtual int Dispose() = 0;
    virtual void GetProfileInfo(int& heapSize, int& allocSize, int& freeSize) = 0;
};

} // namespace framework::Native::core
