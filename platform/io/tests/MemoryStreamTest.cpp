/*
 * Checks MemoryStream over its own growing storage, over a caller's fixed buffer and over constant
 * bytes. The position may pass the end: reads there return 0, while a write fills the gap with
 * zeros if the storage can grow.
 */
#include "platform/io/MemoryStream.h"

#include <gtest/gtest.h>

#include "platform/io/IOException.h"

using namespace Platform;

TEST(MemoryStream, GrowsAndFillsGapsWithZeros) {
    MemoryStream s;
    std::uint8_t abc[] = {'a', 'b', 'c'};
    s.Write(abc);
    // Two past the end at 3, so bytes 3 and 4 become zeros and the length is 5 + 3 = 8.
    s.Seek(5, SeekOrigin::Begin);
    s.Write(abc);
    EXPECT_EQ(s.Length(), 8);
    EXPECT_EQ(s.ToArray(), (std::vector<std::uint8_t>{'a', 'b', 'c', 0, 0, 'a', 'b', 'c'}));
    s.SetPosition(6);
    std::uint8_t out[10];
    EXPECT_EQ(s.Read(out), 2);
    EXPECT_EQ(s.Read(out), 0);
    s.Seek(100, SeekOrigin::Begin);
    EXPECT_EQ(s.Read(out), 0); // past the end reads nothing
}

TEST(MemoryStream, FixedBufferCannotGrowAndReadOnlyCannotWrite) {
    std::uint8_t storage[4] = {1, 2, 3, 4};
    MemoryStream fixed(std::span<std::uint8_t>(storage), true);
    std::uint8_t two[] = {9, 9};
    fixed.Seek(2, SeekOrigin::Begin);
    fixed.Write(two);
    EXPECT_EQ(storage[3], 9);
    // The first write ended at position 4, the buffer's end, so no room is left.
    EXPECT_THROW(fixed.Write(two), NotSupportedException);
    EXPECT_EQ(fixed.Length(), 4);

    const std::uint8_t constant[] = {7, 8};
    MemoryStream view{std::span<const std::uint8_t>(constant)};
    EXPECT_FALSE(view.CanWrite());
    EXPECT_THROW(view.Write(two), NotSupportedException);
    std::uint8_t out[2];
    EXPECT_EQ(view.Read(out), 2);
    EXPECT_EQ(out[1], 8);
    view.Close();
    EXPECT_THROW(view.Read(out), ObjectDisposedException);
}
