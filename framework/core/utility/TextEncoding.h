// framework/core/utility/TextEncoding.h
//
// TextEncoding — the text encodings that file reads and writes know, and the conversion between them and the
// UTF-8 std::string used everywhere else. Invalid sequences decode and encode as U+FFFD.
// Threads: stateless.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Vorex::Core {

enum class TextEncoding { UTF8, UTF16LE, UTF16BE };

// The encoding announced by a byte-order mark at the start of `bytes` (EF BB BF, FF FE, FE FF) and the mark's
// length; none without a mark.
std::optional<TextEncoding> DetectByteOrderMark(std::span<const std::uint8_t> bytes, std::size_t& markLength);

// Decodes `bytes` (without a mark) to UTF-8.
std::string DecodeText(std::span<const std::uint8_t> bytes, TextEncoding encoding);

// Decodes `bytes` to UTF-8: a leading byte-order mark wins over `encoding` and is not part of the text.
std::string DecodeTextWithMark(std::span<const std::uint8_t> bytes, TextEncoding encoding);

// Encodes UTF-8 `text`, preceded by the encoding's byte-order mark when `withByteOrderMark`.
std::vector<std::uint8_t> EncodeText(std::string_view text, TextEncoding encoding, bool withByteOrderMark);

// The code point of UTF-8 `text` at byte `pos`, advancing `pos` past it. A malformed sequence gives U+FFFD and
// skips one byte (the rule every decode here follows). `pos` must lie below text.size().
char32_t NextCodePoint(std::string_view text, std::size_t& pos);

// Appends `codePoint` as UTF-8; a surrogate or a value above U+10FFFF, which cannot stand alone, as U+FFFD.
void AppendUtf8(std::string& out, char32_t codePoint);

// The lines of `text` without their terminators ("\r\n", "\n" or "\r"); a last line without one counts, an
// empty text has none.
std::vector<std::string> SplitLines(std::string_view text);

} // namespace Vorex::Core
