// platform/text/FormatText.h
//
// The one filler of message patterns with numbered holes ("{0}", "{1}", ...), as log lines and error texts are
// written. Every hole "{i}" with an i-th value is replaced by it in one pass over the pattern, so a value that itself
// holds "{1}" is never filled again; a hole without a value, and any other brace, stays as it is.
// Threads: stateless.
#pragma once
#include <initializer_list>
#include <string>
#include <string_view>

namespace Platform {

inline std::string FormatText(std::string_view pattern, std::initializer_list<std::string_view> values) {
    std::string out;
    out.reserve(pattern.size() + 32);
    std::size_t i = 0;
    while (i < pattern.size()) {
        const std::size_t open = pattern.find('{', i);
        if (open == std::string_view::npos)
            break;
        std::size_t at = open + 1;
        std::size_t index = 0;
        while (at < pattern.size() && pattern[at] >= '0' && pattern[at] <= '9' && at - open <= 9)
            index = index * 10 + static_cast<std::size_t>(pattern[at++] - '0');
        if (at > open + 1 && at < pattern.size() && pattern[at] == '}' && index < values.size()) {
            out.append(pattern, i, open - i);
            out.append(*(values.begin() + index));
            i = at + 1;
        } else {
            out.append(pattern, i, open + 1 - i);
            i = open + 1;
        }
    }
    out.append(pattern, i);
    return out;
}

} // namespace Platform
