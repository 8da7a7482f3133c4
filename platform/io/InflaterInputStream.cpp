/*
 * Decompresses on demand: Read pulls blocks from the source into an input buffer and lets zlib
 * inflate them straight into the caller's buffer. The zlib state, the input buffer and the count
 * of delivered bytes live in State and carry over between calls, so a Read can stop in the middle
 * of a block and the next one goes on from there. Once zlib reports the end of the data, further
 * reads on the open stream return 0 without touching the source.
 */
#include "platform/io/InflaterInputStream.h"

#include <algorithm>
#include <stdexcept>
#include <zlib.h>

#include "platform/io/IOException.h"

namespace Platform {

int DeflateWindowBits(DeflateFormat format) {
    switch (format) {
    case DeflateFormat::Raw:
        // A negative value tells zlib to expect no header or trailer.
        return -MAX_WBITS;
    case DeflateFormat::Zlib:
        return MAX_WBITS;
    case DeflateFormat::GZip:
        // Adding 16 makes zlib expect a gzip header and trailer instead of the zlib ones.
        return MAX_WBITS + 16;
    }
    return MAX_WBITS;
}

struct InflaterInputStream::State {
    z_stream z{};
    std::vector<std::uint8_t> input;
    std::int64_t produced = 0;
    bool sourceEnded = false;
};

// The deleter does nothing, so the shared pointer never destroys the borrowed stream, and clearing
// m_owned keeps Close from closing it.
InflaterInputStream::InflaterInputStream(Stream& source, DeflateFormat format, std::size_t bufferSize)
    : InflaterInputStream(std::shared_ptr<Stream>(&source, [](Stream*) {}), format, bufferSize) {
    m_owned = false;
}

InflaterInputStream::InflaterInputStream(std::shared_ptr<Stream> source, DeflateFormat format, std::size_t bufferSize)
    : m_state(std::make_unique<State>()), m_source(std::move(source)), m_owned(true) {
    if (!m_source)
        throw std::invalid_argument("InflaterInputStream: null source");
    // Out-of-range sizes are adjusted, not refused: a bufferSize of 100 gives 512 bytes.
    m_state->input.resize(std::clamp<std::size_t>(bufferSize, 512, 16u << 20));
    if (inflateInit2(&m_state->z, DeflateWindowBits(format)) != Z_OK)
        throw IOException("InflaterInputStream: cannot initialise the decompressor");
}

InflaterInputStream::~InflaterInputStream() {
    inflateEnd(&m_state->z);
}

std::int64_t InflaterInputStream::Length() const {
    throw NotSupportedException("InflaterInputStream has no known length");
}

std::int64_t InflaterInputStream::Position() const {
    return m_state->produced;
}

std::int64_t InflaterInputStream::TotalIn() const {
    return static_cast<std::int64_t>(m_state->z.total_in);
}

std::int32_t InflaterInputStream::Read(std::span<std::uint8_t> buffer) {
    if (m_closed)
        throw ObjectDisposedException("InflaterInputStream is closed");
    State& s = *m_state;
    std::size_t want = std::min<std::size_t>(buffer.size(), 0x7fffffff);
    std::size_t done = 0;
    while (done < want && !m_finished) {
        // Refill only when zlib has used up the block, as a new read overwrites the buffer that
        // next_in points into.
        if (s.z.avail_in == 0 && !s.sourceEnded) {
            std::int32_t n = m_source->Read(s.input);
            if (n <= 0)
                s.sourceEnded = true;
            s.z.next_in = s.input.data();
            s.z.avail_in = n > 0 ? static_cast<uInt>(n) : 0;
        }
        // avail_out is a uInt, so a round offers at most 2^30 bytes; a request of 2^31-1 bytes
        // needs at least two rounds.
        std::size_t room = std::min<std::size_t>(want - done, 1u << 30);
        s.z.next_out = buffer.data() + done;
        s.z.avail_out = static_cast<uInt>(room);
        int rc = inflate(&s.z, Z_NO_FLUSH);
        std::size_t got = room - s.z.avail_out;
        done += got;
        if (rc == Z_STREAM_END) {
            m_finished = true;
        } else if (rc == Z_BUF_ERROR) {
            // No progress possible: either more input is needed (and the source has ended) or the
            // output is full (the loop ends then).
            if (s.sourceEnded && s.z.avail_in == 0)
                throw IOException("InflaterInputStream: unexpected end of compressed data");
        } else if (rc != Z_OK) {
            throw IOException(std::string("InflaterInputStream: corrupt compressed data: ") +
                              (s.z.msg ? s.z.msg : "inflate failed"));
        } else if (got == 0 && s.sourceEnded && s.z.avail_in == 0) {
            // The source has ended, no input is left and this round gave no output, so the end
            // marker can no longer arrive.
            throw IOException("InflaterInputStream: unexpected end of compressed data");
        }
    }
    s.produced += static_cast<std::int64_t>(done);
    return static_cast<std::int32_t>(done);
}

void InflaterInputStream::Write(std::span<const std::uint8_t>) {
    throw NotSupportedException("InflaterInputStream cannot write");
}

std::int64_t InflaterInputStream::Seek(std::int64_t, SeekOrigin) {
    throw NotSupportedException("InflaterInputStream cannot seek");
}

void InflaterInputStream::Close() {
    if (m_closed)
        return;
    m_closed = true;
    if (m_owned)
        m_source->Close();
}

} // namespace Platform
