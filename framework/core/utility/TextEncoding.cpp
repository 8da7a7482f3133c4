#include "framework/core/utility/TextEncoding.h"

#include "platform/text/Utf.h"

namespace Vorex::Core {

namespace {

// The text read strictly and written again: every malformed sequence one U+FFFD per byte it skips.
std::string CleanUtf8(std::string_view text) {
    std::string clean;
    clean.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();)
        Platform::Utf::AppendUtf8(clean, Platform::Utf::NextUtf8(text, pos));
    return clean;
}

std::string_view AsText(std::span<const std::uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

void PutUnit(std::vector<std::uint8_t>& out, std::uint16_t unit, bool bigEndian) {
    if (bigEndian) {
        out.push_back(static_cast<std::uint8_t>(unit >> 8));
        out.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    } else {
        out.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        out.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
}

} // namespace

void AppendUtf8(std::string& out, char32_t cp) {
    Platform::Utf::AppendUtf8(out, cp);
}

std::optional<TextEncoding> DetectByteOrderMark(std::span<const std::uint8_t> bytes, std::size_t& markLength) {
    markLength = 0;
    if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
        markLength = 3;
        return TextEncoding::UTF8;
    }
    if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        markLength = 2;
        return TextEncoding::UTF16LE;
    }
    if (bytes.size() >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) {
        markLength = 2;
        return TextEncoding::UTF16BE;
    }
    return std::nullopt;
}

std::string DecodeText(std::span<const std::uint8_t> bytes, TextEncoding encoding) {
    if (encoding == TextEncoding::UTF8)
        return CleanUtf8(AsText(bytes));
    std::string out = Platform::Utf::ToUtf8(Platform::Utf::Utf16Units(bytes, encoding == TextEncoding::UTF16BE));
    if (bytes.size() % 2 != 0) // an odd trailing byte
        AppendUtf8(out, Platform::Utf::kReplacementCharacter);
    return out;
}

std::string DecodeTextWithMark(std::span<const std::uint8_t> bytes, TextEncoding encoding) {
    std::size_t markLength = 0;
    if (const auto marked = DetectByteOrderMark(bytes, markLength))
        return DecodeText(bytes.subspan(markLength), *marked);
    return DecodeText(bytes, encoding);
}

char32_t NextCodePoint(std::string_view text, std::size_t& pos) {
    return Platform::Utf::NextUtf8(text, pos);
}

std::vector<std::uint8_t> EncodeText(std::string_view text, TextEncoding encoding, bool withByteOrderMark) {
    std::vector<std::uint8_t> out;
    if (encoding == TextEncoding::UTF8) {
        if (withByteOrderMark)
            out = {0xEF, 0xBB, 0xBF};
        const std::string clean = CleanUtf8(text);
        out.insert(out.end(), clean.begin(), clean.end());
        return out;
    }
    const bool bigEndian = encoding == TextEncoding::UTF16BE;
    out.reserve(text.size() * 2 + 2);
    if (withByteOrderMark)
        PutUnit(out, 0xFEFF, bigEndian);
    for (const char16_t unit : Platform::Utf::ToUtf16(text))
        PutUnit(out, unit, bigEndian);
    return out;
}

std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\n' || c == '\r') {
            lines.emplace_back(text.substr(start, i - start));
            i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
            start = i;
        } else {
            ++i;
        }
    }
    if (start < text.size())
        lines.emplace_back(text.substr(start));
    return lines;
}

} // namespace Vorex::Core
