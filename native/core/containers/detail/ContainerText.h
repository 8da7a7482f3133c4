// native/core/containers/detail/ContainerText.h
//
// The pieces of the containers' ToString texts:
// - ElementText: an element's text form: its own ToString() when it has one, else the layer's FormatArgText
//   (integers in decimal, booleans as "True" and "False", allocator kinds by name), floating-point values in
//   their shortest exact form, and for any other type its full type name.
// - AppendElementLines: one line per element, "[index=" i ",value=" text "]\n", as both arrays print them.
#pragma once
#include <charconv>
#include <concepts>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "native/core/memory/CompositeFormat.h"
#include "native/core/memory/TypeText.h"

namespace framework::Native::core::detail {

// What both arrays print for a handle that is not allocated, whatever their element type.
inline constexpr const char* kArrayNullText = "NativeArray<T>.Null";
inline constexpr const char* kLengthText = "Length=";
inline constexpr const char* kIndexText = "[index=";
inline constexpr const char* kValueText = ",value=";
inline constexpr const char* kElementEnd = "]\n";

inline constexpr const char* kNullText = "Null";
inline constexpr const char* kEmptyText = "Empty";
inline constexpr const char* kCapacityText = "Capacity=";
inline constexpr const char* kCountText = ",Count=";
inline constexpr const char* kKeyText = "[key=";

// "Capacity=" capacity ",Count=" count "\n".
inline std::string CountLine(int capacity, int count) {
    return kCapacityText + std::to_string(capacity) + kCountText + std::to_string(count) + "\n";
}

template <class T> std::string ElementText(const T& value) {
    if constexpr (requires {
                      { value.ToString() } -> std::convertible_to<std::string>;
                  }) {
        return value.ToString();
    } else if constexpr (std::is_floating_point_v<T>) {
        char text[64];
        const auto result = std::to_chars(text, text + sizeof text, value);
        return std::string(text, result.ptr);
    } else if constexpr (requires {
                             { FormatArgText(value) } -> std::convertible_to<std::string>;
                         }) {
        return FormatArgText(value);
    } else {
        return FullTypeName(typeid(T));
    }
}

// Appends the line of each element `at(i)` for i in [0, count).
template <class At> void AppendElementLines(std::string& text, int count, At at) {
    for (int i = 0; i < count; ++i) {
        text += kIndexText;
        text += std::to_string(i);
        text += kValueText;
        text += ElementText(at(i));
        text += kElementEnd;
    }
}

} // namespace framework::Native::core::detail
