// platform/render/PngCodec.h
//
// PNG pictures into textures, with libpng: any PNG colour type and depth becomes 8-bit RGBA, rows turned so
// that row 0 of the texture is the bottom of the picture. Outside bytes: a damaged or truncated file, or one
// that claims more than kMaxPixels, gives an error text and no texture (nothing is allocated for a claim that
// large).
// Threads: any thread (the texture it returns is then handed to the main thread).
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace Platform {

class Texture2D;

struct PngDecodeResult {
    std::shared_ptr<Texture2D> texture; // null on failure
    std::string error;                  // empty on success
};

class PngCodec {
public:
    static constexpr std::uint64_t kMaxPixels = 64ull * 1024 * 1024;
    static constexpr const char* kTooLarge = "PNG picture too large";

    static PngDecodeResult Decode(std::span<const std::uint8_t> bytes);
};

} // namespace Platform
