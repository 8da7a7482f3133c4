// app-core/codec/ByteArrayPool.h
//
// ByteArrayPool — released ByteArray buffers kept for reuse, so a message does not allocate its storage again.
// Get hands out a pooled buffer as a new one would be: both positions 0, byte order BIG, varints off, and room
// for `length` bytes through Expend; an empty pool makes a new buffer of capacity length + 1. Release keeps the
// buffer as it is (its storage and capacity).
// Threads: a pool made with isConcurrent true may be used from several threads (its queue is synchronised: one
// lock around each take and each put); otherwise one thread at a time.
#pragma once
#include "app-core/codec/ByteArray.h"
#include "app-core/collections/RyQueue.h"

#include <memory>

namespace OrbCore {

class ByteArrayPool {
public:
    // `capacity`: how many buffers the queue holds before it grows; negative is ArgumentOutOfRangeException.
    ByteArrayPool(int32_t capacity, bool isConcurrent);

    std::unique_ptr<ByteArray> Get(int32_t length);
    // A null array is ignored.
    void Release(std::unique_ptr<ByteArray> array);

    // Buffers waiting for reuse.
    int32_t Count() const;

private:
    RyQueue<std::unique_ptr<ByteArray>> pool;
};

} // namespace OrbCore
