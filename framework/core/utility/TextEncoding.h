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

// Encodes UTF-8 `text`, preceded by the encoding's byte-order mark when `withByteOrderMark`.
std::vector<std::uint8_t> EncodeText(std::string_view text, TextEncoding encoding, bool withByteOrderMark);

} // namespace Vorex::Core
