// platform/render/PngCodec.h
//
// PngCodec — the project's one PNG codec (libpng): 8-bit RGBA images, rows top first.
// Errors: std::invalid_argument for a size that does not match the pixels, std::runtime_error from libpng.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

namespace Platform::PngCodec {

std::vector<std::uint8_t> EncodeRgba(int width, int height, std::span<const std::uint8_t> rgba);

} // namespace Platform::PngCodec
