// Feeds the writable copy of a settings text file (as an update, a download or damage on the device leaves it) to
// the file system's text reads: the first byte picks the encoding the caller asks for (UTF-8, UTF-16 LE or BE),
// the rest is the file. Invariants: ReadAllText never throws for a file that exists and gives well-formed UTF-8, at
// most three bytes per byte read (UTF-8) or per two bytes read (UTF-16); a byte-order mark decides the encoding,
// whatever the caller asked for; valid UTF-8 without a mark reads as it is; the text written again in the same
// encoding (with its mark) reads back to itself, and the file loader of the utility reads the same text;
// ReadAllLines gives the text's lines: split at "\r\n", "\n" and "\r", a last line without a terminator counted.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/filesystem/VFileSystem.h"
#include "framework/core/utility/FileUtil.h"
#include "framework/core/utility/TextEncoding.h"
#include "fuzz/support/FuzzSupport.h"
#include "fuzz/support/ShadowedSetting.h"

namespace {

using Vorex::Core::TextEncoding;
using Vorex::Core::FileSystem::VFileSystem;
using Vorex::Fuzz::Check;

constexpr const char* kVirtualPath = "VorexSetting/StoredText.txt";

// Well-formed UTF-8: shortest forms only, no surrogates, nothing above U+10FFFF.
bool WellFormed(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80                    ? 1
                                   : lead >= 0xC2 && lead <= 0xDF ? 2
                                   : lead >= 0xE0 && lead <= 0xEF ? 3
                                   : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                                  : 0;
        if (length == 0 || i + length > text.size())
            return false;
        char32_t cp = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (next & 0x3F);
        }
        const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < least[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

// The lines of `text` as the contract states them, by another route: every terminator made "\n", the last one
// dropped, the rest split at each "\n".
std::vector<std::string> StatedLines(std::string_view text) {
    if (text.empty())
        return {};
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue; // the "\n" that follows stands for both
        plain += text[i] == '\r' ? '\n' : text[i];
    }
    if (plain.back() == '\n')
        plain.pop_back();
    std::vector<std::string> lines{{}};
    for (const char c : plain) {
        if (c == '\n')
            lines.emplace_back();
        else
            lines.back() += c;
    }
    return lines;
}

std::string Read(const std::string& file, std::span<const std::uint8_t> bytes, TextEncoding encoding) {
    Vorex::Fuzz::WriteFile(file, bytes);
    return VFileSystem::ReadAllText(kVirtualPath, encoding);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string file = Vorex::Fuzz::ShadowedSetting(kVirtualPath, {0xFF, 0xFE, 'b', 0, 'i', 0});
    if (size == 0)
        return 0;
    const TextEncoding encodings[] = {TextEncoding::UTF8, TextEncoding::UTF16LE, TextEncoding::UTF16BE};
    const TextEncoding asked = encodings[data[0] % 3];
    const std::span<const std::uint8_t> bytes(data + 1, size - 1);

    const std::string text = Read(file, bytes, asked);
    Check(WellFormed(text), "the text read is not well-formed UTF-8");
    std::size_t markLength = 0;
    const auto marked = Vorex::Core::DetectByteOrderMark(bytes, markLength);
    const TextEncoding used = marked.value_or(asked);
    const std::size_t body = bytes.size() - markLength;
    Check(text.size() <= (used == TextEncoding::UTF8 ? 3 * body : 3 * ((body + 1) / 2)),
          "the text read is longer than its bytes can give");
    if (marked) {
        const TextEncoding other = encodings[(data[0] + 1) % 3];
        Check(VFileSystem::ReadAllText(kVirtualPath, other) == text, "the encoding asked for wins over the mark");
    }
    const std::string_view raw(reinterpret_cast<const char*>(bytes.data()) + markLength, body);
    if (used == TextEncoding::UTF8 && WellFormed(raw))
        Check(text == raw, "valid UTF-8 reads as other text");
    Check(Vorex::Core::FileUtil::LoadFileText(file, asked) == text, "the file loader reads other text");

    const std::vector<std::string> lines = VFileSystem::ReadAllLines(kVirtualPath, asked);
    Check(lines == StatedLines(text), "the lines are not the text split at its terminators");

    const std::vector<std::uint8_t> again = Vorex::Core::EncodeText(text, used, true);
    Check(Read(file, again, asked) == text, "the text written again with its mark reads back otherwise");
    return 0;
}
