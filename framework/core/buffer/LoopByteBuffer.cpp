#include "framework/core/buffer/LoopByteBuffer.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <string>

#include "framework/core/base/Exceptions.h"

namespace Vorex::Core {

namespace {

int Wrap(long long position, int length) {
    long long wrapped = position % length;
    return static_cast<int>(wrapped < 0 ? wrapped + length : wrapped);
}

// Range checks shared by reads and writes; positions have not moved when they throw.
void CheckRange(std::size_t arrayLength, int index, int count, const char* arrayName, const char* indexName) {
    if (index < 0)
        throw Collections::ArgumentOutOfRangeException(indexName);
    if (count < 0)
        throw Collections::ArgumentOutOfRangeException("count");
    if (static_cast<std::size_t>(index) + static_cast<std::size_t>(count) > arrayLength)
        throw Collections::ArgumentException("The range does not fit in the array.", arrayName);
}

} // namespace

LoopByteBuffer::LoopByteBuffer(int capacity) : m_buffer(static_cast<std::size_t>(std::max(capacity, kMinCapacity))) {}

void LoopByteBuffer::Reset() {
    m_readPos.store(0);
    m_writePos.store(0);
}

int LoopByteBuffer::Capacity() const {
    std::shared_lock lock(m_lock);
    return static_cast<int>(m_buffer.size());
}

int LoopByteBuffer::Count() const {
    std::shared_lock lock(m_lock);
    return CountOf(m_writePos.load(), m_readPos.load(), static_cast<int>(m_buffer.size()));
}

int LoopByteBuffer::AviliableSize() const {
    std::shared_lock lock(m_lock);
    int length = static_cast<int>(m_buffer.size());
    return length - 1 - CountOf(m_writePos.load(), m_readPos.load(), length);
}

std::uint32_t LoopByteBuffer::ReadBigEndian(int count) {
    std::shared_lock lock(m_lock);
    int length = static_cast<int>(m_buffer.size());
    int read = m_readPos.load();
    if (CountOf(m_writePos.load(), read, length) < count)
        throw BufferOutOfRangeException();
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i) {
        value = (value << 8) | m_buffer[static_cast<std::size_t>(read)];
        read = Wrap(read + 1LL, length);
    }
    m_readPos.store(read);
    return value;
}

std::int32_t LoopByteBuffer::ReadInt() {
    return static_cast<std::int32_t>(ReadBigEndian(4));
}

std::int16_t LoopByteBuffer::ReadShort() {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(ReadBigEndian(2)));
}

void LoopByteBuffer::ReadBytes(std::span<std::uint8_t> destinationArray, int byteCount) {
    ReadBytes(destinationArray, 0, byteCount);
}

void LoopByteBuffer::ReadBytes(std::span<std::uint8_t> destinationArray, int destinationIndex, int byteCount) {
    if (byteCount < 1)
        return;
    CheckRange(destinationArray.size(), destinationIndex, byteCount, "destinationArray", "destinationIndex");
    std::shared_lock lock(m_lock);
    int length = static_cast<int>(m_buffer.size());
    int read = m_readPos.load();
    int write = m_writePos.load();
    if (CountOf(write, read, length) < byteCount)
        throw std::runtime_error(kNotEnoughBytesMessage + std::to_string(byteCount));
    std::uint8_t* destination = destinationArray.data() + destinationIndex;
    int tail = length - read;
    if (write <= read && byteCount > tail) {
        std::memcpy(destination, m_buffer.data() + read, static_cast<std::size_t>(tail));
        std::memcpy(destination + tail, m_buffer.data(), static_cast<std::size_t>(byteCount - tail));
    } else {
        std::memcpy(destination, m_buffer.data() + read, static_cast<std::size_t>(byteCount));
    }
    // Published only after the copy, so the writer never overwrites bytes still being read.
    m_readPos.store(Wrap(static_cast<long long>(read) + byteCount, length));
}

void LoopByteBuffer::SeekRead(int count) {
    // Under the lock: growth also moves the read position and must not interleave with this update.
    std::shared_lock lock(m_lock);
    m_readPos.store(Wrap(static_cast<long long>(m_readPos.load()) + count, static_cast<int>(m_buffer.size())));
}

void LoopByteBuffer::WriteShort(std::int16_t data) {
    auto v = static_cast<std::uint16_t>(data);
    m_scratch[0] = static_cast<std::uint8_t>(v >> 8);
    m_scratch[1] = static_cast<std::uint8_t>(v);
    WriteBytes(m_scratch, 0, 2);
}

void LoopByteBuffer::WriteInt(std::int32_t data) {
    auto v = static_cast<std::uint32_t>(data);
    m_scratch[0] = static_cast<std::uint8_t>(v >> 24);
    m_scratch[1] = static_cast<std::uint8_t>(v >> 16);
    m_scratch[2] = static_cast<std::uint8_t>(v >> 8);
    m_scratch[3] = static_cast<std::uint8_t>(v);
    WriteBytes(m_scratch, 0, 4);
}

void LoopByteBuffer::WriteBytes(std::span<const std::uint8_t> sourceBytes, int count) {
    WriteBytes(sourceBytes, 0, count);
}

void LoopByteBuffer::WriteBytes(std::span<const std::uint8_t> sourceBytes, int sourceIndex, int count) {
    CheckRange(sourceBytes.size(), sourceIndex, count, "sourceBytes", "sourceIndex");
    if (count == 0)
        return;
    if (AviliableSize() < count)
        Grow(count);
    // No lock: only this thread moves the write position or replaces the array, and the reader only ever
    // frees more room than was counted above.
    int length = static_cast<int>(m_buffer.size());
    int write = m_writePos.load();
    int read = m_readPos.load();
    const std::uint8_t* source = sourceBytes.data() + sourceIndex;
    int tail = length - write;
    if (write >= read && tail < count) {
        std::memcpy(m_buffer.data() + write, source, static_cast<std::size_t>(tail));
        std::memcpy(m_buffer.data(), source + tail, static_cast<std::size_t>(count - tail));
    } else {
        std::memcpy(m_buffer.data() + write, source, static_cast<std::size_t>(count));
    }
    // Published only after the copy, so the reader never sees bytes that are not there yet.
    m_writePos.store(Wrap(static_cast<long long>(write) + count, length));
}

void LoopByteBuffer::SeekWrite(int count) {
    m_writePos.store(Wrap(static_cast<long long>(m_writePos.load()) + count, static_cast<int>(m_buffer.size())));
}

void LoopByteBuffer::Grow(int count) {
    std::unique_lock lock(m_lock);
    long long length = static_cast<long long>(m_buffer.size());
    long long needed = length + count + 1;
    if (needed > INT_MAX)
        throw std::length_error("LoopByteBuffer cannot grow past 2147483647 bytes");
    long long newLength = std::min<long long>(std::max(2 * length, needed), INT_MAX);
    std::vector<std::uint8_t> grown(static_cast<std::size_t>(newLength));
    int read = m_readPos.load();
    int write = m_writePos.load();
    if (write > read) {
        std::memcpy(grown.data() + read, m_buffer.data() + read, static_cast<std::size_t>(write - read));
    } else if (write < read) {
        std::size_t tail = m_buffer.size() - static_cast<std::size_t>(read);
        std::memcpy(grown.data(), m_buffer.data() + read, tail);
        std::memcpy(grown.data() + tail, m_buffer.data(), static_cast<std::size_t>(write));
        m_writePos.store(static_cast<int>(tail) + write);
        m_readPos.store(0);
    }
    m_buffer = std::move(grown);
}

} // namespace Vorex::Core
