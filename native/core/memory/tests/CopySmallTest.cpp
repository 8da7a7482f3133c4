#include "native/core/memory/CopySmall.h"

#include <gtest/gtest.h>

#include <cstring>

using framework::Native::core::CopySmall;

// Every size up to a few records' worth, at unaligned ends: exactly the bytes asked for, nothing beside them.
TEST(CopySmall, WritesExactlyTheBytesAskedFor) {
    std::uint8_t src[200];
    for (int i = 0; i < 200; ++i)
        src[i] = static_cast<std::uint8_t>(i * 7 + 1);
    for (std::size_t size = 0; size <= 130; ++size) {
        std::uint8_t target[200];
        std::memset(target, 0xEE, sizeof target);
        CopySmall(target + 3, src + 5, size);
        for (std::size_t i = 0; i < sizeof target; ++i) {
            const bool inside = i >= 3 && i < 3 + size;
            ASSERT_EQ(target[i], inside ? src[i - 3 + 5] : 0xEE) << "size " << size << " byte " << i;
        }
    }
}
