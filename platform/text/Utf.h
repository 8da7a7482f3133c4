// platform/text/Utf.h
//
// Utf — UTF-8 and UTF-16 encoding and decoding, written once for the whole tree. Every conversion here
// replaces what it cannot carry with U+FFFD and never drops it; the reading rules differ only where a caller
// needs another one, and each such variant says so:
//   - NextUtf8 is the strict reading: a sequence that is malformed, overlong, truncated, a surrogate or above
//     U+10FFFF gives one U+FFFD and skips one byte, so the bytes after it are read again.
//   - NextUtf8Loose is the text layout's reading: the lead byte decides the length and only the continuation
//     bytes are checked; a byte that starts no complete sequence stands for itself (its Latin-1 code point).
//   - UTF-16 pairs a high surrogate with a low one that follows; every other surrogate gives U+FFFD.
// On the platform's ground floor, beside the process-reset list: it stands on the standard library alone, so
// every layer (the core's ground floor, the native libraries) may use it.
// Threads: stateless.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace Platform::Utf {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

constexpr bool IsHighSurrogate(char32_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
constexpr bool IsLowSurrogate(char32_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}
constexpr bool IsSurrogate(char32_t unit) {
    return unit >= 0xD800 && unit <= 0xDFFF;
}
// A code point that UTF-8 and UTF-16 can carry: at most U+10FFFF and no surrogate.
constexpr bool IsScalarValue(char32_t codePoint) {
    return codePoint <= 0x10FFFF && !IsSurrogate(codePoint);
}
// The code point of a high and a low surrogate (both checked by the caller).
constexpr char32_t JoinSurrogates(char32_t high, char32_t low) {
    return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
}

// True for 10xxxxxx, a byte that continues a UTF-8 sequence.
constexpr bool IsUtf8Continuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}
// The length that a UTF-8 lead byte announces (1 to 4); 1 for a byte that starts no sequence.
constexpr std::size_t Utf8SequenceLength(unsigned char lead) {
    return lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
}

// The code point at byte `pos` of `text`, advancing `pos` past it; strict (see above). `pos` < text.size().
char32_t NextUtf8(std::string_view text, std::size_t& pos);

// The code point at byte `pos` of `text`, advancing `pos` past it; loose (see above), so overlong forms and
// surrogates pass as they are and every byte of a broken sequence is a character. `pos` < text.size().
char32_t NextUtf8Loose(std::string_view text, std::size_t& pos);

// Appends `codePoint` as UTF-8; one that is not a scalar value as U+FFFD.
void AppendUtf8(std::string& out, char32_t codePoint);

// The UTF-16 units of `codePoint` in `units`; returns their count (1 or 2). One that is not a scalar value
// gives U+FFFD.
std::size_t EncodeUtf16(char32_t codePoint, char16_t (&units)[2]);

// Appends the UTF-16 units of `codePoint` (see EncodeUtf16).
void AppendUtf16(std::u16string& out, char32_t codePoint);

// The code point at unit `pos` of `text`, advancing `pos` past it (two units for a pair). `pos` < text.size().
char32_t NextUtf16(std::u16string_view text, std::size_t& pos);

// UTF-8 to UTF-16, read strictly; UTF-16 to UTF-8.
std::u16string ToUtf16(std::string_view utf8);
std::string ToUtf8(std::u16string_view utf16);

// The UTF-16 units stored in `bytes` in the given byte order; an odd trailing byte is left out.
std::u16string Utf16Units(std::span<const std::uint8_t> bytes, bool bigEndian);

} // namespace Platform::Utf
