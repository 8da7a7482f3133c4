/*
 * Scans markup once from left to right, pairing a '<' with the next '>' and offering the text
 * between them to the parsers until one takes it. Parsers write straight into the output being
 * built and may move the visible index, which is passed by reference. NativeTagParser is one such
 * parser: it writes known tags back whole and leaves the index alone.
 */
#include "platform/ui/textanim/TextParser.h"

#include <array>

#include "platform/text/Utf.h"

namespace Platform::TextAnimation {
namespace {

char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The engine's tag names; a tag is one of them when its name (up to '=', a blank or the end) matches.
constexpr std::array<std::string_view, 6> kNativeTags = {"b", "i", "size", "color", "material", "quad"};

} // namespace

std::string ToLowerAscii(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        c = LowerAscii(c);
    return lower;
}

bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (LowerAscii(text[i]) != LowerAscii(prefix[i]))
            return false;
    return true;
}

// The name is compared without regard to case, but the tag is written back as it was typed:
// "SIZE=20" matches size and comes out as "<SIZE=20>". An empty tag, or any tag while the parser
// is disabled, is refused and so ends up as text unless another parser takes it.
bool NativeTagParser::ProcessTag(std::string_view inside, int, int&, std::string& output, int) {
    if (!m_enabled || inside.empty())
        return false;
    std::string_view name = inside;
    bool closing = name.front() == closingSymbol;
    if (closing)
        name.remove_prefix(1);
    auto end = name.find_first_of("= \t\r\n");
    std::string lowerName = ToLowerAscii(name.substr(0, end));
    bool known = false;
    for (auto tag : kNativeTags)
        known = known || lowerName == tag;
    // A closing tag is the bare name; an opening one may carry its value ("size=20", "quad size=10 ...").
    if (!known || (closing && end != std::string_view::npos) || (lowerName == "quad" && closing))
        return false;
    output.push_back(startSymbol);
    output.append(inside);
    output.push_back(endSymbol);
    return true;
}

std::size_t TextParser::CharLength(std::string_view text, std::size_t at) {
    std::size_t next = at;
    // The scan loop moves on by this length, so it must be at least 1 or Parse would not end.
    Utf::NextUtf8Loose(text, next);
    return next - at;
}

std::string TextParser::Parse(std::string_view markup, bool, std::span<TagParserBase* const> parsers) {
    for (auto* parser : parsers)
        parser->Initialize();
    std::string output;
    output.reserve(markup.size());
    int visibleIndex = 0;
    std::size_t nextEnd = std::string_view::npos; // the '>' found last; reused while it lies ahead (linear scan)
    bool noEndAhead = false;
    std::size_t i = 0;
    while (i < markup.size()) {
        if (markup[i] == '<' && !noEndAhead) {
            // A '>' that still lies ahead is reused, and once none is left the search stops for
            // good. Without this a long run of '<' would rescan the rest of the text for each one.
            if (nextEnd == std::string_view::npos || nextEnd <= i) {
                nextEnd = markup.find('>', i + 1);
                noEndAhead = nextEnd == std::string_view::npos;
            }
            if (!noEndAhead) {
                std::string_view inside = markup.substr(i + 1, nextEnd - i - 1);
                bool consumed = false;
                for (auto* parser : parsers) {
                    if (parser->startSymbol != '<')
                        continue;
                    if (parser->ProcessTag(inside, static_cast<int>(inside.size()), visibleIndex, output,
                                           static_cast<int>(i))) {
                        consumed = true;
                        break;
                    }
                }
                if (consumed) {
                    i = nextEnd + 1;
                    continue;
                }
                // Not a tag anyone takes: its characters are copied as text, up to and with the '>'.
                for (std::size_t end = nextEnd + 1; i < end;) {
                    std::size_t length = CharLength(markup, i);
                    output.append(markup.substr(i, length));
                    ++visibleIndex;
                    i += length;
                }
                continue;
            }
        }
        std::size_t length = CharLength(markup, i);
        output.append(markup.substr(i, length));
        ++visibleIndex;
        i += length;
    }
    return output;
}

} // namespace Platform::TextAnimation
