// framework/core/buffer/LoopByteBuffer.h
//
// LoopByteBuffer — a growable ring of bytes between one writing thread and one reading thread (a socket or
// decoder pipeline). The writer appends bytes and big-endian 16/32-bit integers; the reader takes them out in
// the same order. A write never fails for lack of room: the ring grows. A read of more than is stored fails
// and consumes nothing. One slot always stays free, so a ring of capacity L holds at most L - 1 bytes.
//
// Threads: exactly one writer (WriteXxx, SeekWrite) and one reader (ReadXxx, SeekRead) at a time; the size
// queries are safe from either. Growth, done by the writer, takes the exclusive side of m_lock, so the backing
// array is never swapped while the reader copies from it or moves its position. Positions are published after
// the bytes they cover are copied. Reset must not run while the other side is active.
#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <shared_mutex>
#include <span>
#include <vector>

#include "framework/core/base/Exceptions.h"
#include "framework/core/buffer/IByteBufferReader.h"
#include "framework/core/buffer/IByteBufferWriter.h"

namespace Vorex::Core {

class LoopByteBuffer : public IByteBufferReader, public IByteBufferWriter {
public:
    static constexpr int kMinCapacity = 4;
    // Prefix of the error of a ReadBytes that asks for more than is stored; the count follows in decimal.
    static constexpr const char* kNotEnoughBytesMessage = "SeekReadBytes has not enough bytes ";

    // Capacity below kMinCapacity (or above it by nothing) gives kMinCapacity.
    explicit LoopByteBuffer(int capacity);

    void Reset() override;
    int Capacity() const override;
    int Count() const override;
    // Free bytes: always Capacity() - 1 - Count().
    int AviliableSize() const;

    // Fewer than 4 (2) stored bytes: BufferOutOfRangeException, nothing consumed.
    std::int32_t ReadInt() override;
    std::int16_t ReadShort() override;
    // byteCount below 1 does nothing. A destination range that does not fit: ArgumentException. More than is
    // stored: std::runtime_error with kNotEnoughBytesMessage + byteCount. Positions do not move on failure.
    void ReadBytes(std::span<std::uint8_t> destinationArray, int byteCount) override;
    void ReadBytes(std::span<std::uint8_t> destinationArray, int destinationIndex, int byteCount) override;
    void SeekRead(int count) override;

    void WriteShort(std::int16_t data) override;
    void WriteInt(std::int32_t data) override;
    // A source range that does not fit (or a negative count): an argument error, nothing written. A ring that
    // would pass 2^31 - 1 bytes: std::length_error.
    void WriteBytes(std::span<const std::uint8_t> sourceBytes, int count) override;
    void WriteBytes(std::span<const std::uint8_t> sourceBytes, int sourceIndex, int count) override;
    void SeekWrite(int count) override;

private:
    static int CountOf(int write, int read, int length) { return write < read ? write - read + length : write - read; }
    // Makes room for `count` more bytes. Writer thread only.
    void Grow(int count);
    // Reads `count` (2 or 4) bytes as one big-endian value.
    std::uint32_t ReadBigEndian(int count);

    mutable std::shared_mutex m_lock;        // shared: reads and queries; exclusive: growth
    std::vector<std::uint8_t> m_buffer;      // replaced only by the writer, under the exclusive lock
    std::atomic<int> m_readPos{0};           // written by the reader (and by growth)
    std::atomic<int> m_writePos{0};          // written by the writer
    std::array<std::uint8_t, 4> m_scratch{}; // writer only
};

} // namespace Vorex::Core
