// framework/core/utility/StreamUtils.h
//
// StreamUtils — exact-count reads from streams. A Stream read may return fewer bytes than asked before its
// end, so these helpers repeat reads until the count is reached or a read returns 0 (the end).
// Threads: stateless; a stream is used by one thread at a time.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "platform/io/Stream.h"

namespace Vorex::Core {

class StreamUtils {
public:
    // Scratch size of the skipping read on a stream that cannot seek.
    static constexpr std::int32_t SkipBufferSize = 524'288;
    // Whole-stream reads of unknown length: the first buffer and the size of each read.
    static constexpr std::int32_t UnknownLengthInitialSize = 524'288;
    static constexpr std::int32_t UnknownLengthReadSize = 2'048;

    // Reads into buffer[0..count) until `count` bytes arrived or the stream ended; returns the bytes read.
    // Raises std::invalid_argument for a negative count or one larger than the buffer.
    static std::int32_t ReadBytes(Platform::Stream& stream, std::span<std::uint8_t> buffer, std::int32_t count);
    // Positions the stream first: a seekable one by `streamOffset` from `seekOrigin`; one that cannot seek is
    // advanced by reading and discarding `streamOffset` bytes from where it stands (the origin is then
    // ignored; skipping ends early at the end of the stream). Then ReadBytes(stream, buffer, count).
    static std::int32_t ReadBytes(Platform::Stream& stream, std::span<std::uint8_t> buffer, std::uint64_t streamOffset,
                                  std::int32_t count, Platform::SeekOrigin seekOrigin = Platform::SeekOrigin::Current);

    // Everything from the current position to the end.
    // - A decompressing stream (InflaterInputStream) or any stream that cannot seek: read in pieces of
    //   UnknownLengthReadSize into a buffer that doubles as needed, until a read returns 0.
    // - Any other stream: exactly Length() - Position() bytes. NOTE: when fewer arrive the data is cut short,
    //   and that raises Platform::EndOfStreamException instead of returning zero-filled bytes.
    static std::vector<std::uint8_t> ReadAllBytes(Platform::Stream& stream);
};

// Closes the stream when it goes out of scope, however the work on it ends; a failing Close is not raised.
struct StreamCloser {
    Platform::Stream* stream;
    ~StreamCloser() {
        try {
            stream->Close();
        } catch (...) {
        }
    }
};

} // namespace Vorex::Core
