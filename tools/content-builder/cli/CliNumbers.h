// tools/content-builder/cli/CliNumbers.h
//
// The numbers of the content builder's command lines: plain decimal digits only, so that "abc", "12x", "-1" and
// values past `max` are refused (the caller names the option and exits 2) instead of read as 0 or wrapped.
#pragma once
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>

namespace Vorex::Tools::ContentBuilder {

inline std::optional<std::uint64_t> ParseCliNumber(const std::string& text, std::uint64_t min, std::uint64_t max) {
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc{} || end != text.data() + text.size() || value < min || value > max)
        return std::nullopt;
    return value;
}

} // namespace Vorex::Tools::ContentBuilder
