// platform/testing/Streams.h
//
// Draining a stream in tests: everything it gives until a read returns no bytes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace Vorex::Testing {

// Reads `stream` (anything with `std::int32_t Read(std::span<std::uint8_t>)`, a Platform::Stream say) to its
// end, `chunk` bytes at most per read: an odd chunk makes reads cross the stream's inner block boundaries.
template <class Stream> std::vector<std::uint8_t> ReadToEnd(Stream& stream, std::size_t chunk = 4096) {
    std::vector<std::uint8_t> out, buffer(chunk);
    for (std::int32_t n; (n = stream.Read(std::span<std::uint8_t>(buffer))) > 0;)
        out.insert(out.end(), buffer.begin(), buffer.begin() + n);
    return out;
}

} // namespace Vorex::Testing
