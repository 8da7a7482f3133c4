// fuzz/support/ExpandedText.h
//
// ExpandedText — the text a fuzz input stands for, so that long runs (tens of thousands of one character, the
// shape that overflowed per-character engines) are reachable from short inputs. An input whose first byte is below
// 0x80 is the text as it stands (so that texts are seeds as they are); from 0x80 on, the rest is read as runs of
// three bytes: a count (two bytes, little endian, plus one) and the byte repeated, a last incomplete run taken as it
// is.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace Vorex::Fuzz {

// Runs are cut at this total, so that one input cannot ask for more than a few megabytes.
inline constexpr std::size_t kExpandedTextLimit = std::size_t{4} << 20;

inline std::string ExpandedText(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return {};
    if (data[0] < 0x80)
        return std::string(reinterpret_cast<const char*>(data), size);
    std::string text;
    std::size_t at = 1;
    for (; at + 3 <= size && text.size() < kExpandedTextLimit; at += 3) {
        const std::size_t count = (data[at] | std::size_t{data[at + 1]} << 8) + 1;
        text.append(std::min(count, kExpandedTextLimit - text.size()), static_cast<char>(data[at + 2]));
    }
    if (at < size && text.size() < kExpandedTextLimit)
        text.append(reinterpret_cast<const char*>(data + at), size - at);
    return text;
}

} // namespace Vorex::Fuzz
