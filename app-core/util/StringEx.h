// app-core/util/StringEx.h
//
// StringEx — small text helpers: IntToString from 200 stored texts for 0 to 199 (any int's text fits the
// string's inline buffer, so no call allocates), an ordinal Contains over any range of texts, and ToLiteral,
// which writes the control characters 0, 7 to 13, both quotes and the backslash as their backslash escapes
// (no quotes added around the result).
// Threads: any thread.
#pragma once
#include <string>
#include <string_view>

namespace OrbCore {

class StringEx {
public:
    static std::string IntToString(int i);
    template <class Range> static bool Contains(const Range& list, std::string_view text) {
        for (const auto& item : list)
            if (std::string_view(item) == text)
                return true;
        return false;
    }
    static std::string ToLiteral(std::string_view input);
};

} // namespace OrbCore
