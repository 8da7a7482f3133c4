// Feeds untrusted rich-text markup to the widget's three parsers, as chat and mail texts reach them. The first
// byte picks the font size and the rich-text switch. Invariants: the scan never reads outside the markup; every
// invisible-character index lies inside the output; every marker's character index and every range's start lie
// within the visible characters; with rich text off the output is the markup.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "client/ui/richtext/CHyperTextMarkup.h"
#include "fuzz/support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace Vorex::Client::UI;
    if (size == 0)
        return 0;
    const bool richText = (data[0] & 0x80) == 0;
    const std::int32_t fontSize = data[0] & 0x7F;
    const std::string_view markup(reinterpret_cast<const char*>(data + 1), size - 1);
    CHyperTextTagParser inlineParser(richText, fontSize);
    CHyperTextRegionTagParser regionParser(richText);
    Platform::TextAnimation::NativeTagParser nativeParser(richText);
    Platform::TextAnimation::TagParserBase* parsers[] = {&inlineParser, &regionParser, &nativeParser};
    const std::string output = Platform::TextAnimation::TextParser::Parse(markup, true, parsers);
    if (!richText && output != markup)
        Vorex::Fuzz::Violated("rich text off changed the markup");
    std::int32_t visible = 0;
    for (std::size_t i = 0; i < markup.size(); i += Platform::TextAnimation::TextParser::CharLength(markup, i))
        ++visible;
    std::vector<std::size_t> charStarts; // byte offset of each character of the output
    for (std::size_t i = 0; i < output.size(); i += Platform::TextAnimation::TextParser::CharLength(output, i))
        charStarts.push_back(i);
    for (auto index : inlineParser.invisibleCharacterIdxList())
        if (index < 0 || static_cast<std::size_t>(index) >= charStarts.size() ||
            output[charStarts[static_cast<std::size_t>(index)]] != ' ')
            Vorex::Fuzz::Violated("an invisible-character index is not a blank of the output");
    for (const auto& marker : inlineParser.results())
        if (marker.charIndex < 0 || marker.charIndex > visible)
            Vorex::Fuzz::Violated("a marker lies outside the visible characters");
    for (const auto& [id, region] : regionParser.results())
        for (const auto& range : region.ranges)
            if (range.indexes.first < 0 || range.indexes.first > visible ||
                (range.indexes.second != CHyperTextRegionRange::kOpen && range.indexes.second < range.indexes.first))
                Vorex::Fuzz::Violated("a range lies outside the visible characters");
    return 0;
}
