/*
 * Decodes and encodes one code point at a time; the whole-string conversions are loops in which a
 * decoder feeds an appender. Each decoder moves `pos` forward by at least one, even on malformed
 * input, and that is what ends those loops. The first byte or unit is read without a bounds check,
 * so `pos` must lie inside the text on entry.
 */
#include "platform/text/Utf.h"

namespace Platform::Utf {

char32_t NextUtf8(std::string_view text, std::size_t& pos) {
    // Through unsigned char, since plain char may be signed and 0xC3 would then come out negative.
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(pos);
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    std::size_t length;
    char32_t cp;
    // The smallest code point that needs this length; a lower result is overlong, as C0 80, which
    // decodes to 0.
    char32_t minimum;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, cp = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, cp = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, cp = lead & 0x07, minimum = 0x10000;
    } else {
        ++pos;
        return kReplacementCharacter;
    }
    // Must come before the loop, which reads up to byte pos + length - 1.
    if (pos + length > text.size()) {
        ++pos;
        return kReplacementCharacter;
    }
    for (std::size_t k = 1; k < length; ++k) {
        if (!IsUtf8Continuation(byte(pos + k))) {
            ++pos;
            return kReplacementCharacter;
        }
        // Six bits per continuation byte: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        cp = (cp << 6) | (byte(pos + k) & 0x3F);
    }
    if (cp < minimum || !IsScalarValue(cp)) {
        ++pos;
        return kReplacementCharacter;
    }
    pos += length;
    return cp;
}

char32_t NextUtf8Loose(std::string_view text, std::size_t& pos) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(pos);
    std::size_t length = Utf8SequenceLength(lead);
    // ASCII counts as not valid here too: its length is 1, and the branch below returns the byte
    // itself, which is its code point.
    bool valid = length > 1 && pos + length <= text.size();
    for (std::size_t k = 1; valid && k < length; ++k)
        valid = IsUtf8Continuation(byte(pos + k));
    if (!valid) {
        ++pos;
        return lead;
    }
    // Drops the length marker of the lead byte: the mask is 0x1F for length 2, 0x0F for 3 and 0x07
    // for 4.
    char32_t cp = lead & (0xFF >> (length + 1));
    for (std::size_t k = 1; k < length; ++k)
        cp = (cp << 6) | (byte(pos + k) & 0x3F);
    pos += length;
    return cp;
}

void AppendUtf8(std::string& out, char32_t cp) {
    if (!IsScalarValue(cp))
        cp = kReplacementCharacter;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::size_t EncodeUtf16(char32_t cp, char16_t (&units)[2]) {
    if (!IsScalarValue(cp))
        cp = kReplacementCharacter;
    if (cp < 0x10000) {
        units[0] = static_cast<char16_t>(cp);
        return 1;
    }
    // U+1F600 leaves 0xF600: the upper bits, 0x3D, give 0xD83D and the low ten, 0x200, give
    // 0xDE00.
    cp -= 0x10000;
    units[0] = static_cast<char16_t>(0xD800 + (cp >> 10));
    units[1] = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    return 2;
}

void AppendUtf16(std::u16string& out, char32_t cp) {
    char16_t units[2];
    out.append(units, EncodeUtf16(cp, units));
}

char32_t NextUtf16(std::u16string_view text, std::size_t& pos) {
    const char32_t unit = text[pos++];
    if (IsHighSurrogate(unit) && pos < text.size() && IsLowSurrogate(text[pos]))
        return JoinSurrogates(unit, text[pos++]);
    return IsSurrogate(unit) ? kReplacementCharacter : unit;
}

std::u16string ToUtf16(std::string_view utf8) {
    std::u16string out;
    // Enough for any input: four bytes give at most two units, and a rejected byte gives one.
    out.reserve(utf8.size());
    for (std::size_t pos = 0; pos < utf8.size();)
        AppendUtf16(out, NextUtf8(utf8, pos));
    return out;
}

std::string ToUtf8(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (std::size_t pos = 0; pos < utf16.size();)
        AppendUtf8(out, NextUtf16(utf16, pos));
    return out;
}

std::u16string Utf16Units(std::span<const std::uint8_t> bytes, bool bigEndian) {
    std::u16string units;
    units.reserve(bytes.size() / 2);
    // Written as i + 1 < size because size() - 1 would wrap around on empty input.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        units.push_back(bigEndian ? static_cast<char16_t>(bytes[i] << 8 | bytes[i + 1])
                                  : static_cast<char16_t>(bytes[i + 1] << 8 | bytes[i]));
    return units;
}

} // namespace Platform::Utf
