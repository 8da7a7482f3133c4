/*
 * Compresses written bytes with zlib and passes the result to a target stream. Write, Flush and
 * Finish all go through Pump, which runs deflate into a fixed buffer and forwards each filled
 * part. Finish must run, directly or through Close, for the compressed data to be complete.
 */
#include "platform/io/DeflaterOutputStream.h"

#include <stdexcept>
#include <zlib.h>

#include "platform/io/IOException.h"

namespace Platform {

struct DeflaterOutputStream::State {
    // Zero initialisation leaves the allocator hooks null, which tells zlib to use its default
    // ones.
    z_stream z{};
    std::vector<std::uint8_t> output = std::vector<std::uint8_t>(64 * 1024);
};

// The empty deleter keeps the shared pointer from freeing a borrowed target, and clearing m_owned
// keeps Close from closing it.
DeflaterOutputStream::DeflaterOutputStream(Stream& target, DeflateFormat format, int level)
    : DeflaterOutputStream(std::shared_ptr<Stream>(&target, [](Stream*) {}), format, level) {
    m_owned = false;
}

DeflaterOutputStream::DeflaterOutputStream(std::shared_ptr<Stream> target, DeflateFormat format, int level)
    : m_state(std::make_unique<State>()), m_target(std::move(target)), m_owned(true) {
    if (!m_target)
        throw std::invalid_argument("DeflaterOutputStream: null target");
    if (level < -1 || level > 9)
        throw std::invalid_argument("DeflaterOutputStream: level must be -1..9");
    if (deflateInit2(&m_state->z, level, Z_DEFLATED, DeflateWindowBits(format), 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw IOException("DeflaterOutputStream: cannot initialise the compressor");
}

DeflaterOutputStream::~DeflaterOutputStream() {
    deflateEnd(&m_state->z);
}

std::int64_t DeflaterOutputStream::Length() const {
    throw NotSupportedException("DeflaterOutputStream has no length");
}

std::int32_t DeflaterOutputStream::Read(std::span<std::uint8_t>) {
    throw NotSupportedException("DeflaterOutputStream cannot read");
}

std::int64_t DeflaterOutputStream::Seek(std::int64_t, SeekOrigin) {
    throw NotSupportedException("DeflaterOutputStream cannot seek");
}

void DeflaterOutputStream::Pump(int flush) {
    State& s = *m_state;
    for (;;) {
        s.z.next_out = s.output.data();
        s.z.avail_out = static_cast<uInt>(s.output.size());
        int rc = deflate(&s.z, flush);
        if (rc == Z_STREAM_ERROR)
            throw IOException("DeflaterOutputStream: compressor failed");
        std::size_t have = s.output.size() - s.z.avail_out;
        if (have > 0)
            m_target->Write(std::span<const std::uint8_t>(s.output.data(), have));
        // A full output buffer may mean more is pending, so the loop goes round again: 65536 bytes
        // produced leaves avail_out at 0. Finishing instead continues until zlib reports the end
        // of the stream.
        if (flush == Z_FINISH ? rc == Z_STREAM_END : (s.z.avail_in == 0 && s.z.avail_out != 0))
            return;
    }
}

void DeflaterOutputStream::Write(std::span<const std::uint8_t> buffer) {
    if (m_finished)
        throw ObjectDisposedException("DeflaterOutputStream is finished");
    while (!buffer.empty()) {
        // avail_in is a uInt, so large buffers are split: 2.5 GiB goes through as 1, 1 and 0.5
        // GiB.
        std::size_t n = std::min<std::size_t>(buffer.size(), 1u << 30);
        m_state->z.next_in = const_cast<Bytef*>(buffer.data());
        m_state->z.avail_in = static_cast<uInt>(n);
        Pump(Z_NO_FLUSH);
        m_written += static_cast<std::int64_t>(n);
        buffer = buffer.subspan(n);
    }
}

void DeflaterOutputStream::Flush() {
    if (m_finished)
        return;
    // next_in may still point into the caller's last buffer, so the flush runs with no input.
    m_state->z.avail_in = 0;
    Pump(Z_SYNC_FLUSH);
    m_target->Flush();
}

void DeflaterOutputStream::Finish() {
    if (m_finished)
        return;
    m_state->z.avail_in = 0;
    Pump(Z_FINISH);
    // Set before the target is flushed, so an error there cannot cause the end to be written
    // twice.
    m_finished = true;
    m_target->Flush();
}

void DeflaterOutputStream::Close() {
    if (m_closed)
        return;
    Finish();
    m_closed = true;
    if (m_owned)
        m_target->Close();
}

} // namespace Platform
