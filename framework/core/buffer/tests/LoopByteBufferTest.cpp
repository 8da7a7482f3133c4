/*
 * Checks that bytes leave the ring in the order they entered, whatever its positions or size. The
 * single-threaded tests pick capacities and lengths so that wrapping, growth or refusal happens at
 * a known byte, then compare contents, counts and capacity. Failed calls are followed by a count
 * or a read, which shows that nothing was consumed or stored. The last test runs a writer and a
 * reader together through the two interfaces, with record contents computed from the record number
 * so that both sides agree without sharing data.
 */
#include "framework/core/buffer/LoopByteBuffer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "framework/core/base/Exceptions.h"
#include "platform/testing/Bytes.h"
#include "platform/testing/WaitUntil.h"

using Vorex::Core::BufferOutOfRangeException;
using Vorex::Core::IByteBufferReader;
using Vorex::Core::IByteBufferWriter;
using Vorex::Core::LoopByteBuffer;
using Bytes = std::vector<std::uint8_t>;
using Vorex::Testing::CountingBytes;

namespace {

Bytes Read(LoopByteBuffer& buffer, int count) {
    Bytes out(static_cast<std::size_t>(count));
    buffer.ReadBytes(out, count);
    return out;
}

// Spreads the record number over all four bytes (and the sign) of the integer.
std::int32_t Scrambled(int i) {
    // The product is taken unsigned because it wraps modulo 2^32, where a signed overflow would be
    // undefined. The multiplier is odd, so different record numbers never give the same value.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(i) * 2654435761u);
}

// Capacity 8: write 6, read 5, write 5. The stored bytes 5..10 wrap: write position 3, read position 5.
void FillWrapped(LoopByteBuffer& buffer) {
    // The first write ends at position 6 and the read stops at 5. The second write then fills 6,
    // 7, 0, 1 and 2, leaving one slot free, so the ring wraps without growing.
    buffer.WriteBytes(CountingBytes(6, 0), 6);
    EXPECT_EQ(Read(buffer, 5), CountingBytes(5, 0));
    buffer.WriteBytes(CountingBytes(5, 6), 5);
}

} // namespace

TEST(LoopByteBufferTest, SmallCapacityBecomesFourAndGrowsByDoubling) {
    LoopByteBuffer buffer(1);
    EXPECT_EQ(buffer.Capacity(), 4);
    // Three bytes are all that a ring of 4 can hold, so the next single byte forces the first
    // growth.
    buffer.WriteBytes(CountingBytes(3, 1), 3);
    EXPECT_EQ(buffer.Capacity(), 4);
    EXPECT_EQ(buffer.AviliableSize(), 0);
    buffer.WriteBytes(CountingBytes(1, 4), 1);
    EXPECT_EQ(buffer.Capacity(), 8);
    EXPECT_EQ(Read(buffer, 4), CountingBytes(4, 1));
    // A write larger than the doubled ring takes L + n + 1.
    buffer.WriteBytes(Bytes(20, 7), 20);
    EXPECT_EQ(buffer.Capacity(), 29);
    EXPECT_EQ(buffer.Count(), 20);
}

TEST(LoopByteBufferTest, IntegersTravelBigEndian) {
    LoopByteBuffer buffer(8);
    buffer.WriteInt(0x01020304);
    EXPECT_EQ(Read(buffer, 4), (Bytes{1, 2, 3, 4}));
    buffer.WriteInt(-1);
    EXPECT_EQ(buffer.ReadInt(), -1);
    buffer.WriteShort(static_cast<std::int16_t>(0x8001));
    // 0x8001 is 32769 unsigned; as a signed 16-bit value it is 32769 - 65536 = -32767.
    EXPECT_EQ(buffer.ReadShort(), -32767);
    buffer.WriteShort(0x0102);
    buffer.WriteInt(static_cast<std::int32_t>(0x80000000u));
    EXPECT_EQ(Read(buffer, 6), (Bytes{1, 2, 0x80, 0, 0, 0}));
}

TEST(LoopByteBufferTest, WrapsAndGrowsKeepingWriteOrder) {
    LoopByteBuffer wrapped(8);
    FillWrapped(wrapped);
    // Write position 3 lies below read position 5, so the count is 3 - 5 + 8 = 6.
    EXPECT_EQ(wrapped.Count(), 6);
    EXPECT_EQ(wrapped.AviliableSize(), 1);
    EXPECT_EQ(Read(wrapped, 6), CountingBytes(6, 5));

    LoopByteBuffer buffer(8);
    FillWrapped(buffer);

    // Two more bytes do not fit in the one free slot: the 6 stored bytes move to the front of a 16-byte ring.
    buffer.WriteBytes(CountingBytes(2, 11), 2);
    EXPECT_EQ(buffer.Capacity(), 16);
    EXPECT_EQ(buffer.Count(), 8);
    EXPECT_EQ(Read(buffer, 8), CountingBytes(8, 5));
}

TEST(LoopByteBufferTest, IntegersSplitAcrossTheEndOfTheRing) {
    LoopByteBuffer buffer(8);
    buffer.WriteBytes(CountingBytes(6, 0), 6);
    // Skipping the six bytes empties the ring but leaves both positions at 6. The 6 bytes written
    // next stay within the limit of 7, so no growth moves them to the front and the integer really
    // is split.
    buffer.SeekRead(6);
    buffer.WriteInt(0x0A0B0C0D); // bytes at 6, 7, 0, 1
    buffer.WriteShort(0x0E0F);
    EXPECT_EQ(buffer.ReadInt(), 0x0A0B0C0D);
    EXPECT_EQ(buffer.ReadShort(), 0x0E0F);
    EXPECT_EQ(buffer.Count(), 0);
}

TEST(LoopByteBufferTest, ShortReadsFailAndConsumeNothing) {
    LoopByteBuffer buffer(8);
    Bytes none;
    buffer.ReadBytes(none, 0); // nothing stored, nothing asked: no error
    buffer.WriteBytes(Bytes{9}, 1);
    EXPECT_THROW(buffer.ReadShort(), BufferOutOfRangeException);
    EXPECT_THROW(buffer.ReadInt(), BufferOutOfRangeException);
    Bytes two(2);
    try {
        buffer.ReadBytes(two, 2);
        ADD_FAILURE() << "no error";
    } catch (const BufferOutOfRangeException&) {
        // This handler has to stand before the runtime_error one, which would otherwise also
        // accept any exception type derived from it.
        ADD_FAILURE() << "wrong error kind";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), std::string(LoopByteBuffer::kNotEnoughBytesMessage) + "2");
    }
    EXPECT_EQ(buffer.Count(), 1);
    EXPECT_EQ(Read(buffer, 1), Bytes{9});
}

TEST(LoopByteBufferTest, RangesThatDoNotFitTheirArrayAreRefused) {
    using Vorex::Core::Collections::ArgumentException;
    using Vorex::Core::Collections::ArgumentOutOfRangeException;
    LoopByteBuffer buffer(8);
    Bytes three = CountingBytes(3, 1);
    // Index 2 plus count 2 ends at 4, past the 3 elements.
    EXPECT_THROW(buffer.WriteBytes(three, 2, 2), ArgumentException);
    EXPECT_THROW(buffer.WriteBytes(three, -1, 1), ArgumentOutOfRangeException);
    EXPECT_THROW(buffer.WriteBytes(three, 0, -1), ArgumentOutOfRangeException);
    EXPECT_EQ(buffer.Count(), 0);
    buffer.WriteBytes(three, 1, 2);
    Bytes out(2);
    EXPECT_THROW(buffer.ReadBytes(out, 1, 2), ArgumentException);
    EXPECT_EQ(buffer.Count(), 2);
    buffer.ReadBytes(out, 0, 2);
    EXPECT_EQ(out, (Bytes{2, 3}));
}

TEST(LoopByteBufferTest, ResetEmptiesWithoutShrinking) {
    LoopByteBuffer buffer(4);
    buffer.WriteBytes(CountingBytes(10, 0), 10);
    buffer.Reset();
    EXPECT_EQ(buffer.Count(), 0);
    // Holding 10 bytes takes at least 11 slots, as one stays free.
    EXPECT_GE(buffer.Capacity(), 11);
}

// One writer and one reader on two threads, starting from the smallest ring so that it grows many times while the
// reader is copying: every value must arrive in order and intact.
TEST(LoopByteBufferTest, OneWriterOneReaderOnTwoThreads) {
    constexpr int kRecords = 20000;
    LoopByteBuffer buffer(4);
    IByteBufferWriter& writer = buffer;
    IByteBufferReader& reader = buffer;
    std::atomic<bool> readerFailed{false};
    auto recordBytes = [](int i) { return i % 23; };

    std::thread producer([&] {
        Bytes block(32);
        // The ring grows instead of blocking, so the producer never waits for the reader; the flag
        // just ends its work early after a mismatch.
        for (int i = 0; i < kRecords && !readerFailed.load(); ++i) {
            writer.WriteInt(Scrambled(i));
            writer.WriteShort(static_cast<std::int16_t>(i));
            for (int k = 0; k < recordBytes(i); ++k)
                block[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(i + k);
            writer.WriteBytes(block, recordBytes(i));
        }
    });

    // One deadline covers the whole run: each wait gets only the time still left of the 60
    // seconds.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    auto waitFor = [&](int count) {
        return Vorex::Testing::WaitUntil([&] { return reader.Count() >= count; },
                                         deadline - std::chrono::steady_clock::now());
    };
    Bytes block(32);
    int i = 0;
    for (; i < kRecords; ++i) {
        int n = recordBytes(i);
        // Reads throw when bytes are short, so the whole record, 4 + 2 + n bytes, must be stored
        // first. Only this thread removes bytes, so the count cannot drop between the wait and the
        // reads.
        if (!waitFor(6 + n))
            break;
        if (reader.ReadInt() != Scrambled(i) || reader.ReadShort() != static_cast<std::int16_t>(i))
            break;
        reader.ReadBytes(block, n);
        bool same = true;
        for (int k = 0; k < n; ++k)
            same = same && block[static_cast<std::size_t>(k)] == static_cast<std::uint8_t>(i + k);
        if (!same)
            break;
    }
    // Any break leaves i at the failing record, below kRecords. The flag must be set before join,
    // or the producer would write all its remaining records first.
    readerFailed.store(i != kRecords);
    producer.join();
    EXPECT_EQ(i, kRecords) << "record " << i << " arrived wrong or not at all";
    EXPECT_EQ(buffer.Count(), 0);
}
