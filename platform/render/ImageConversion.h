// platform/render/ImageConversion.h
//
// ImageConversion — image files to and from CPU textures: PNG (libpng) and JPEG (libjpeg-turbo) are read, PNG is
// written (8-bit RGBA), and JPEG (8-bit RGB). Bytes from outside are checked before any pixel memory is taken: the
// header must be complete and of a known format, and its width times height must not exceed the limit (a few-kilobyte
// file can declare a picture of gigabytes). Failures come back as a text, never as a throw or a partial texture.
// Threads: stateless; any thread (the texture made is an engine object for the main thread).
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace Platform {

class Texture2D;

enum class ImageFormat { Png, Jpeg };

struct ImageHeader {
    ImageFormat format = ImageFormat::Png;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

struct ImageLimits {
    // Width times height of the largest picture decoded (16 bytes of texture per pixel).
    std::uint64_t maxPixels = 4096ull * 1024ull;
};

struct DecodedImage {
    std::shared_ptr<Texture2D> texture; // null on failure
    std::string error;                  // empty on success
};

class ImageConversion {
public:
    static constexpr const char* kErrorUnknownFormat = "Unknown image format";
    static constexpr const char* kErrorTruncatedHeader = "Truncated image header";
    static constexpr const char* kErrorTooLarge = "Image too large: ";
    static constexpr const char* kErrorDecode = "Image decode failed: ";

    // The format and size the header declares, or none when it is not a complete PNG or JPEG header.
    static std::optional<ImageHeader> ReadHeader(std::span<const std::uint8_t> bytes);
    static DecodedImage LoadImage(std::span<const std::uint8_t> bytes, const ImageLimits& limits = {});
    // 8-bit RGBA PNG of the texture (rows top first, as files keep them).
    static std::vector<std::uint8_t> EncodeToPNG(const Texture2D& texture);
    // 8-bit RGBA PNG of `rgba` (rows top first). std::invalid_argument when the size does not match the pixels;
    // std::runtime_error when the encoder fails.
    static std::vector<std::uint8_t> EncodeRgbaToPNG(std::uint32_t width, std::uint32_t height,
                                                     std::span<const std::uint8_t> rgba);
    // Uncompressed 32-bit TGA of the texture (BGRA with 8 alpha bits, rows top first as the header says).
    static std::vector<std::uint8_t> EncodeToTGA(const Texture2D& texture);
    // Baseline JPEG of the texture (8-bit RGB, alpha dropped, rows top first) at `quality` (1-100; the engine's
    // default 75). std::runtime_error when the encoder fails.
    static std::vector<std::uint8_t> EncodeToJPG(const Texture2D& texture, int quality = kDefaultJpegQuality);
    // Baseline JPEG of `rgba` (rows top first); std::invalid_argument when the size does not match the pixels.
    static std::vector<std::uint8_t> EncodeRgbaToJPG(std::uint32_t width, std::uint32_t height,
                                                     std::span<const std::uint8_t> rgba,
                                                     int quality = kDefaultJpegQuality);
    static constexpr int kDefaultJpegQuality = 75;
    // OpenEXR of the texture with 32-bit float R, G, B and A channels (rows top first); std::runtime_error when
    // the encoder fails.
    static std::vector<std::uint8_t> EncodeToEXR(const Texture2D& texture);
};

} // namespace Platform
