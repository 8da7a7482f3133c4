/*
 * Turns the text of a Range header into byte windows of a file of known size. ResolveRanges splits
 * the list at commas, reads the numbers with saturation and gathers windows in a local vector.
 * That vector reaches the result only after the whole list has been read, so each early return
 * hands back Whole with no ranges. The code keeps no state between calls.
 */
#include "tools/content-server/ByteRanges.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace Vorex::Tools {

namespace {

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// Digits only; saturates instead of wrapping. Empty or non-digit text gives nullopt.
std::optional<std::uint64_t> ParseNumber(std::string_view s) {
    if (s.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            return std::nullopt;
        auto digit = static_cast<std::uint64_t>(c - '0');
        // Tests before multiplying, so the sum cannot wrap: 1844674407370955161 followed by 5
        // gives exactly kMax, followed by 6 it saturates. Once at kMax, the value stays there.
        value = value > (kMax - digit) / 10 ? kMax : value * 10 + digit;
    }
    return value;
}

bool IsBytesUnit(std::string_view unit) {
    constexpr std::string_view kBytes = "bytes";
    // The length test comes first because std::equal reads as many characters of kBytes as unit
    // has.
    return unit.size() == kBytes.size() && std::equal(unit.begin(), unit.end(), kBytes.begin(), [](char a, char b) {
               return (a >= 'A' && a <= 'Z' ? a + ('a' - 'A') : a) == b;
           });
}

} // namespace

ResolvedRanges ResolveRanges(std::string_view header, std::uint64_t size) {
    ResolvedRanges out;
    header = Trim(header);
    auto eq = header.find('=');
    if (eq == std::string_view::npos || !IsBytesUnit(Trim(header.substr(0, eq))))
        return out;

    std::vector<ByteRange> ranges;
    // Separates a list with no specs, such as "bytes=,", from one whose specs all fell outside the
    // file; only the latter is Unsatisfiable.
    bool anySpec = false;
    std::string_view rest = header.substr(eq + 1);
    while (true) {
        auto comma = rest.find(',');
        std::string_view spec = Trim(rest.substr(0, comma));
        if (!spec.empty()) {
            anySpec = true;
            auto dash = spec.find('-');
            if (dash == std::string_view::npos)
                return out;
            auto first = ParseNumber(Trim(spec.substr(0, dash)));
            std::string_view lastText = Trim(spec.substr(dash + 1));
            auto last = ParseNumber(lastText);
            if (!first) {
                // Suffix range "-n".
                if (!last)
                    return out;
                // "-0", or a suffix of an empty file, adds no window but still counts as a spec.
                if (*last > 0 && size > 0) {
                    std::uint64_t n = std::min(*last, size);
                    // With size 100, "-10" gives first 90, length 10; "-500" gives first 0, length
                    // 100.
                    ranges.push_back({size - n, n});
                }
            } else {
                if (!lastText.empty() && !last)
                    return out;
                if (last && *last < *first)
                    return out; // "5-2" is malformed, so the whole header is ignored
                if (*first < size) {
                    // *first < size implies size is at least 1, so size - 1 cannot wrap. With size
                    // 100, "90-200" ends at 99 and has length 10.
                    std::uint64_t end = last ? std::min(*last, size - 1) : size - 1;
                    ranges.push_back({*first, end - *first + 1});
                }
            }
        }
        if (comma == std::string_view::npos)
            break;
        rest.remove_prefix(comma + 1);
    }
    if (!anySpec)
        return out;
    out.result = ranges.empty() ? RangeResult::Unsatisfiable : RangeResult::Partial;
    out.ranges = std::move(ranges);
    return out;
}

} // namespace Vorex::Tools
