// platform/io/DeflaterOutputStream.h
//
// DeflaterOutputStream — a forward-only writer that compresses what is written to it into another
// stream. Finish() (or Close()) writes the end of the compressed data; bytes written after that raise.
// Errors of the target stream (a full disk, say) come out of Write/Finish unchanged. One thread at a time.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/io/InflaterInputStream.h"
#include "platform/io/Stream.h"

namespace Platform {

class DeflaterOutputStream : public Stream {
public:
    // level: 0 (store) .. 9 (best), or -1 for the default.
    explicit DeflaterOutputStream(std::shared_ptr<Stream> target, DeflateFormat format = DeflateFormat::Zlib,
                                  int level = -1);
    // Borrows `target`; it must outlive this stream.
    explicit DeflaterOutputStream(Stream& target, DeflateFormat format = DeflateFormat::Zlib, int level = -1);
    // Does not finish: an unfinished stream is incomplete on purpose (call Finish or Close).
    ~DeflaterOutputStream() override;
    DeflaterOutputStream(const DeflaterOutputStream&) = delete;
    DeflaterOutputStream& operator=(const DeflaterOutputStream&) = delete;

    bool CanRead() const override { return false; }
    bool CanSeek() const override { return false; }
    bool CanWrite() const override { return !m_finished; }
    std::int64_t Length() const override;
    // Uncompressed bytes written so far.
    std::int64_t Position() const override { return m_written; }
    std::int32_t Read(std::span<std::uint8_t> buffer) override;
    void Write(std::span<const std::uint8_t> buffer) override;
    std::int64_t Seek(std::int64_t offset, SeekOrigin origin) override;
    // Pushes all compressed bytes so far to the target (a sync flush), then flushes the target.
    void Flush() override;
    // Writes the end of the compressed data. Once only; later calls do nothing.
    void Finish();
    // Finish, then close the target when it is owned.
    void Close() override;

private:
    void Pump(int flush);

    struct State;
    std::unique_ptr<State> m_state;
    std::shared_ptr<Stream> m_target;
    bool m_owned;
    bool m_finished = false;
    bool m_closed = false;
    std::int64_t m_written = 0;
};

} // namespace Platform
