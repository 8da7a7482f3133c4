/*
 * Converts bytes to padded Base64 text and back, one group of three bytes or four characters at a
 * time through a 24-bit value. Both decoding entry points take their length check and padding
 * count from one helper, so the size computed for a buffer agrees with the bytes later written
 * into it. The reverse table is derived from the alphabet at compile time, which keeps the two
 * directions in step.
 */
#include "client/shell/data/Base64.h"

#include <array>
#include <stdexcept>

namespace Vorex::Shell::Base64 {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<std::int8_t, 256> Reverse() {
    std::array<std::int8_t, 256> table{};
    // -1 marks every byte outside the alphabet, '=' included, so misplaced padding is refused by
    // the same test as a stray character.
    table.fill(-1);
    for (int i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
    return table;
}
constexpr auto kReverse = Reverse();

// The '=' signs that end the text; a length that is no multiple of 4 is refused.
std::size_t Padding(std::string_view text) {
    // Checked first because DecodeInto reads four characters per step without a bounds check of
    // its own.
    if (text.size() % 4 != 0)
        throw std::invalid_argument(kInvalid);
    if (text.empty() || text.back() != '=')
        return 0;
    return text.size() >= 2 && text[text.size() - 2] == '=' ? 2 : 1;
}

} // namespace

std::string Encode(std::span<const std::uint8_t> data) {
    // Written by index into text sized once: appending a character at a time was most of a save without DEFLATE.
    std::string out((data.size() + 2) / 3 * 4, '\0');
    char* at = out.data();
    std::size_t i = 0;
    for (; i + 3 <= data.size(); i += 3, at += 4) {
        const std::uint32_t v = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
        at[0] = kAlphabet[v >> 18];
        at[1] = kAlphabet[(v >> 12) & 63];
        at[2] = kAlphabet[(v >> 6) & 63];
        at[3] = kAlphabet[v & 63];
    }
    // One or two bytes are left over: the single byte 0x4D gives indices 19 and 16, then two
    // signs, "TQ==".
    if (const std::size_t rest = data.size() - i; rest > 0) {
        const std::uint32_t v = (data[i] << 16) | (rest == 2 ? data[i + 1] << 8 : 0);
        at[0] = kAlphabet[v >> 18];
        at[1] = kAlphabet[(v >> 12) & 63];
        at[2] = rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        at[3] = '=';
    }
    return out;
}

std::size_t DecodedSize(std::string_view text) {
    // "TQ==" gives 4 / 4 * 3 - 2 = 1.
    return text.size() / 4 * 3 - Padding(text);
}

void DecodeInto(std::string_view text, std::span<std::uint8_t> out) {
    const std::size_t padding = Padding(text);
    std::size_t filled = 0;
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        std::uint32_t v = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            const char c = text[i + k];
            // Padded places shift in zero bits, so the bytes kept still sit at bits 16 and 8.
            if (last && k >= 4 - padding) {
                v <<= 6;
                continue;
            }
            const std::int8_t d = kReverse[static_cast<unsigned char>(c)];
            // Groups before the bad character have already been written to `out` when this raises.
            if (d < 0)
                throw std::invalid_argument(kInvalid);
            v = (v << 6) | static_cast<std::uint32_t>(d);
        }
        out[filled++] = static_cast<std::uint8_t>(v >> 16);
        if (!last || padding < 2)
            out[filled++] = static_cast<std::uint8_t>(v >> 8);
        if (!last || padding < 1)
            out[filled++] = static_cast<std::uint8_t>(v);
    }
}

std::vector<std::uint8_t> Decode(std::string_view text) {
    std::vector<std::uint8_t> out(DecodedSize(text));
    DecodeInto(text, out);
    return out;
}

} // namespace Vorex::Shell::Base64
