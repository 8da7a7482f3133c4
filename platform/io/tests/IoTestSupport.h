// platform/io/tests/IoTestSupport.h
//
// Byte views and whole-file text helpers for platform tests that work on real files (the temporary folder and private
// mounts are in platform/testing).
#pragma once
#include <cstdint>
#include <fstream>
#include <iterator>
#include <span>
#include <string>

namespace Platform::Testing {

// The bytes of `text`, valid while `text` is.
inline std::span<const std::uint8_t> Bytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

inline void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

inline std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace Platform::Testing
