// native/core/memory/CompositeFormat.h
//
// Composite formatting of the layer's messages: "{0}", "{1,5}", "{0:X}" holes numbered into an argument list,
// "{{" and "}}" for literal braces. The arguments arrive as text (FormatArgText), so a hole's format part has
// nothing to act on and is ignored, as it is for text arguments elsewhere.
// Unlike a plain hole replacer, a hole whose number has no argument, or a brace that opens no hole, is an
// error (FormatException), so a mismatched message is caught where it is made instead of being logged.
// Threads: stateless.
#pragma once
#include <concepts>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace framework::Native::core {

// A format text whose holes do not match its arguments, or that is malformed.
class FormatException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// `format` with each hole replaced by its argument, right-aligned (positive width) or left-aligned (negative)
// when the hole gives a width. Throws FormatException, and returns nothing, on a hole without an argument or a
// malformed hole or brace.
std::string CompositeFormat(std::string_view format, std::span<const std::string> args);

// The text forms of the arguments: integers in decimal, booleans as "True" and "False", texts as they are.
// Other types of the layer add an overload beside themselves (found by argument-dependent lookup).
inline std::string FormatArgText(std::string_view text) {
    return std::string(text);
}
inline std::string FormatArgText(const std::string& text) {
    return text;
}
inline std::string FormatArgText(const char* text) {
    return text ? std::string(text) : std::string();
}
inline std::string FormatArgText(bool value) {
    return value ? "True" : "False";
}
template <std::integral T>
requires(!std::same_as<T, bool> && !std::same_as<T, char>) std::string FormatArgText(T value) {
    return std::to_string(value);
}

// CompositeFormat over arguments of any type with a FormatArgText.
template <class... Args> std::string Format(std::string_view format, const Args&... args) {
    const std::string texts[] = {FormatArgText(args)..., std::string()};
    return CompositeFormat(format, std::span<const std::string>(texts, sizeof...(Args)));
}

} // namespace framework::Native::core
