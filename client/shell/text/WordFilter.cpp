#include "client/shell/text/WordFilter.h"

#include <unicode/uchar.h>

#include <regex>

#include "client/serialization/shared/Utf16.h"
#include "platform/process/ProcessReset.h"

namespace Vorex::Shell {

namespace {

std::vector<std::u16string>& Needles();

[[maybe_unused]] const bool kResetRegistered =
    Platform::ProcessReset::Register(Platform::ProcessReset::Layer::Client, "WordFilter", [] {
        WordFilter::filterWordArray.reset();
        WordFilter::pattern.clear();
        Needles().clear();
    });

std::u16string Upper(std::u16string text) {
    for (char16_t& unit : text)
        unit = static_cast<char16_t>(u_toupper(unit)); // a surrogate half maps to itself
    return text;
}

std::string Escaped(std::string_view word) {
    std::string out;
    for (char c : word) {
        switch (c) {
        case '\\':
        case '*':
        case '+':
        case '?':
        case '|':
        case '{':
        case '[':
        case '(':
        case ')':
        case '^':
        case '$':
        case '.':
        case '#':
        case ' ':
            out += '\\';
            out += c;
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\f':
            out += "\\f";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// The listed words upper-cased as UTF-16, made once per list (SetWords) and kept beside it.
std::vector<std::u16string>& Needles() {
    static std::vector<std::u16string> needles;
    return needles;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

} // namespace

void WordFilter::SetWords(std::string_view word) {
    std::vector<std::string> words;
    std::size_t start = 0;
    while (true) {
        const std::size_t bar = word.find('|', start);
        words.emplace_back(word.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
        if (bar == std::string_view::npos)
            break;
        start = bar + 1;
    }
    std::string joined;
    for (std::size_t i = 0; i < words.size(); ++i)
        joined += (i ? "|" : "") + std::string("\\b") + Escaped(words[i]) + "\\b";
    std::vector<std::u16string> needles;
    for (const std::string& w : words)
        needles.push_back(Upper(Kavo::Shared::Util::ToUtf16(w)));
    filterWordArray = std::move(words);
    pattern = std::move(joined);
    Needles() = std::move(needles);
}

std::string WordFilter::Filter(std::string_view input, bool) {
    if (!filterWordArray)
        return std::string(input);
    std::u16string text = Kavo::Shared::Util::ToUtf16(input);
    // The upper-cased copy is kept in step with the text: a masked unit is "*" in both.
    std::u16string upper = Upper(text);
    for (const std::u16string& needle : Needles()) {
        if (needle.empty())
            continue;
        std::size_t at = upper.find(needle);
        while (at != std::u16string::npos) {
            text.replace(at, needle.size(), needle.size(), u'*');
            upper.replace(at, needle.size(), needle.size(), u'*');
            at = upper.find(needle, at + needle.size());
        }
    }
    return Kavo::Shared::Util::ToUtf8(text);
}

std::string WordFilter::ProcessStr(std::string_view inputStr) {
    if (inputStr.empty())
        return std::string(inputStr);
    // "%" and "-" are ordinary characters here: in ordinary text only the line-feed rules and the trim have an
    // effect.
    static const std::regex rules[] = {
        std::regex("<script[%a%A]->[%a%A]-</script>", std::regex::icase),
        std::regex("<style[%a%A]->[%a%A]-</style>", std::regex::icase),
        std::regex("<[%a%A]->", std::regex::icase),
        std::regex("\n\r", std::regex::icase),
        std::regex("%s+\n", std::regex::icase),
        std::regex("\n+", std::regex::icase),
        std::regex("\n%s+", std::regex::icase),
        std::regex("^%s+", std::regex::icase),
    };
    std::string text(inputStr);
    for (const std::regex& rule : rules)
        text = std::regex_replace(text, rule, "");
    std::size_t first = 0, last = text.size();
    while (first < last && IsBlank(text[first]))
        ++first;
    while (last > first && IsBlank(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

std::int32_t WordFilter::StrLen(std::string_view inputStr) {
    std::int32_t width = 0;
    for (char16_t unit : Kavo::Shared::Util::ToUtf16(inputStr))
        width += unit < 0x80 ? 1 : 2;
    return width;
}

} // namespace Vorex::Shell
