// platform/testing/Images.h
//
// Hostile image files for tests and fuzz seeds: a PNG whose header declares a huge picture over a few kilobytes
// of compressed zeros (a decompression bomb; image tools refuse to make one), and prefixes of real files.
#pragma once
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Vorex::Testing {

namespace detail {
inline void AppendBigEndian32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

inline void AppendPngChunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data) {
    AppendBigEndian32(out, static_cast<std::uint32_t>(data.size()));
    std::vector<std::uint8_t> typed(type, type + 4);
    typed.insert(typed.end(), data.begin(), data.end());
    out.insert(out.end(), typed.begin(), typed.end());
    AppendBigEndian32(out, static_cast<std::uint32_t>(crc32(0, typed.data(), static_cast<uInt>(typed.size()))));
}
} // namespace detail

// An 8-bit RGBA PNG that declares `width` by `height` and holds `zeroBytes` of deflated zeros as its data.
inline std::vector<std::uint8_t> BombPng(std::uint32_t width, std::uint32_t height,
                                         std::size_t zeroBytes = 4u * 1024 * 1024) {
    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    detail::AppendBigEndian32(header, width);
    detail::AppendBigEndian32(header, height);
    header.insert(header.end(), {8, 6, 0, 0, 0}); // depth 8, RGBA, deflate, adaptive filter, no interlace
    detail::AppendPngChunk(png, "IHDR", header);
    std::vector<std::uint8_t> zeros(zeroBytes, 0);
    uLongf size = compressBound(static_cast<uLong>(zeros.size()));
    std::vector<std::uint8_t> deflated(size);
    compress2(deflated.data(), &size, zeros.data(), static_cast<uLong>(zeros.size()), 9);
    deflated.resize(size);
    detail::AppendPngChunk(png, "IDAT", deflated);
    detail::AppendPngChunk(png, "IEND", {});
    return png;
}

} // namespace Vorex::Testing
