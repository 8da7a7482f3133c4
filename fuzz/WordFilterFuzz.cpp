// libFuzzer target for the word filter over player text: the input is a word list and a text (split at the first
// byte 0, the list's words separated by "|"), or with no 0 a text alone (fuzz/support/ExpandedText.h, so that long
// runs of line feeds are reachable). Invariants:
// - ProcessStr gives what its rules gave on the standard library's engine (short texts, where that engine does not
//   overflow), and on any text no line feed and no blank at either end;
// - Filter masks as the list-order loop does: each listed word, in list order, replaced by "*" per UTF-16 unit
//   wherever its upper case occurs in the upper-cased text as earlier words left it.
// A crash, a stack overflow or a sanitizer report is a finding too.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "client/shell/tests/TextRuleOracles.h"
#include "client/shell/text/WordFilter.h"
#include "fuzz/support/ExpandedText.h"
#include "fuzz/support/FuzzSupport.h"

namespace {

using Vorex::Shell::WordFilter;

// Texts the standard library's engine takes on the main thread's stack.
constexpr std::size_t kOracleLimit = 2048;

bool IsBlank(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\0');
    if (split == std::string_view::npos) {
        const std::string text = Vorex::Fuzz::ExpandedText(data, size);
        const std::string out = WordFilter::ProcessStr(text);
        Vorex::Fuzz::Check(out.size() <= text.size(), "ProcessStr made the text longer");
        Vorex::Fuzz::Check(out.find('\n') == std::string::npos, "ProcessStr kept a line feed");
        Vorex::Fuzz::Check(out.empty() || (!IsBlank(out.front()) && !IsBlank(out.back())),
                           "ProcessStr kept a blank at an end");
        if (text.size() <= kOracleLimit)
            Vorex::Fuzz::Check(out == Vorex::Shell::Testing::ProcessStrAsWritten(text),
                               "ProcessStr differs from its rules on the standard engine: " +
                                   Vorex::Fuzz::Printable(text));
        return 0;
    }
    const std::string_view list = input.substr(0, split);
    const std::string_view text = input.substr(split + 1);
    WordFilter::SetWords(list);
    Vorex::Fuzz::Check(WordFilter::filterWordArray.has_value(), "SetWords kept no list");
    const std::string masked = WordFilter::Filter(text, false);
    Vorex::Fuzz::Check(masked == Vorex::Shell::Testing::ListOrderLoop(*WordFilter::filterWordArray, text),
                       "Filter differs from the list-order loop on " + Vorex::Fuzz::Printable(input));
    return 0;
}
