// platform/io/MemoryStream.h
//
// A stream over bytes in memory: either growable (owns a vector that grows on write) or over a fixed
// caller-owned buffer (cannot grow: writing past its end raises NotSupportedException; the buffer
// must outlive the stream). One thread at a time.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "platform/io/Stream.h"

namespace Platform {

class MemoryStream : public Stream {
public:
    // Growable and empty.
    MemoryStream();
    // Growable, starting with `data` (position 0).
    explicit MemoryStream(std::vector<std::uint8_t> data, bool writable = true);
    // Over a fixed buffer; Length() starts at buffer.size().
    MemoryStream(std::span<std::uint8_t> buffer, bool writable);
    // Read-only over a fixed buffer.
    explicit MemoryStream(std::span<const std::uint8_t> buffer);

    bool CanRead() const override { return !m_closed; }
    bool CanSeek() const override { return !m_closed; }
    bool CanWrite() const override { return !m_closed && m_writable; }
    std::int64_t Length() const override;
    std::int64_t Position() const override;
    std::int32_t Read(std::span<std::uint8_t> buffer) override;
    void Write(std::span<const std::uint8_t> buffer) override;
    // Seeking past the end is allowed; a later write fills the gap with zeros (growable only).
    std::int64_t Seek(std::int64_t offset, SeekOrigin origin) override;
    void Close() override { m_closed = true; }

    void SetLength(std::int64_t length);
    bool IsGrowable() const { return m_fixed == nullptr; }
    // A copy of the content (0..Length).
    std::vector<std::uint8_t> ToArray() const;
    // The content in place (0..Length); invalidated by the next write or SetLength.
    std::span<const std::uint8_t> View() const;

private:
    void CheckOpen() const;
    std::uint8_t* Data();
    const std::uint8_t* Data() const;

    std::vector<std::uint8_t> m_owned; // growable form; its size is the length
    std::uint8_t* m_fixed = nullptr;   // fixed form
    std::size_t m_fixedCapacity = 0;
    std::size_t m_fixedLength = 0;
    std::size_t m_position = 0;
    bool m_writable = true;
    bool m_closed = false;
};

} // namespace Platform
