// client/shell/tests/RegexOracles.h
//
// The shell's outside-text rules as they were first written, on the standard library's regular-expression engine:
// the meaning that the one-pass scanners and the word filter's line rules keep. The tests and the fuzz targets
// compare against them. The engine recurses once per character a repeat takes, so these take short texts only
// (a few thousand bytes on the main thread).
#pragma once
#include <regex>
#include <string>

namespace Vorex::Shell::Testing {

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
