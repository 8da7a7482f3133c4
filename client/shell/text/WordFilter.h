// client/shell/text/WordFilter.h
//
// WordFilter — masks listed words in player text with asterisks (one per UTF-16 code unit of the word), removes
// line breaks through a fixed list of regular expressions (ProcessStr), and measures display width (StrLen).
// Matching is ordinal and case-insensitive per UTF-16 code unit (each unit upper-cased on its own, by ICU's simple
// case mapping). Before SetWords, Filter returns its text unchanged.
// Cost: SetWords builds one automaton over the list, so Filter finds the words a text holds in one pass whatever the
// list's length, and masks only those, in list order. ProcessStr runs its rules on PCRE2's interpreter (no JIT),
// whose backtracking lives on the heap under a fixed budget: time linear in the text, stack use independent of it.
// Threads: SetWords once before the filter is used; Filter, ProcessStr and StrLen from any thread afterwards.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Vorex::Shell {

class WordFilter {
public:
    // None until SetWords.
    static inline std::optional<std::vector<std::string>> filterWordArray;
    // "\b<word>\b" per word, metacharacters escaped, joined with "|"; kept for callers.
    static inline std::string pattern;

    // The list, words separated by "|" (empty pieces kept).
    static void SetWords(std::string_view word);
    // `isEnglish` does not change the result.
    static std::string Filter(std::string_view input, bool isEnglish);
    static std::string ProcessStr(std::string_view inputStr);
    // 1 per UTF-16 code unit that is ASCII, 2 per other unit.
    static std::int32_t StrLen(std::string_view inputStr);
};

} // namespace Vorex::Shell
