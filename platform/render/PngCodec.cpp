/*
 * Checks that the pixel buffer fits the given size, then has libpng write the image into a byte
 * vector in memory. Append receives each encoded chunk through the io pointer, and Fail turns
 * libpng errors into exceptions that EncodeRgba catches to free the libpng structs before
 * rethrowing.
 */
#include "platform/render/PngCodec.h"

#include <png.h>

#include <stdexcept>
#include <string>

namespace Platform::PngCodec {

namespace {

void Append(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// libpng requires its error callback not to return, so this one must end by throwing.
[[noreturn]] void Fail(png_structp, png_const_charp message) {
    throw std::runtime_error(std::string("PNG encoding failed: ") + message);
}

void Warn(png_structp, png_const_charp) {}

} // namespace

std::vector<std::uint8_t> EncodeRgba(int width, int height, std::span<const std::uint8_t> rgba) {
    // The factors are widened before multiplying, as 30000 x 30000 x 4 would overflow an int. A 2
    // x 3 image needs exactly 24 bytes.
    if (width <= 0 || height <= 0 ||
        rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4)
        throw std::invalid_argument("PNG image size does not match its pixels");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, Fail, Warn);
    if (!png)
        throw std::runtime_error("PNG encoder could not be created");
    png_infop info = png_create_info_struct(png);
    std::vector<std::uint8_t> out;
    try {
        if (!info)
            throw std::runtime_error("PNG encoder could not be created");
        png_set_write_fn(png, &out, Append, nullptr);
        png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                     PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        // Rows are tightly packed: at width 2, row 1 starts at byte 8.
        for (int y = 0; y < height; ++y)
            png_write_row(png, rgba.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 4);
        png_write_end(png, nullptr);
    } catch (...) {
        png_destroy_write_struct(&png, &info);
        throw;
    }
    png_destroy_write_struct(&png, &info);
    return out;
}

} // namespace Platform::PngCodec
