// The JPEG writer of ImageConversion (libjpeg-turbo).
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <jpeglib.h>
#include <stdexcept>
#include <string>

#include "platform/render/ImageConversion.h"
#include "platform/render/Texture2D.h"

namespace Platform {
namespace {

// libjpeg reports fatal errors through error_exit, which must not return: it jumps back to the encode call.
struct JpegWriteState {
    // The only part of the state libjpeg hands to the error handler, which works its way back from
    // here to the rest.
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    std::jmp_buf jump;
    // JMSG_LENGTH_MAX is the size format_message requires. The text outlives the jump, so the
    // caller can put it in its exception.
    char message[JMSG_LENGTH_MAX] = {};
    // Null with a size of 0 makes jpeg_mem_dest allocate the buffer itself. The final pointer and
    // size are stored here by jpeg_finish_compress.
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
};

void JpegWriteErrorExit(j_common_ptr info) {
    // `info` points at the member inside JpegWriteState, so taking off the member's offset gives
    // the state. This holds wherever the member stands in the struct.
    auto* state = reinterpret_cast<JpegWriteState*>(reinterpret_cast<char*>(info) - offsetof(JpegWriteState, info));
    (*info->err->format_message)(info, state->message);
    std::longjmp(state->jump, 1);
}

// Only plain C objects between setjmp and longjmp; `row` is the caller's RGB scratch of width * 3 bytes.
bool EncodeJpegInto(JpegWriteState* state, std::uint32_t width, std::uint32_t height, const std::uint8_t* rgba,
                    unsigned char* row, int quality) {
    // The error manager comes before jpeg_create_compress, since that call can already report an
    // error. jpeg_std_error fills in every handler, so the own error_exit has to be set after it.
    state->info.err = jpeg_std_error(&state->errors);
    state->errors.error_exit = JpegWriteErrorExit;
    // Returns 0 when first called and 1 when JpegWriteErrorExit jumps here, so a failure in any
    // call below ends in this branch.
    if (setjmp(state->jump)) {
        jpeg_destroy_compress(&state->info);
        return false;
    }
    jpeg_create_compress(&state->info);
    jpeg_mem_dest(&state->info, &state->out, &state->outSize);
    // jpeg_set_defaults reads in_color_space, so the input description comes first. It also sets a
    // default quality, so jpeg_set_quality has to follow it.
    state->info.image_width = width;
    state->info.image_height = height;
    state->info.input_components = 3;
    state->info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&state->info);
    jpeg_set_quality(&state->info, quality, TRUE);
    jpeg_start_compress(&state->info, TRUE);
    // jpeg_write_scanlines advances next_scanline, which both ends the loop and picks the source
    // row: at width 4, scanline 2 starts at byte 32.
    while (state->info.next_scanline < height) {
        const std::uint8_t* src = rgba + static_cast<std::size_t>(state->info.next_scanline) * width * 4;
        // Packs RGBA into RGB; alpha is dropped, as JPEG has no channel for it.
        for (std::uint32_t x = 0; x < width; ++x) {
            row[x * 3] = src[x * 4];
            row[x * 3 + 1] = src[x * 4 + 1];
            row[x * 3 + 2] = src[x * 4 + 2];
        }
        jpeg_write_scanlines(&state->info, &row, 1);
    }
    jpeg_finish_compress(&state->info);
    jpeg_destroy_compress(&state->info);
    return true;
}

} // namespace

std::vector<std::uint8_t> ImageConversion::EncodeRgbaToJPG(std::uint32_t width, std::uint32_t height,
                                                           std::span<const std::uint8_t> rgba, int quality) {
    // Exactly 4 bytes a pixel are required, so 2 x 2 pixels need 16. EncodeJpegInto relies on this
    // and checks no bounds.
    if (width == 0 || height == 0 || rgba.size() != static_cast<std::size_t>(width) * height * 4)
        throw std::invalid_argument("EncodeRgbaToJPG: the pixels do not match the size");
    // Held here rather than in EncodeJpegInto, where a longjmp would skip the vector's destructor.
    std::vector<unsigned char> row(static_cast<std::size_t>(width) * 3);
    auto state = std::make_unique<JpegWriteState>();
    const bool ok = EncodeJpegInto(state.get(), width, height, rgba.data(), row.data(), quality);
    std::vector<std::uint8_t> bytes;
    if (ok && state->out)
        bytes.assign(state->out, state->out + state->outSize);
    std::free(state->out);
    // Thrown only now, back in C++ code, so that no exception has to unwind through libjpeg's C
    // frames.
    if (!ok)
        throw std::runtime_error(std::string("JPEG encode failed: ") + state->message);
    return bytes;
}

// Flips the rows to top first and leaves the encoding to EncodeRgbaToJPG, which also throws
// std::invalid_argument for a texture without pixels.
std::vector<std::uint8_t> ImageConversion::EncodeToJPG(const Texture2D& texture, int quality) {
    const auto width = static_cast<std::uint32_t>(texture.Width());
    const auto height = static_cast<std::uint32_t>(texture.Height());
    const auto pixels = texture.GetPixels32(); // rows from the bottom
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x) {
            // With a height of 3, output row 0 reads texture row 2.
            const auto& p = pixels[static_cast<std::size_t>(height - 1 - y) * width + x];
            std::uint8_t* out = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
            out[0] = p.r;
            out[1] = p.g;
            out[2] = p.b;
            out[3] = p.a;
        }
    return EncodeRgbaToJPG(width, height, rgba, quality);
}

} // namespace Platform
