// platform/testing/Bytes.h
//
// Bytes for test fixtures: text as bytes and back, and deterministic byte patterns (seeded, so every run writes
// the same files and a failure repeats).
#pragma once
#include <cstddef>
#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Vorex::Testing {

// The bytes of `text`, copied.
inline std::vector<std::uint8_t> ToBytes(std::string_view text) {
    return {text.begin(), text.end()};
}

// A view of the bytes of `text`, valid while `text` is.
inline std::span<const std::uint8_t> AsBytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// `bytes` as a string holding the same bytes.
inline std::string ToText(std::span<const std::uint8_t> bytes) {
    return {bytes.begin(), bytes.end()};
}

// `from`, `from` + 1, ... (modulo 256): each byte tells its offset, so a window or a seek shows where it landed.
inline std::vector<std::uint8_t> CountingBytes(std::size_t count, std::uint32_t from = 0) {
    std::vector<std::uint8_t> bytes(count);
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<std::uint8_t>(from + i);
    return bytes;
}

// Noise: poorly compressible, different at nearly every offset (so a shifted or wrong window shows), and
// different for each seed.
inline std::vector<std::uint8_t> RandomBytes(std::size_t size, std::uint32_t seed = 7) {
    std::mt19937 random(seed);
    std::vector<std::uint8_t> bytes(size);
    for (auto& b : bytes)
        b = static_cast<std::uint8_t>(random());
    return bytes;
}

// Bytes that deflate to about half their size: sixteen values in no simple order, so a compressed stream has
// real work to do yet stays short.
inline std::vector<std::uint8_t> CompressibleBytes(std::size_t size, std::uint32_t seed = 12345) {
    std::vector<std::uint8_t> bytes(size);
    std::uint32_t x = seed;
    for (auto& b : bytes) {
        x = x * 1103515245u + 12345u;
        b = static_cast<std::uint8_t>((x >> 16) % 16);
    }
    return bytes;
}

} // namespace Vorex::Testing
