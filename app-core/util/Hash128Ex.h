// app-core/util/Hash128Ex.h
//
// Hash128Ex — the parts of a 128-bit hash: two unsigned 64-bit halves, u64_0 from the hash's first eight bytes
// and u64_1 from the last eight, each read as the engine holds it in memory (little-endian); the 32-bit parts
// are the low and high halves of u64_0 (GetU32_0, GetU32_1) and of u64_1 (GetU32_2, GetU32_3).
// Threads: any thread.
#pragma once
#include <cstdint>

#include "platform/bundles/Hash128.h"

namespace OrbCore {

class Hash128Ex {
public:
    static std::uint64_t GetU64_0(const Platform::Hash128& hash) { return Half(hash, 0); }
    static std::uint64_t GetU64_1(const Platform::Hash128& hash) { return Half(hash, 8); }
    static std::uint32_t GetU32_0(const Platform::Hash128& hash) { return static_cast<std::uint32_t>(GetU64_0(hash)); }
    static std::uint32_t GetU32_1(const Platform::Hash128& hash) {
        return static_cast<std::uint32_t>(GetU64_0(hash) >> 32);
    }
    static std::uint32_t GetU32_2(const Platform::Hash128& hash) { return static_cast<std::uint32_t>(GetU64_1(hash)); }
    static std::uint32_t GetU32_3(const Platform::Hash128& hash) {
        return static_cast<std::uint32_t>(GetU64_1(hash) >> 32);
    }

private:
    static std::uint64_t Half(const Platform::Hash128& hash, int from) {
        std::uint64_t value = 0;
        for (int i = 7; i >= 0; --i)
            value = value << 8 | hash.bytes[static_cast<std::size_t>(from + i)];
        return value;
    }
};

} // namespace OrbCore
