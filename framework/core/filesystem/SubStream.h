// framework/core/filesystem/SubStream.h
//
// SubStream — a read-only, forward window of `length` bytes over a base stream that it owns: how a file
// packed into a combined content file is presented as a stream of its own.
// - Construction skips `offset` bytes of the base stream (a seek relative to its position when it can
//   seek, else reads through a 512-byte scratch buffer) and fixes the window's start there.
// - Read never goes past the window, whatever the base stream holds beyond it.
// - Seek works only over a seekable base; the target must lie in [start, start + length): seeking to the
//   window's end exactly is refused, as is any seek in an empty window.
// - Refused calls fail without changing the window: std::invalid_argument (bad base stream, seek target
//   outside the window), std::out_of_range (negative offset or length), Platform::NotSupportedException
//   (setting the position, seeking a forward-only base, writing), Platform::ObjectDisposedException
//   ("SubStream") after Close.
// - Close (and destruction) closes the base stream.
// One thread at a time (Stream contract).
#pragma once
#include <cstdint>
#include <memory>

#include "platform/io/Stream.h"

namespace Vorex::Core::FileSystem {

class SubStream : public Platform::Stream {
public:
    static constexpr std::int32_t kSkipBufferSize = 512;

    SubStream(std::unique_ptr<Platform::Stream> baseStream, std::int64_t offset, std::int64_t length);
    ~SubStream() override;
    SubStream(const SubStream&) = delete;
    SubStream& operator=(const SubStream&) = delete;

    bool CanRead() const override;
    bool CanSeek() const override;
    bool CanWrite() const override;
    std::int64_t Length() const override;
    std::int64_t Position() const override;
    void SetPosition(std::int64_t position) override;
    std::int32_t Read(std::span<std::uint8_t> buffer) override;
    void Write(std::span<const std::uint8_t> buffer) override;
    std::int64_t Seek(std::int64_t offset, Platform::SeekOrigin origin) override;
    void SetLength(std::int64_t length);
    void Flush() override;
    void Close() override;

    // The base stream's position of the window's first byte.
    std::int64_t StartPosition() const { return m_startPosition; }

private:
    void CheckNotDisposed() const;

    std::unique_ptr<Platform::Stream> m_baseStream; // none after Close
    std::int64_t m_length;
    std::int64_t m_position = 0;
    std::int64_t m_startPosition = 0;
};

} // namespace Vorex::Core::FileSystem
