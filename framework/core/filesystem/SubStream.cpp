#include "framework/core/filesystem/SubStream.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/io/IOException.h"

namespace Vorex::Core::FileSystem {

SubStream::SubStream(std::unique_ptr<Platform::Stream> baseStream, std::int64_t offset, std::int64_t length)
    : m_length(length) {
    if (!baseStream || !baseStream->CanRead())
        throw std::invalid_argument("SubStream: baseStream is missing or cannot read");
    if (offset < 0)
        throw std::out_of_range("SubStream: offset " + std::to_string(offset) + " is negative");
    if (length < 0)
        throw std::out_of_range("SubStream: length " + std::to_string(length) + " is negative");
    if (baseStream->CanSeek()) {
        baseStream->Seek(offset, Platform::SeekOrigin::Current);
        m_startPosition = baseStream->Position();
    } else {
        std::vector<std::uint8_t> scratch(kSkipBufferSize);
        std::int64_t left = offset;
        while (left > 0) {
            std::int32_t want = static_cast<std::int32_t>(std::min<std::int64_t>(left, kSkipBufferSize));
            std::int32_t got = baseStream->Read(std::span(scratch.data(), static_cast<std::size_t>(want)));
            if (got <= 0)
                break; // the base ended inside the skip: the window starts (empty) at its end
            left -= got;
        }
        // A forward-only base may not know its position; the window starts after what was consumed.
        m_startPosition = offset - left;
    }
    m_baseStream = std::move(baseStream);
}

SubStream::~SubStream() {
    if (m_baseStream) {
        try {
            m_baseStream->Close();
        } catch (...) {
        }
    }
}

void SubStream::CheckNotDisposed() const {
    if (!m_baseStream)
        throw Platform::ObjectDisposedException("SubStream");
}

bool SubStream::CanRead() const {
    CheckNotDisposed();
    return true;
}

bool SubStream::CanSeek() const {
    CheckNotDisposed();
    return m_baseStream->CanSeek();
}

bool SubStream::CanWrite() const {
    CheckNotDisposed();
    return false;
}

std::int64_t SubStream::Length() const {
    CheckNotDisposed();
    return m_length;
}

std::int64_t SubStream::Position() const {
    CheckNotDisposed();
    return m_position;
}

void SubStream::SetPosition(std::int64_t) {
    throw Platform::NotSupportedException("SubStream: setting the position is not supported");
}

std::int32_t SubStream::Read(std::span<std::uint8_t> buffer) {
    CheckNotDisposed();
    std::int64_t remaining = m_length - m_position;
    if (remaining < 1 || buffer.empty())
        return 0;
    std::size_t want =
        static_cast<std::size_t>(std::min<std::int64_t>(remaining, static_cast<std::int64_t>(buffer.size())));
    std::int32_t got = m_baseStream->Read(buffer.first(want));
    if (got > 0)
        m_position += got;
    return got;
}

void SubStream::Write(std::span<const std::uint8_t>) {
    throw Platform::NotSupportedException("SubStream: writing is not implemented");
}

std::int64_t SubStream::Seek(std::int64_t offset, Platform::SeekOrigin origin) {
    CheckNotDisposed();
    if (!m_baseStream->CanSeek())
        throw Platform::NotSupportedException("SubStream: the base stream cannot seek");
    std::int64_t base = origin == Platform::SeekOrigin::Begin     ? m_startPosition
                        : origin == Platform::SeekOrigin::Current ? m_startPosition + m_position
                                                                  : m_startPosition + m_length;
    std::int64_t target = base + offset;
    if (target < m_startPosition || target >= m_startPosition + m_length)
        throw std::invalid_argument("SubStream: seek target " + std::to_string(target - m_startPosition) +
                                    " lies outside the window of " + std::to_string(m_length) + " bytes");
    std::int64_t reached = m_baseStream->Seek(target, Platform::SeekOrigin::Begin);
    m_position = reached - m_startPosition;
    return m_position;
}

void SubStream::SetLength(std::int64_t) {
    throw Platform::NotSupportedException("SubStream: setting the length is not supported");
}

void SubStream::Flush() {
    CheckNotDisposed();
    m_baseStream->Flush();
}

void SubStream::Close() {
    if (!m_baseStream)
        return;
    std::unique_ptr<Platform::Stream> base = std::move(m_baseStream);
    base->Close();
}

} // namespace Vorex::Core::FileSystem
