// client/ui/richtext/CHyperTextMarkup.h
//
// The rich-text widget's markup: the inline tags ("<image", "<rawimage", "<prefab", "<entity", "<custom"), each
// turned into one placeholder quad and one marker, and the region tags ("bestfitoutline", "shadow", "href",
// "underline", "vertexoffset", customregion), each pair recording a range of visible-character indexes with
// the opening tag's attributes. Both parsers run in the text-animation scan (platform/ui/textanim), inline
// first, region second, then the engine's own tags.
//
// Attributes: the text inside the brackets (without a leading '/') splits at white space into words; the first
// word, lower-cased, is the name or id; every word that splits at '=' into exactly two parts gives the key
// (lower-cased) and the value (verbatim); a later duplicate key overwrites an earlier one. Matching is by
// case-insensitive prefix against each parser's table, in order.
//
// Numbers in attributes and in the generated quad tag are read and written the same way in every locale.
// Indexes into the output text (the invisible characters) count characters (code points), as the text layout
// does.
// Threads: a parser and its results belong to one thread at a time.
#pragma once
#include <array>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/ui/textanim/TextParser.h"

namespace Vorex::Client::UI {

// An attribute dictionary that keeps the order in which keys were first added (its text form lists them so).
class ParamDic {
public:
    void Set(std::string key, std::string value);
    const std::string* Find(std::string_view key) const;
    bool Empty() const { return m_entries.empty(); }
    std::size_t Size() const { return m_entries.size(); }
    const std::vector<std::pair<std::string, std::string>>& Entries() const { return m_entries; }

private:
    std::vector<std::pair<std::string, std::string>> m_entries;
};

// The words of a tag and its attributes, as both parsers read them.
struct TagWords {
    std::vector<std::string> words;
    ParamDic paramDic;
    std::string FirstLower() const;
    static TagWords Split(std::string_view inside);
};

// One inline element of the markup.
class CHyperTextTagMarker : public Platform::TextAnimation::TagMarkerBase {
public:
    ParamDic paramDic;
};

// A range of visible-character indexes: x the first inside, y one past the last; y = kOpen while open.
class CHyperTextRegionRange {
public:
    static constexpr std::int32_t kOpen = std::numeric_limits<std::int32_t>::max();
    CHyperTextRegionRange(std::int32_t x, std::int32_t y, ParamDic params)
        : indexes{x, y}, paramDic(std::move(params)) {}
    std::pair<std::int32_t, std::int32_t> indexes;
    ParamDic paramDic;
    std::string ToString() const;
};

class CHyperTextRegion {
public:
    explicit CHyperTextRegion(std::string id) : tagId(std::move(id)) {}
    std::string tagId;
    std::vector<CHyperTextRegionRange> ranges;

    void OpenNewRange(std::int32_t startIndex);
    void OpenNewRange(std::int32_t startIndex, const std::vector<std::string>& tagWords);
    // Closes the most recently opened range that is still open; nothing when none is.
    void TryClosingRange(std::int32_t endIndex);
    void CloseAllOpenedRanges(std::int32_t endIndex);
    std::string ToString() const;

private:
    std::vector<std::size_t> m_open; // positions of the open ranges, oldest first
};

class CHyperTextTagParser : public Platform::TextAnimation::TagParserBase {
public:
    static constexpr std::array<std::string_view, 5> lookup = {"<image", "<rawimage", "<prefab", "<entity", "<custom"};
    // The quad that stands for one inline element: "<quad size={0} width={1:F5}>".
    static constexpr const char* kQuadFormat = "<quad size={0} width={1:F5}>";

    CHyperTextTagParser(bool richTagsEnabled, std::int32_t fontSize)
        : TagParserBase('<', '/', '>'), richTagsEnabled(richTagsEnabled), fontSize(fontSize) {}

    bool richTagsEnabled;
    std::int32_t fontSize;

    const std::vector<CHyperTextTagMarker>& results() const { return m_results; }
    const std::vector<std::int32_t>& invisibleCharacterIdxList() const { return m_invisible; }

    void Initialize() override;
    bool ProcessTag(std::string_view inside, int length, int& visibleIndex, std::string& output,
                    int sourcePosition) override;

private:
    // Characters of the output up to m_countedBytes, so each tag counts only what was added since the last one.
    std::int32_t OutputLength(const std::string& output);

    std::vector<CHyperTextTagMarker> m_results;
    std::vector<std::int32_t> m_invisible;
    std::size_t m_countedBytes = 0;
    std::int32_t m_countedChars = 0;
};

class CHyperTextRegionTagParser : public Platform::TextAnimation::TagParserBase {
public:
    static constexpr std::array<std::string_view, 12> lookup = {
        "<bestfitoutline", "</bestfitoutline>", "<shadow",       "</shadow>",       "<href",         "</href>",
        "<underline",      "</underline>",      "<vertexoffset", "</vertexoffset>", "<customregion", "</customregion>"};

    explicit CHyperTextRegionTagParser(bool richTagsEnabled)
        : TagParserBase('<', '/', '>'), richTagsEnabled(richTagsEnabled) {}

    bool richTagsEnabled;

    const std::map<std::string, CHyperTextRegion>& results() const { return m_results; }

    void Initialize() override;
    bool ProcessTag(std::string_view inside, int length, int& visibleIndex, std::string& output,
                    int sourcePosition) override;

private:
    std::map<std::string, CHyperTextRegion> m_results;
};

// The attribute value readers of the markup (the widget, CHyperText, offers them class-wide too). Each is empty
// when the key is missing or its text does not parse.
class HyperTextAttributes {
public:
    // Decimal, optional sign, surrounding white space allowed; out of range does not parse.
    static std::optional<std::int32_t> ParseInt(std::string_view param, const ParamDic& paramDic);
    static std::optional<std::int64_t> ParseLong(std::string_view param, const ParamDic& paramDic);
    // Decimal with '.' in every locale, optional exponent; NaN, infinities and values beyond float do not parse.
    static std::optional<float> ParseFloat(std::string_view param, const ParamDic& paramDic);
    // The engine's HTML colour strings.
    static std::optional<Platform::Color> ParseColor(std::string_view param, const ParamDic& paramDic);

    // The same readers on a bare text.
    static std::optional<std::int32_t> ToInt(std::string_view text);
    static std::optional<std::int64_t> ToLong(std::string_view text);
    static std::optional<float> ToFloat(std::string_view text);
    // "{value:F5}" in every locale.
    static std::string FormatFixed5(float value);
};

} // namespace Vorex::Client::UI
