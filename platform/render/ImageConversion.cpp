/*
 * Decodes PNG and JPEG bytes into textures and encodes textures or raw RGBA as PNG. Loading first
 * parses the header by hand, applies the size limit, then passes the bytes to the library for that
 * format, whose own reported size must agree with the header. Both decoders produce top-first RGBA
 * rows, which one helper flips into the texture's bottom-first order; encoding flips them back.
 */
#include "platform/render/ImageConversion.h"

#include <jpeglib.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "platform/engine/Math.h"
#include "platform/render/Texture2D.h"

namespace Platform {

namespace {

constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

std::uint32_t BigEndian32(const std::uint8_t* p) {
    // The bytes are widened before shifting, because a first byte of 0x80 or more shifted by 24
    // would not fit a signed int.
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

std::uint16_t BigEndian16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}

bool IsStartOfFrame(std::uint8_t marker) {
    // SOF0..SOF15 less DHT (C4), JPG (C8) and DAC (CC).
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// The JPEG header's size from its first start-of-frame segment.
std::optional<ImageHeader> ReadJpegHeader(std::span<const std::uint8_t> bytes) {
    // Starts behind the two-byte start-of-image marker that the caller has already matched.
    std::size_t at = 2;
    while (at + 4 <= bytes.size()) {
        if (bytes[at] != 0xFF)
            return std::nullopt;
        std::uint8_t marker = bytes[at + 1];
        // Moves one byte only, since this 0xFF may itself be the prefix of the real marker.
        if (marker == 0xFF) { // fill byte
            ++at;
            continue;
        }
        // These markers stand alone with no length field, so reading one would misinterpret the
        // next marker.
        if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
            at += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) // end of image, or scan data before any frame header
            return std::nullopt;
        std::uint16_t length = BigEndian16(&bytes[at + 2]);
        // The length counts its own two bytes, so a smaller value is malformed.
        if (length < 2)
            return std::nullopt;
        if (IsStartOfFrame(marker)) {
            // Seven bytes cover the length (2), precision (1), height (2) and width (2). Height
            // precedes width in the segment, hence the swapped offsets below.
            if (length < 7 || at + 2 + 7 > bytes.size())
                return std::nullopt;
            const std::uint8_t* frame = &bytes[at + 4];
            return ImageHeader{ImageFormat::Jpeg, BigEndian16(frame + 3), BigEndian16(frame + 1)};
        }
        // Skips the marker and its payload: a segment at 2 with length 16 continues at 20.
        at += 2 + std::size_t{length};
    }
    return std::nullopt;
}

// Rows of 8-bit RGBA, top first, into a texture whose row 0 is the bottom.
std::shared_ptr<Texture2D> ToTexture(const std::uint8_t* rgba, std::uint32_t width, std::uint32_t height) {
    auto texture = std::make_shared<Texture2D>(static_cast<int>(width), static_cast<int>(height));
    std::vector<Color32> pixels(static_cast<std::size_t>(width) * height);
    for (std::uint32_t row = 0; row < height; ++row) {
        // With height 3, texture row 0 reads file row 2. The size_t cast keeps the byte offset
        // from wrapping in 32 bits.
        const std::uint8_t* source = rgba + static_cast<std::size_t>(height - 1 - row) * width * 4;
        Color32* target = &pixels[static_cast<std::size_t>(row) * width];
        for (std::uint32_t x = 0; x < width; ++x)
            target[x] = {source[x * 4], source[x * 4 + 1], source[x * 4 + 2], source[x * 4 + 3]};
    }
    texture->SetPixels32(pixels);
    return texture;
}

DecodedImage Failure(std::string error) {
    return {nullptr, std::move(error)};
}

DecodedImage DecodePng(std::span<const std::uint8_t> bytes, const ImageHeader& header) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        return Failure(std::string(ImageConversion::kErrorDecode) + image.message);
    if (image.width != header.width || image.height != header.height) {
        // The finishing read releases libpng's state itself, so leaving between begin and finish
        // needs this explicit free.
        png_image_free(&image);
        return Failure(std::string(ImageConversion::kErrorDecode) + "size differs from the header");
    }
    // Must be set after the header is read and before the buffer is sized, because PNG_IMAGE_SIZE
    // depends on the format. It makes libpng convert whatever the file holds to 8-bit RGBA.
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> rgba(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr))
        return Failure(std::string(ImageConversion::kErrorDecode) + image.message);
    return {ToTexture(rgba.data(), image.width, image.height), {}};
}

// libjpeg reports fatal errors through error_exit, which must not return: it jumps back to the decode call.
struct JpegState {
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX] = {};
    std::vector<std::uint8_t> rgba;
};

void JpegErrorExit(j_common_ptr info) {
    // Steps back from the embedded libjpeg struct to the JpegState around it, to reach the message
    // buffer and the jump target.
    auto* state = reinterpret_cast<JpegState*>(reinterpret_cast<char*>(info) - offsetof(JpegState, info));
    (*info->err->format_message)(info, state->message);
    std::longjmp(state->jump, 1);
}

void JpegSilence(j_common_ptr, int) {}

// Only plain C objects between setjmp and longjmp: every C++ object lives behind `state`.
bool DecodeJpegInto(JpegState* state, std::span<const std::uint8_t> bytes) {
    // The error handlers and the jump target must be in place before the decompressor is created,
    // since creation can already report an error.
    state->info.err = jpeg_std_error(&state->errors);
    state->errors.error_exit = JpegErrorExit;
    // Warnings are dropped and do not fail the decode; only fatal errors reach error_exit.
    state->errors.emit_message = JpegSilence;
    if (setjmp(state->jump)) {
        jpeg_destroy_decompress(&state->info);
        return false;
    }
    jpeg_create_decompress(&state->info);
    jpeg_mem_src(&state->info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&state->info, TRUE);
    // The output format has to be chosen between reading the header and starting decompression.
    // The output size used below is final only after the start.
    state->info.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&state->info);
    std::size_t stride = std::size_t{state->info.output_width} * 4;
    state->rgba.resize(stride * state->info.output_height);
    // jpeg_read_scanlines advances output_scanline, which drives both the loop and the row
    // address.
    while (state->info.output_scanline < state->info.output_height) {
        JSAMPROW row = state->rgba.data() + stride * state->info.output_scanline;
        jpeg_read_scanlines(&state->info, &row, 1);
    }
    jpeg_finish_decompress(&state->info);
    jpeg_destroy_decompress(&state->info);
    return true;
}

DecodedImage DecodeJpeg(std::span<const std::uint8_t> bytes, const ImageHeader& header) {
    auto state = std::make_unique<JpegState>();
    if (!DecodeJpegInto(state.get(), bytes))
        return Failure(std::string(ImageConversion::kErrorDecode) + state->message);
    // Destroying the decompressor frees its memory pools but leaves these plain fields readable.
    if (state->info.output_width != header.width || state->info.output_height != header.height)
        return Failure(std::string(ImageConversion::kErrorDecode) + "size differs from the header");
    return {ToTexture(state->rgba.data(), header.width, header.height), {}};
}

} // namespace

std::optional<ImageHeader> ImageConversion::ReadHeader(std::span<const std::uint8_t> bytes) {
    // The 24 bytes are the signature (8), chunk length (4), chunk type (4), width (4) and height
    // (4). IHDR must come first with its fixed length of 13.
    if (bytes.size() >= 24 && std::memcmp(bytes.data(), kPngSignature, 8) == 0) {
        if (BigEndian32(&bytes[8]) != 13 || std::memcmp(&bytes[12], "IHDR", 4) != 0)
            return std::nullopt;
        return ImageHeader{ImageFormat::Png, BigEndian32(&bytes[16]), BigEndian32(&bytes[20])};
    }
    if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF)
        return ReadJpegHeader(bytes);
    return std::nullopt;
}

DecodedImage ImageConversion::LoadImage(std::span<const std::uint8_t> bytes, const ImageLimits& limits) {
    auto header = ReadHeader(bytes);
    if (!header) {
        // Separates a recognised file whose header could not be read from bytes of an unknown
        // kind: a PNG cut to 10 bytes counts as truncated.
        bool known = (bytes.size() >= 8 && std::memcmp(bytes.data(), kPngSignature, 8) == 0) ||
                     (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF);
        return Failure(known ? kErrorTruncatedHeader : kErrorUnknownFormat);
    }
    // Multiplied in 64 bits, since 65536 x 65536 would wrap to 0 in 32 bits and pass the limit.
    // The default limit admits 2048 x 2048 exactly. The separate bound on each side keeps the
    // later casts to int in range.
    std::uint64_t pixels = std::uint64_t{header->width} * header->height;
    if (header->width == 0 || header->height == 0 || header->width > 0x7FFFFFFF || header->height > 0x7FFFFFFF ||
        pixels > limits.maxPixels)
        return Failure(std::string(kErrorTooLarge) + std::to_string(header->width) + "x" +
                       std::to_string(header->height));
    return header->format == ImageFormat::Png ? DecodePng(bytes, *header) : DecodeJpeg(bytes, *header);
}

std::vector<std::uint8_t> ImageConversion::EncodeToPNG(const Texture2D& texture) {
    auto width = static_cast<std::uint32_t>(texture.Width());
    auto height = static_cast<std::uint32_t>(texture.Height());
    auto pixels = texture.GetPixels32();
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
    for (std::uint32_t row = 0; row < height; ++row) {
        const Color32* source = &pixels[static_cast<std::size_t>(height - 1 - row) * width];
        std::uint8_t* target = &rgba[static_cast<std::size_t>(row) * width * 4];
        for (std::uint32_t x = 0; x < width; ++x) {
            target[x * 4] = source[x].r;
            target[x * 4 + 1] = source[x].g;
            target[x * 4 + 2] = source[x].b;
            target[x * 4 + 3] = source[x].a;
        }
    }
    return EncodeRgbaToPNG(width, height, rgba);
}

std::vector<std::uint8_t> ImageConversion::EncodeRgbaToPNG(std::uint32_t width, std::uint32_t height,
                                                           std::span<const std::uint8_t> rgba) {
    // libpng receives only a pointer, so the pixel count must be checked here or it could read
    // past the end.
    if (width == 0 || height == 0 || rgba.size() != static_cast<std::size_t>(width) * height * 4)
        throw std::invalid_argument("PNG image size does not match its pixels");
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGBA;
    // One compression into a buffer of the largest size the file can have: asking for the size first would
    // compress twice. Speed over size: these files are local caches, read back at once.
    image.flags = PNG_IMAGE_FLAG_FAST;
    // Goes in as the buffer's capacity and comes back as the bytes written, which the final resize
    // trims to.
    png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(image);
    std::vector<std::uint8_t> png(size);
    if (!png_image_write_to_memory(&image, png.data(), &size, 0, rgba.data(), 0, nullptr))
        throw std::runtime_error(std::string("PNG encode failed: ") + image.message);
    png.resize(size);
    return png;
}

} // namespace Platform
