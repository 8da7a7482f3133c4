/*
 * Turns integers into decimal text, with a table for the small ones, and escapes text in one pass
 * over its characters.
 */
#include "app-core/util/StringEx.h"

#include <array>

namespace OrbCore {

namespace {

// The lambda fills the table during the first call; C++ lets one thread initialise a
// function-local static while others wait.
const std::array<std::string, 200>& IntStrings() {
    static const std::array<std::string, 200> texts = [] {
        std::array<std::string, 200> t;
        for (int i = 0; i < 200; ++i)
            t[static_cast<std::size_t>(i)] = std::to_string(i);
        return t;
    }();
    return texts;
}

} // namespace

std::string StringEx::IntToString(int i) {
    // The sign must be tested before the cast: -1 as size_t would index far past the table.
    if (i >= 0 && i < 200)
        return IntStrings()[static_cast<std::size_t>(i)];
    return std::to_string(i);
}

std::string StringEx::ToLiteral(std::string_view input) {
    std::string out;
    // This is the least the result can need; each escaped character adds one more, so the string
    // may still grow.
    out.reserve(input.size());
    for (char c : input) {
        // Zero means that no escape applies. The NUL character does not clash with this, since its
        // escape is the digit '0'.
        char escape = 0;
        switch (c) {
        case '\0':
            escape = '0';
            break;
        case '\a':
            escape = 'a';
            break;
        case '\b':
            escape = 'b';
            break;
        case '\t':
            escape = 't';
            break;
        case '\n':
            escape = 'n';
            break;
        case '\v':
            escape = 'v';
            break;
        case '\f':
            escape = 'f';
            break;
        case '\r':
            escape = 'r';
            break;
        case '"':
            escape = '"';
            break;
        case '\'':
            escape = '\'';
            break;
        case '\\':
            escape = '\\';
            break;
        default:
            break;
        }
        if (escape != 0) {
            out += '\\';
            out += escape;
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace OrbCore
