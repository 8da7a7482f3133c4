// platform/natives/hdiffz/PatchFrame.h
//
// The patcher's inner steps, apart from the C entry points so that tests and the fuzz target reach them:
// the frame check, decoding against old bytes in memory, and writing a new file with its space check.
// Threads: any; nothing here keeps state.
#pragma once
#include <cstdint>
#include <span>

namespace Vorex::Hdiffz {

// HDIFFZ_OK with `newSize` set when `patch` is exactly one frame with content size and checksum, no
// dictionary id, no trailing bytes, and a declared size within `maxSize` that its blocks can produce;
// otherwise HDIFFZ_BAD_FRAME or HDIFFZ_TOO_LARGE. Reads nothing beyond `patch`.
int32_t CheckFrame(std::span<const uint8_t> patch, uint64_t maxSize, uint64_t& newSize);

// Decodes a checked frame against `old` into `out`, which holds exactly the declared size. HDIFFZ_OK only
// when the frame decodes to exactly out.size() bytes and its checksum matches; else HDIFFZ_DECODE (or
// HDIFFZ_INTERNAL when the decoder cannot be created).
int32_t DecodeFrame(std::span<const uint8_t> patch, std::span<const uint8_t> old, std::span<uint8_t> out);

// Checks `patch`, decodes it against `old` and writes the result to `outPath` (created or truncated, its
// file system's free space checked against the declared size first). On any failure the output is
// removed. Returns a VxHdiffzResult.
int32_t ApplyToFile(std::span<const uint8_t> patch, std::span<const uint8_t> old, const char* outPath);

} // namespace Vorex::Hdiffz
