/*
 * Expands numbered holes in one pass from left to right, copying other text and turning doubled
 * braces into single ones. Each hole is read as a number, an optional width and an optional format
 * part that is skipped. Argument text is appended without being scanned, so braces inside it stay
 * as they are. A malformed hole, a stray brace or an absent argument throws, and the partly built
 * text is dropped.
 */
#include "native/core/memory/CompositeFormat.h"

#include <cstddef>

namespace framework::Native::core {
namespace {

[[noreturn]] void BadBrace(std::size_t at) {
    throw FormatException("format error: the brace at " + std::to_string(at) + " opens or closes no hole");
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Reads decimal digits at `i`; false when there are none. Values beyond a million are refused as malformed,
// which also keeps the arithmetic from overflowing.
bool ReadNumber(std::string_view text, std::size_t& i, int& value) {
    if (i >= text.size() || !IsDigit(text[i]))
        return false;
    value = 0;
    while (i < text.size() && IsDigit(text[i])) {
        value = value * 10 + (text[i] - '0');
        // Testing after each digit means value is at most 1000000 before the next multiplication,
        // so it never exceeds 10000009 and fits an int.
        if (value > 1000000)
            return false;
        ++i;
    }
    return true;
}

void SkipSpaces(std::string_view text, std::size_t& i) {
    while (i < text.size() && text[i] == ' ')
        ++i;
}

} // namespace

std::string CompositeFormat(std::string_view format, std::span<const std::string> args) {
    std::string out;
    out.reserve(format.size() + 16);
    std::size_t i = 0;
    while (i < format.size()) {
        const char c = format[i];
        if (c == '}') {
            if (i + 1 < format.size() && format[i + 1] == '}') {
                out += '}';
                i += 2;
                continue;
            }
            BadBrace(i);
        }
        if (c != '{') {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '{') {
            out += '{';
            i += 2;
            continue;
        }
        // Keeps the position of the opening brace, so an error names where the hole began, not
        // where reading stopped.
        const std::size_t open = i++;
        SkipSpaces(format, i);
        int index = 0;
        if (!ReadNumber(format, i, index))
            BadBrace(open);
        SkipSpaces(format, i);
        int width = 0;
        bool leftAlign = false;
        if (i < format.size() && format[i] == ',') {
            ++i;
            SkipSpaces(format, i);
            if (i < format.size() && format[i] == '-') {
                leftAlign = true;
                ++i;
            }
            if (!ReadNumber(format, i, width))
                BadBrace(open);
            SkipSpaces(format, i);
        }
        if (i < format.size() && format[i] == ':') {
            // The format part ends at the first single "}"; "}}" inside it stands for "}".
            ++i;
            // In "{0:X}}}" the first two closing braces are skipped as a pair and the third ends
            // the hole; "{0:X}}" runs to the end and is refused below.
            while (i < format.size() && !(format[i] == '}' && !(i + 1 < format.size() && format[i + 1] == '}')))
                i += format[i] == '}' ? 2 : 1;
        }
        if (i >= format.size() || format[i] != '}')
            BadBrace(open);
        ++i;
        if (index >= static_cast<int>(args.size())) {
            throw FormatException("format error: hole " + std::to_string(index) + " has no argument (there are " +
                                  std::to_string(args.size()) + ")");
        }
        const std::string& arg = args[static_cast<std::size_t>(index)];
        // The width is a minimum: "12" in width 5 gets 3 spaces, while a longer text is kept
        // whole. Comparing first keeps the unsigned subtraction from wrapping.
        const std::size_t pad = static_cast<std::size_t>(width) > arg.size() ? width - arg.size() : 0;
        if (!leftAlign)
            out.append(pad, ' ');
        out += arg;
        if (leftAlign)
            out.append(pad, ' ');
    }
    return out;
}

} // namespace framework::Native::core
