// framework/core/collections/detail/ValueText.h
//
// The two questions the caches ask of any key or value type: is this a missing (null) key, and what is its
// text form. A missing key is a null raw or smart pointer or an empty optional; nothing else is ever missing.
// The text form is, in this order: a ToString() member, "True"/"False" for bool, the text itself for string
// types, the shortest round-trip form for floating point, the pointee's (or optional's) text (empty when
// missing), else whatever operator<< writes. A type with none of these does not compile in ShowCache.
#pragma once
#include <charconv>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>

namespace Vorex::Core::Collections::detail {

template <class T> struct IsSmartPointer : std::false_type {};
template <class T> struct IsSmartPointer<std::shared_ptr<T>> : std::true_type {};
template <class T, class D> struct IsSmartPointer<std::unique_ptr<T, D>> : std::true_type {};

template <class T> struct IsOptional : std::false_type {};
template <class T> struct IsOptional<std::optional<T>> : std::true_type {};

template <class T> bool IsNullKey(const T& key) {
    if constexpr (std::is_pointer_v<T> || std::is_null_pointer_v<T> || IsSmartPointer<T>::value)
        return key == nullptr;
    else if constexpr (IsOptional<T>::value)
        return !key.has_value();
    else
        return false;
}

template <class T> std::string ToText(const T& value) {
    if constexpr (requires { value.ToString(); }) {
        return std::string(value.ToString());
    } else if constexpr (std::is_same_v<T, bool>) {
        return value ? "True" : "False";
    } else if constexpr (std::is_pointer_v<T> && std::is_convertible_v<T, std::string_view>) {
        return value ? std::string(value) : std::string();
    } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
        return std::string(std::string_view(value));
    } else if constexpr (std::is_floating_point_v<T>) {
        char buffer[64];
        auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
        return std::string(buffer, result.ptr);
    } else if constexpr (std::is_pointer_v<T> || IsSmartPointer<T>::value || IsOptional<T>::value) {
        return value ? ToText(*value) : std::string();
    } else {
        static_assert(
            requires(std::ostream & out) { out << value; }, "this type has no text form");
        std::ostringstream out;
        out << value;
        return out.str();
    }
}

} // namespace Vorex::Core::Collections::detail
