// client/serialization/mgr/BufferPool.h
//
// BufferPool — one process-wide stack of idle byte arrays of any length. RequestBuffer(size) takes the top array
// when it holds at least `size` bytes, else makes a new one and leaves the top where it is; so a returned array may
// be longer than asked for, and its contents are undefined.
// Threads: any thread; every call holds the pool's lock.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

namespace Kavo::Shared::Mgr {

class BufferPool {
public:
    static std::vector<std::uint8_t> RequestBuffer(std::int32_t size = 0);
    // An array holding a copy of `original` at its start.
    static std::vector<std::uint8_t> RequestBuffer(std::span<const std::uint8_t> original);
    // An array of at least `len` bytes holding the first min(original.size(), len) bytes of `original`.
    static std::vector<std::uint8_t> RequestBuffer(std::int32_t len, std::span<const std::uint8_t> original);
    static void ReturnBuffer(std::vector<std::uint8_t> buffer);
};

} // namespace Kavo::Shared::Mgr
