/*
 * Turns an HTML colour string into a Color with channels from 0 to 1. Text without a leading '#'
 * is looked up in a table of names packed as RRGGBBAA; text with one is decoded digit by digit.
 * Both paths end in FromBytes, and text that fits neither gives nullopt.
 */
#include "platform/engine/ColorUtility.h"

#include <array>
#include <cstdint>
#include <utility>

namespace Platform {
namespace {

// Gives -1 for a character that is no hexadecimal digit, which makes the parser refuse the whole
// string.
int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Expects each channel in 0 to 255; 128 becomes about 0.502.
Color FromBytes(std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a) {
    return {static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f, static_cast<float>(b) / 255.0f,
            static_cast<float>(a) / 255.0f};
}

// The engine's named colours, as RRGGBBAA.
constexpr std::array<std::pair<std::string_view, std::uint32_t>, 22> kNames = {{
    {"red", 0xFF0000FF},       {"cyan", 0x00FFFFFF},    {"blue", 0x0000FFFF},   {"darkblue", 0x0000A0FF},
    {"lightblue", 0xADD8E6FF}, {"purple", 0x800080FF},  {"yellow", 0xFFFF00FF}, {"lime", 0x00FF00FF},
    {"fuchsia", 0xFF00FFFF},   {"white", 0xFFFFFFFF},   {"silver", 0xC0C0C0FF}, {"grey", 0x808080FF},
    {"black", 0x000000FF},     {"orange", 0xFFA500FF},  {"brown", 0xA52A2AFF},  {"maroon", 0x800000FF},
    {"green", 0x008000FF},     {"olive", 0x808000FF},   {"navy", 0x000080FF},   {"teal", 0x008080FF},
    {"aqua", 0x00FFFFFF},      {"magenta", 0xFF00FFFF},
}};

// Folds only `a`, and only ASCII letters, so `b` must already be lower case, as the table's names
// are.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
        if (x != b[i])
            return false;
    }
    return true;
}

} // namespace

std::optional<Color> ColorUtility::TryParseHtmlString(std::string_view text) {
    if (text.empty())
        return std::nullopt;
    if (text.front() != '#') {
        for (auto [name, rgba] : kNames)
            if (EqualsIgnoreCase(text, name))
                return FromBytes(rgba >> 24, (rgba >> 16) & 0xFF, (rgba >> 8) & 0xFF, rgba & 0xFF);
        return std::nullopt;
    }
    text.remove_prefix(1);
    std::array<int, 8> digits{};
    // Checked before the digits are read: it keeps the loop below within the eight slots.
    if (text.size() != 3 && text.size() != 4 && text.size() != 6 && text.size() != 8)
        return std::nullopt;
    for (std::size_t i = 0; i < text.size(); ++i)
        if ((digits[i] = HexDigit(text[i])) < 0)
            return std::nullopt;
    auto d = [&](std::size_t i) { return static_cast<std::uint32_t>(digits[i]); };
    if (text.size() <= 4) // one digit per channel, repeated: "#f80" is "#ff8800"
        return FromBytes(d(0) * 17, d(1) * 17, d(2) * 17, text.size() == 4 ? d(3) * 17 : 255);
    // Two digits make one byte: "a5" is 10 * 16 + 5 = 165. Without an alpha pair the colour is
    // opaque.
    return FromBytes(d(0) * 16 + d(1), d(2) * 16 + d(3), d(4) * 16 + d(5), text.size() == 8 ? d(6) * 16 + d(7) : 255);
}

} // namespace Platform
