// platform/io/InflaterInputStream.h
//
// InflaterInputStream — a forward-only reader that decompresses deflate data read from another
// stream. This is the type zip entries are read through, and helpers that read a whole stream
// recognise it by type (its Length is unknown).
// - Read fills the whole buffer unless the compressed data ends first, however short the reads of
//   the source are; 0 means the end.
// - CanSeek is false; Length, Seek and Write raise NotSupportedException.
// - Truncated or corrupt compressed data raises IOException.
// - It may read past the end of the compressed data in its source (it reads in blocks).
// One thread at a time.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/io/Stream.h"

namespace Platform {

enum class DeflateFormat {
    Raw,  // bare deflate blocks, as inside zip entries
    Zlib, // two-byte header and Adler-32 trailer
    GZip, // gzip member
};

// zlib's windowBits value for `format` (shared with DeflaterOutputStream).
int DeflateWindowBits(DeflateFormat format);

class InflaterInputStream : public Stream {
public:
    // Owns (shares) `source`.
    explicit InflaterInputStream(std::shared_ptr<Stream> source, DeflateFormat format = DeflateFormat::Zlib,
                                 std::size_t bufferSize = 64 * 1024);
    // Borrows `source`; it must outlive this stream.
    explicit InflaterInputStream(Stream& source, DeflateFormat format = DeflateFormat::Zlib,
                                 std::size_t bufferSize = 64 * 1024);
    ~InflaterInputStream() override;
    InflaterInputStream(const InflaterInputStream&) = delete;
    InflaterInputStream& operator=(const InflaterInputStream&) = delete;

    bool CanRead() const override { return !m_closed; }
    bool CanSeek() const override { return false; }
    bool CanWrite() const override { return false; }
    std::int64_t Length() const override;
    // Decompressed bytes delivered so far.
    std::int64_t Position() const override;
    std::int32_t Read(std::span<std::uint8_t> buffer) override;
    void Write(std::span<const std::uint8_t> buffer) override;
    std::int64_t Seek(std::int64_t offset, SeekOrigin origin) override;
    // Closes the source too when it is owned.
    void Close() override;

    // Compressed bytes consumed so far.
    std::int64_t TotalIn() const;
    // True once the end of the compressed data has been reached.
    bool IsFinished() const { return m_finished; }

private:
    struct State;
    std::unique_ptr<State> m_state;
    std::shared_ptr<Stream> m_source;
    bool m_owned;
    bool m_finished = false;
    bool m_closed = false;
};

} // namespace Platform
