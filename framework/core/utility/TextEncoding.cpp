#include "framework/core/utility/TextEncoding.h"

namespace Vorex::Core {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Reads one code point of UTF-8 at `pos` (advancing it); malformed input gives U+FFFD and skips one byte.
char32_t NextUtf8(std::span<const std::uint8_t> s, std::size_t& pos) {
    const std::uint8_t b0 = s[pos];
    if (b0 < 0x80) {
        ++pos;
        return b0;
    }
    std::size_t length = 0;
    char32_t cp = 0;
    char32_t minimum = 0;
    if ((b0 & 0xE0) == 0xC0) {
        length = 2;
        cp = b0 & 0x1F;
        minimum = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        length = 3;
        cp = b0 & 0x0F;
        minimum = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        length = 4;
        cp = b0 & 0x07;
        minimum = 0x10000;
    } else {
        ++pos;
        return kReplacement;
    }
    if (pos + length > s.size()) {
        ++pos;
        return kReplacement;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const std::uint8_t b = s[pos + i];
        if ((b & 0xC0) != 0x80) {
            ++pos;
            return kReplacement;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++pos;
        return kReplacement;
    }
    pos += length;
    return cp;
}

std::uint16_t Unit(std::span<const std::uint8_t> bytes, std::size_t i, bool bigEndian) {
    return bigEndian ? static_cast<std::uint16_t>(bytes[i] << 8 | bytes[i + 1])
                     : static_cast<std::uint16_t>(bytes[i + 1] << 8 | bytes[i]);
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
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        cp = kReplacement;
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
    std::string out;
    out.reserve(bytes.size());
    if (encoding == TextEncoding::UTF8) {
        for (std::size_t pos = 0; pos < bytes.size();)
            AppendUtf8(out, NextUtf8(bytes, pos));
        return out;
    }
    const bool bigEndian = encoding == TextEncoding::UTF16BE;
    std::size_t i = 0;
    for (; i + 1 < bytes.size(); i += 2) {
        const std::uint16_t unit = Unit(bytes, i, bigEndian);
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 3 < bytes.size()) {
            const std::uint16_t low = Unit(bytes, i + 2, bigEndian);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                AppendUtf8(out, 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (low - 0xDC00));
                i += 2;
                continue;
            }
        }
        AppendUtf8(out, unit); // a lone surrogate becomes U+FFFD there
    }
    if (i < bytes.size()) // an odd trailing byte
        AppendUtf8(out, kReplacement);
    return out;
}

std::string DecodeTextWithMark(std::span<const std::uint8_t> bytes, TextEncoding encoding) {
    std::size_t markLength = 0;
    if (const auto marked = DetectByteOrderMark(bytes, markLength))
        return DecodeText(bytes.subspan(markLength), *marked);
    return DecodeText(bytes, encoding);
}

char32_t NextCodePoint(std::string_view text, std::size_t& pos) {
    return NextUtf8(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
                    pos);
}

std::vector<std::uint8_t> EncodeText(std::string_view text, TextEncoding encoding, bool withByteOrderMark) {
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    std::vector<std::uint8_t> out;
    if (encoding == TextEncoding::UTF8) {
        if (withByteOrderMark)
            out = {0xEF, 0xBB, 0xBF};
        std::string clean;
        clean.reserve(text.size());
        for (std::size_t pos = 0; pos < bytes.size();)
            AppendUtf8(clean, NextUtf8(bytes, pos));
        out.insert(out.end(), clean.begin(), clean.end());
        return out;
    }
    const bool bigEndian = encoding == TextEncoding::UTF16BE;
    out.reserve(text.size() * 2 + 2);
    if (withByteOrderMark)
        PutUnit(out, 0xFEFF, bigEndian);
    for (std::size_t pos = 0; pos < bytes.size();) {
        const char32_t cp = NextUtf8(bytes, pos);
        if (cp >= 0x10000) {
            PutUnit(out, static_cast<std::uint16_t>(0xD800 + ((cp - 0x10000) >> 10)), bigEndian);
            PutUnit(out, static_cast<std::uint16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)), bigEndian);
        } else {
            PutUnit(out, static_cast<std::uint16_t>(cp), bigEndian);
        }
    }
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
