/*
 * Tests names with plain ASCII ranges, so the locale has no influence.
 */
#include "framework/core/utility/VorexUtil.h"

namespace Vorex {

namespace {
bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}
} // namespace

bool VorexUtil::IsStandardName(std::string_view name) {
    // The empty test must come first, as front() on an empty view is undefined.
    if (name.empty() || !IsAsciiLetter(name.front()))
        return false;
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return IsAsciiLetter(c) || IsAsciiDigit(c) || c == '_'; });
}

} // namespace Vorex
