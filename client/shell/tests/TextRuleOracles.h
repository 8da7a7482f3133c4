// client/shell/tests/TextRuleOracles.h
//
// The shell's outside-text rules in their plainest form, the references that the tests and the fuzz targets compare
// the real code against: the word filter's stated list-order loop, and the rules first written as regular
// expressions, on the standard library's engine (the meaning that the one-pass scanners and the word filter's line
// rules keep). That engine recurses once per character a repeat takes, so those take short texts only (a few
// thousand bytes on the main thread).
#pragma once
#include <unicode/uchar.h>

#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "client/serialization/shared/Utf16.h"

namespace Vorex::Shell::Testing {

// The filter's stated loop: each listed word, in list order over the whole text, replaced by "*" per UTF-16 unit
// wherever its upper case (per unit) occurs in the upper-cased text as earlier words left it.
inline std::string ListOrderLoop(const std::vector<std::string>& words, std::string_view input) {
    const auto upperOf = [](std::u16string t) {
        for (char16_t& unit : t)
            unit = static_cast<char16_t>(u_toupper(unit));
        return t;
    };
    std::u16string text = Kavo::Shared::Util::ToUtf16(input);
    std::u16string upper = upperOf(text);
    for (const std::string& word : words) {
        const std::u16string needle = upperOf(Kavo::Shared::Util::ToUtf16(word));
        if (needle.empty())
            continue;
        for (std::size_t at = upper.find(needle); at != std::u16string::npos;
             at = upper.find(needle, at + needle.size())) {
            text.replace(at, needle.size(), needle.size(), u'*');
            upper.replace(at, needle.size(), needle.size(), u'*');
        }
    }
    return Kavo::Shared::Util::ToUtf8(text);
}

// ProcessStr's rules and trim.
inline std::string ProcessStrAsWritten(const std::string& input) {
    if (input.empty())
        return input;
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
    std::string text = input;
    for (const std::regex& rule : rules)
        text = std::regex_replace(text, rule, "");
    const auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    std::size_t first = 0, last = text.size();
    while (first < last && blank(text[first]))
        ++first;
    while (last > first && blank(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

// The store price split: the first run of non-digits-or-dots (symbol) and of digits-or-dots (price).
struct SymbolPriceSplit {
    std::string symbol, price;
};
inline SymbolPriceSplit SymbolPriceAsWritten(const std::string& text) {
    static const std::regex symbolPattern(R"([^\d.]+)");
    static const std::regex pricePattern(R"([\d.]+)");
    const auto first = [&](const std::regex& pattern) {
        std::smatch m;
        return std::regex_search(text, m, pattern) ? m.str() : std::string();
    };
    return {first(symbolPattern), first(pricePattern)};
}

// The big-integer exporter's decimal check.
inline bool IsDecimalAsWritten(const std::string& text) {
    static const std::regex decimal(R"(\s*[-+]?[0-9]+\s*)");
    return std::regex_match(text, decimal);
}

} // namespace Vorex::Shell::Testing
