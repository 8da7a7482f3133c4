// client/ui/richtext/HyperTextRegex.h
//
// HyperTextRegex — one compiled pattern of the regular-expression hypertext (HyperText.h), over PCRE2: the
// language's options the widget uses (ignore case, single line: dot matches newlines), and all matches of a text,
// left to right and not overlapping, with their groups. Offsets are bytes of the UTF-8 text; text that is not
// valid UTF-8 is matched around its invalid bytes, never refused.
// Threads: a pattern is compiled once and may be matched from any thread (each call has its own match data).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Vorex::Client::UI {

class HyperTextRegex {
public:
    enum Options : std::uint32_t { None = 0, IgnoreCase = 1, Singleline = 2 };

    struct Group {
        std::size_t index = 0; // byte offset in the text
        std::size_t length = 0;
        bool success = false;
    };
    struct Match {
        std::vector<Group> groups; // 0 is the whole match
        std::size_t Index() const { return groups[0].index; }
        std::size_t Length() const { return groups[0].length; }
        std::string_view Value(std::string_view text, std::size_t group = 0) const {
            const auto& g = groups.at(group);
            return g.success ? text.substr(g.index, g.length) : std::string_view{};
        }
    };

    // Throws std::invalid_argument with PCRE2's message when the pattern does not compile.
    HyperTextRegex(const std::string& pattern, std::uint32_t options);
    ~HyperTextRegex();
    HyperTextRegex(const HyperTextRegex&) = delete;
    HyperTextRegex& operator=(const HyperTextRegex&) = delete;

    // Every match of `text`. A match that PCRE2 gives up on (its match limit) ends the list early.
    std::vector<Match> Matches(std::string_view text) const;

private:
    void* m_code = nullptr; // pcre2_code_8, kept out of this header
    std::uint32_t m_groupCount = 0;
};

} // namespace Vorex::Client::UI
