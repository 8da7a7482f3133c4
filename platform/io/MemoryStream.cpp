/*
 * Serves reads and writes from one of two stores, chosen at construction: an owned vector whose
 * size is the length, or a caller's buffer with its own length and capacity. A non-null m_fixed
 * marks the second form, and Data, Length, Write and SetLength branch on it. Both forms share
 * m_position, which Seek may move past the end; Read then returns 0 and Write zeroes the gap
 * first.
 */
#include "platform/io/MemoryStream.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "platform/io/IOException.h"

namespace Platform {

MemoryStream::MemoryStream() = default;

MemoryStream::MemoryStream(std::vector<std::uint8_t> data, bool writable)
    : m_owned(std::move(data)), m_writable(writable) {}

MemoryStream::MemoryStream(std::span<std::uint8_t> buffer, bool writable)
    : m_fixed(buffer.data()), m_fixedCapacity(buffer.size()), m_fixedLength(buffer.size()), m_writable(writable) {
    if (m_fixed == nullptr) { // an empty span may carry no pointer; keep the fixed form anyway
        // A null m_fixed would turn the stream into the growable form. The shared byte is never
        // touched, because the capacity is 0.
        static std::uint8_t none = 0;
        m_fixed = &none;
    }
}

// Casting const away is only for the shared constructor: with writable false, Write and SetLength
// throw before they reach the bytes.
MemoryStream::MemoryStream(std::span<const std::uint8_t> buffer)
    : MemoryStream(std::span<std::uint8_t>(const_cast<std::uint8_t*>(buffer.data()), buffer.size()), false) {}

void MemoryStream::CheckOpen() const {
    if (m_closed)
        throw ObjectDisposedException("MemoryStream is closed");
}

std::uint8_t* MemoryStream::Data() {
    return m_fixed ? m_fixed : m_owned.data();
}
const std::uint8_t* MemoryStream::Data() const {
    return m_fixed ? m_fixed : m_owned.data();
}

std::int64_t MemoryStream::Length() const {
    CheckOpen();
    return static_cast<std::int64_t>(m_fixed ? m_fixedLength : m_owned.size());
}

std::int64_t MemoryStream::Position() const {
    CheckOpen();
    return static_cast<std::int64_t>(m_position);
}

std::int32_t MemoryStream::Read(std::span<std::uint8_t> buffer) {
    CheckOpen();
    std::size_t length = static_cast<std::size_t>(Length());
    if (m_position >= length)
        return 0;
    // The last limit keeps the count within the int32 return value.
    std::size_t n = std::min({buffer.size(), length - m_position, std::size_t{0x7fffffff}});
    std::memcpy(buffer.data(), Data() + m_position, n);
    m_position += n;
    return static_cast<std::int32_t>(n);
}

void MemoryStream::Write(std::span<const std::uint8_t> buffer) {
    CheckOpen();
    if (!m_writable)
        throw NotSupportedException("MemoryStream is read-only");
    if (buffer.empty())
        return;
    std::size_t end = m_position + buffer.size();
    if (m_fixed) {
        if (end > m_fixedCapacity)
            throw NotSupportedException("MemoryStream over a fixed buffer cannot grow");
        // The gap can hold old bytes left by a shrinking SetLength. With capacity 10, length 4 and
        // position 6, writing 2 bytes zeroes offsets 4 and 5, fills 6 and 7, and makes the length
        // 8.
        if (m_position > m_fixedLength)
            std::memset(m_fixed + m_fixedLength, 0, m_position - m_fixedLength);
        m_fixedLength = std::max(m_fixedLength, end);
    } else if (end > m_owned.size()) {
        m_owned.resize(end); // zero-fills any gap left by seeking past the end
    }
    std::memcpy(Data() + m_position, buffer.data(), buffer.size());
    m_position = end;
}

std::int64_t MemoryStream::Seek(std::int64_t offset, SeekOrigin origin) {
    CheckOpen();
    // From End, a negative offset counts back: length 10 and offset -3 give position 7.
    std::int64_t base = origin == SeekOrigin::Begin ? 0 : origin == SeekOrigin::Current ? Position() : Length();
    std::int64_t target = base + offset;
    if (target < 0)
        throw IOException("Seek before the beginning of a MemoryStream");
    m_position = static_cast<std::size_t>(target);
    return target;
}

void MemoryStream::SetLength(std::int64_t length) {
    CheckOpen();
    if (!m_writable)
        throw NotSupportedException("MemoryStream is read-only");
    if (length < 0)
        throw std::invalid_argument("MemoryStream::SetLength: negative length");
    std::size_t n = static_cast<std::size_t>(length);
    if (m_fixed) {
        if (n > m_fixedCapacity)
            throw NotSupportedException("MemoryStream over a fixed buffer cannot grow");
        // Growing within the capacity must not bring back bytes that an earlier shrink cut off, so
        // the regained part is zeroed; resize does the same for the vector.
        if (n > m_fixedLength)
            std::memset(m_fixed + m_fixedLength, 0, n - m_fixedLength);
        m_fixedLength = n;
    } else {
        m_owned.resize(n);
    }
    // Shrinking pulls the position back to the new end, from 8 to 5 for a length of 5; growing
    // leaves it alone.
    m_position = std::min(m_position, n);
}

std::vector<std::uint8_t> MemoryStream::ToArray() const {
    auto v = View();
    return {v.begin(), v.end()};
}

// Has no CheckOpen, so the content can still be fetched after Close, here and through ToArray.
std::span<const std::uint8_t> MemoryStream::View() const {
    return {Data(), static_cast<std::size_t>(m_fixed ? m_fixedLength : m_owned.size())};
}

} // namespace Platform
