/*
 * Turns the text inside markup tags into words, parameters and typed values, and from these builds
 * quad placeholders and character ranges. Both tag parsers first match the tag against their
 * lookup table and then split it with TagWords. CHyperTextTagParser appends a quad to the output
 * and records a marker, while CHyperTextRegionTagParser only notes where a region opens and
 * closes. Both express positions through the shared visibleIndex, so the order in which tags are
 * processed matters. Initialize has to run before each new text, since results accumulate between
 * calls.
 */
#include "client/ui/richtext/CHyperTextMarkup.h"

#include <charconv>
#include <cmath>

#include "platform/engine/ColorUtility.h"

namespace Vorex::Client::UI {
namespace {

using Platform::TextAnimation::StartsWithIgnoreCase;
using Platform::TextAnimation::ToLowerAscii;

// Tests ASCII blanks only and ignores the locale, so the bytes of a multi-byte UTF-8 character are
// never taken for a space.
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// std::from_chars accepts no leading plus, so one is stripped here. The whole text must be
// consumed: " +12 " gives 12, while "12px", an empty text and an overflowing number give nullopt.
template <class Int> std::optional<Int> ToInteger(std::string_view text) {
    text = Trim(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty() || text.front() == '+')
        return std::nullopt;
    Int value{};
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// True when the markup tag "<" + inside + ">" begins with `prefix` (case aside).
bool TagStartsWith(std::string_view inside, std::string_view prefix) {
    // prefix[0] is '<'; a prefix ending in '>' must also reach the tag's end.
    std::string_view rest = prefix.substr(1);
    bool closesTag = !rest.empty() && rest.back() == '>';
    if (closesTag) {
        rest.remove_suffix(1);
        // Equal length plus a matching prefix amounts to equality without regard to case. An entry
        // "<br>" therefore matches "BR" but not "break", which "<br" would match.
        return inside.size() == rest.size() && StartsWithIgnoreCase(inside, rest);
    }
    return StartsWithIgnoreCase(inside, rest);
}

// An entry must not be empty, because TagStartsWith calls substr(1) on it, which throws for an
// empty view.
template <std::size_t N> bool MatchesTable(std::string_view inside, const std::array<std::string_view, N>& table) {
    for (auto entry : table)
        if (TagStartsWith(inside, entry))
            return true;
    return false;
}

// Replaces only the first occurrence of each token. Size 20 and width 1.5 are written as "20" and
// "1.50000".
std::string Format(const char* format, std::int32_t size, float width) {
    std::string text(format);
    auto replace = [&](std::string_view token, const std::string& value) {
        auto at = text.find(token);
        if (at != std::string::npos)
            text.replace(at, token.size(), value);
    };
    replace("{0}", std::to_string(size));
    replace("{1:F5}", HyperTextAttributes::FormatFixed5(width));
    return text;
}

} // namespace

// A repeated key keeps its place in the order and takes the newest value. Keys are compared
// exactly, so callers lower their case beforehand.
void ParamDic::Set(std::string key, std::string value) {
    for (auto& [k, v] : m_entries)
        if (k == key) {
            v = std::move(value);
            return;
        }
    m_entries.emplace_back(std::move(key), std::move(value));
}

// The result points into the stored entry, so a later Set can change the value behind it.
const std::string* ParamDic::Find(std::string_view key) const {
    for (auto& [k, v] : m_entries)
        if (k == key)
            return &v;
    return nullptr;
}

// Cuts at blanks without any quoting, so a value cannot contain a space. "Quad Width=20 a=b=c"
// gives three words but a single parameter, width with the value 20.
TagWords TagWords::Split(std::string_view inside) {
    TagWords result;
    std::size_t i = 0;
    while (i < inside.size()) {
        while (i < inside.size() && IsSpace(inside[i]))
            ++i;
        std::size_t start = i;
        while (i < inside.size() && !IsSpace(inside[i]))
            ++i;
        if (i > start)
            result.words.emplace_back(inside.substr(start, i - start));
    }
    for (const auto& word : result.words) {
        auto eq = word.find('=');
        // A parameter needs exactly one equals sign; other words stay in the word list only.
        if (eq == std::string::npos || word.find('=', eq + 1) != std::string::npos)
            continue;
        result.paramDic.Set(ToLowerAscii(std::string_view(word).substr(0, eq)), word.substr(eq + 1));
    }
    return result;
}

std::string TagWords::FirstLower() const {
    return words.empty() ? std::string() : ToLowerAscii(words.front());
}

std::string CHyperTextRegionRange::ToString() const {
    std::string text = "indexes: (" + std::to_string(indexes.first) + ", " + std::to_string(indexes.second) + ")";
    if (paramDic.Empty())
        return text + "\n no params";
    for (const auto& [key, value] : paramDic.Entries())
        text += "\n-" + key + "=" + value;
    return text;
}

void CHyperTextRegion::OpenNewRange(std::int32_t startIndex) {
    OpenNewRange(startIndex, {});
}

// Applies the same parameter rule as TagWords::Split, and the new range stays open until a closing
// tag or CloseAllOpenedRanges sets its end.
void CHyperTextRegion::OpenNewRange(std::int32_t startIndex, const std::vector<std::string>& tagWords) {
    ParamDic params;
    for (const auto& word : tagWords) {
        auto eq = word.find('=');
        if (eq == std::string::npos || word.find('=', eq + 1) != std::string::npos)
            continue;
        params.Set(ToLowerAscii(std::string_view(word).substr(0, eq)), word.substr(eq + 1));
    }
    ranges.emplace_back(startIndex, CHyperTextRegionRange::kOpen, std::move(params));
    // The stack holds indexes rather than pointers, because adding further ranges may move the
    // existing ones in memory.
    m_open.push_back(ranges.size() - 1);
}

// Nested ranges close from the inside out: opened at 2 and 5, then closed at 8 and 10, they become
// (5, 8) and (2, 10). A close with nothing open has no effect.
void CHyperTextRegion::TryClosingRange(std::int32_t endIndex) {
    // The open ranges only ever close here and below, so the most recent open one is the last on the stack.
    while (!m_open.empty()) {
        auto& range = ranges[m_open.back()];
        m_open.pop_back();
        if (range.indexes.second == CHyperTextRegionRange::kOpen) {
            range.indexes.second = endIndex;
            return;
        }
    }
}

// Gives tags that were never closed a common end. The stack is emptied as well, since none of its
// entries is open any more.
void CHyperTextRegion::CloseAllOpenedRanges(std::int32_t endIndex) {
    for (auto& range : ranges)
        if (range.indexes.second == CHyperTextRegionRange::kOpen)
            range.indexes.second = endIndex;
    m_open.clear();
}

std::string CHyperTextRegion::ToString() const {
    std::string text = "tag: " + tagId;
    if (ranges.empty())
        return text + "\nNo ranges";
    for (const auto& range : ranges)
        text += "\n--" + range.ToString();
    return text;
}

void CHyperTextTagParser::Initialize() {
    TagParserBase::Initialize();
    m_results.clear();
    m_invisible.clear();
    // The counters describe a particular output string; left over from an earlier text, they would
    // make OutputLength skip the start of the new one.
    m_countedBytes = 0;
    m_countedChars = 0;
}

// Counts characters, not bytes, and looks only at what was added since the last call. This holds
// only as long as the output grows by appending and its counted part is not changed.
std::int32_t CHyperTextTagParser::OutputLength(const std::string& output) {
    while (m_countedBytes < output.size()) {
        m_countedBytes += Platform::TextAnimation::TextParser::CharLength(output, m_countedBytes);
        ++m_countedChars;
    }
    return m_countedChars;
}

bool CHyperTextTagParser::ProcessTag(std::string_view inside, int, int& visibleIndex, std::string& output,
                                     int sourcePosition) {
    if (!richTagsEnabled || !MatchesTable(inside, lookup))
        return false;
    auto tag = TagWords::Split(inside);
    std::optional<float> width;
    // The three values add up, and one of them is enough: width=20, offsetx=5 and paddingx=3
    // reserve 28.
    for (const char* key : {"width", "offsetx", "paddingx"})
        if (auto value = HyperTextAttributes::ParseFloat(key, tag.paramDic))
            width = width.value_or(0.0f) + *value;
    if (!width)
        return true; // consumed, nothing produced
    CHyperTextTagMarker marker;
    marker.name = tag.FirstLower();
    // Taken before visibleIndex advances, so it is the index of the placeholder itself, by which
    // the mesh code later finds the quad.
    marker.charIndex = visibleIndex;
    marker.sourcePosition = sourcePosition;
    marker.words = tag.words;
    marker.paramDic = std::move(tag.paramDic);
    // Has to be read from the marker, as the parameters were moved there, and before the marker
    // itself is moved into the results.
    std::int32_t size = HyperTextAttributes::ParseInt("size", marker.paramDic).value_or(fontSize);
    m_results.push_back(std::move(marker));
    ++visibleIndex;
    // Measured before the quad is appended, because both recorded positions count from where its
    // text begins. The second also shifts with the digits of the size: length 10 and size 24 give
    // 15 and 23. A change to kQuadFormat has to be checked against these offsets.
    auto length = OutputLength(output);
    m_invisible.push_back(length + 5);
    m_invisible.push_back(length + 11 + static_cast<std::int32_t>(std::to_string(size).size()));
    // The quad's width is written as a ratio to its size, so 28 at size 14 becomes 2.00000.
    output += Format(kQuadFormat, size, *width / static_cast<float>(size));
    return true;
}

void CHyperTextRegionTagParser::Initialize() {
    TagParserBase::Initialize();
    m_results.clear();
}

bool CHyperTextRegionTagParser::ProcessTag(std::string_view inside, int, int& visibleIndex, std::string&, int) {
    // The table is searched while the closing symbol is still in place, so closing tags need
    // entries of their own.
    if (!richTagsEnabled || !MatchesTable(inside, lookup))
        return false;
    bool closing = !inside.empty() && inside.front() == closingSymbol;
    if (closing)
        inside.remove_prefix(1);
    auto tag = TagWords::Split(inside);
    std::string id = tag.FirstLower();
    if (!closing) {
        // A tag seen before keeps its region and gains another range.
        auto it = m_results.try_emplace(id, id).first;
        it->second.OpenNewRange(visibleIndex, tag.words);
    } else if (auto it = m_results.find(id); it != m_results.end()) {
        // A closing tag without a region changes nothing but is still consumed.
        it->second.TryClosingRange(visibleIndex);
    }
    return true;
}

std::optional<std::int32_t> HyperTextAttributes::ToInt(std::string_view text) {
    return ToInteger<std::int32_t>(text);
}

std::optional<std::int64_t> HyperTextAttributes::ToLong(std::string_view text) {
    return ToInteger<std::int64_t>(text);
}

// Independent of the locale, with a point as the decimal separator; "1e2" gives 100.
// std::from_chars also reads "inf" and "nan", which the finite test turns away.
std::optional<float> HyperTextAttributes::ToFloat(std::string_view text) {
    text = Trim(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty() || text.front() == '+')
        return std::nullopt;
    float value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// The largest float has 39 digits before the point, so with sign, point and five decimals it takes
// 46 characters and fits the buffer.
std::string HyperTextAttributes::FormatFixed5(float value) {
    char buffer[64];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 5);
    if (error != std::errc())
        return "0.00000"; // beyond 64 characters: only non-finite widths, which the readers never give
    return std::string(buffer, end);
}

// A missing parameter and an unreadable one both give nullopt, so a caller's value_or default
// covers the two cases alike. The name must be in lower case, as Split stores it.
std::optional<std::int32_t> HyperTextAttributes::ParseInt(std::string_view param, const ParamDic& paramDic) {
    auto* value = paramDic.Find(param);
    return value ? ToInt(*value) : std::nullopt;
}

std::optional<std::int64_t> HyperTextAttributes::ParseLong(std::string_view param, const ParamDic& paramDic) {
    auto* value = paramDic.Find(param);
    return value ? ToLong(*value) : std::nullopt;
}

std::optional<float> HyperTextAttributes::ParseFloat(std::string_view param, const ParamDic& paramDic) {
    auto* value = paramDic.Find(param);
    return value ? ToFloat(*value) : std::nullopt;
}

std::optional<Platform::Color> HyperTextAttributes::ParseColor(std::string_view param, const ParamDic& paramDic) {
    auto* value = paramDic.Find(param);
    return value ? Platform::ColorUtility::TryParseHtmlString(*value) : std::nullopt;
}

} // namespace Vorex::Client::UI
