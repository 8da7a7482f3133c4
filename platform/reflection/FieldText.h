// platform/reflection/FieldText.h
//
// FieldText — the standard conversion of a text to a field's value and back, for the member kinds records hold:
// integers, floating point, bool and text.
//   Integers   optional spaces around an optional sign and decimal digits; anything else, or a value out of the
//              type's range, raises FormatException.
//   Floating   a decimal or exponent number (std::from_chars' general form, optional leading "+"), spaces around.
//   bool       "true" or "false" in any letter case, spaces around.
//   Text       the text as it is.
// An empty text converts to a text only: a number or bool cell left empty raises FormatException.
// Text back: integers in decimal, floating point in the shortest form that reads back the same, bool as
// "true"/"false". Both directions ignore the locale.
// Threads: any thread.
#pragma once
#include <algorithm>
#include <cctype>
#include <charconv>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>

#include "platform/reflection/Type.h"

namespace Platform::Reflection::FieldText {

template <class V> inline constexpr bool kConvertible = std::is_arithmetic_v<V> || std::is_same_v<V, std::string>;

namespace detail {
inline std::string_view Trim(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}
[[noreturn]] inline void Refuse(std::string_view text, const char* kind) {
    throw FormatException("'" + std::string(text) + "' is not " + kind);
}
} // namespace detail

template <class V> V Parse(std::string_view text) {
    static_assert(kConvertible<V>, "FieldText converts integers, floating point, bool and text");
    if constexpr (std::is_same_v<V, std::string>) {
        return std::string(text);
    } else if constexpr (std::is_same_v<V, bool>) {
        std::string word(detail::Trim(text));
        std::transform(word.begin(), word.end(), word.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (word == "true")
            return true;
        if (word == "false")
            return false;
        detail::Refuse(text, "a bool");
    } else {
        std::string_view number = detail::Trim(text);
        if (number.size() > 1 && number.front() == '+' && number[1] != '-')
            number.remove_prefix(1);
        V value{};
        const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
        if (number.empty() || error != std::errc() || end != number.data() + number.size())
            detail::Refuse(text, std::is_integral_v<V> ? "an integer in range" : "a number");
        return value;
    }
}

template <class V> std::string ToText(const V& value) {
    static_assert(kConvertible<V>, "FieldText converts integers, floating point, bool and text");
    if constexpr (std::is_same_v<V, std::string>) {
        return value;
    } else if constexpr (std::is_same_v<V, bool>) {
        return value ? "true" : "false";
    } else {
        char buffer[64];
        const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
        return std::string(buffer, error == std::errc() ? end : buffer);
    }
}

} // namespace Platform::Reflection::FieldText
