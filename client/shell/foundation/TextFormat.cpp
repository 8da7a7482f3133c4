/*
 * Replaces numbered placeholders in a single pass over the pattern, so text that comes from a
 * value is never searched for placeholders.
 */
#include "client/shell/foundation/TextFormat.h"

#include <vector>

namespace Vorex::Shell {

std::string FormatText(std::string_view pattern, std::initializer_list<std::string> values) {
    const std::vector<std::string> args(values);
    std::string out;
    std::size_t i = 0;
    while (i < pattern.size()) {
        if (pattern[i] == '{') {
            const std::size_t close = pattern.find('}', i);
            // Requires at least one character between the braces, so "{}" is copied as it stands.
            if (close != std::string_view::npos && close > i + 1) {
                std::size_t index = 0;
                bool digits = true;
                for (std::size_t k = i + 1; k < close; ++k) {
                    if (pattern[k] < '0' || pattern[k] > '9') {
                        digits = false;
                        break;
                    }
                    index = index * 10 + static_cast<std::size_t>(pattern[k] - '0');
                }
                if (digits && index < args.size()) {
                    out += args[index];
                    i = close + 1;
                    continue;
                }
            }
        }
        // Advances by one character only, so a brace inside a failed placeholder gets its own try:
        // "{{0}" with "a" gives "{a".
        out += pattern[i++];
    }
    return out;
}

} // namespace Vorex::Shell
