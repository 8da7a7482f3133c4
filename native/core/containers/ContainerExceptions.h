// native/core/containers/ContainerExceptions.h
//
// The errors of the native containers beyond the memory layer's own:
// - NativeNullReferenceException<T> and NativeConvertException<T>, the debug checks' errors of the handle
//   protocol, naming the handle type T (namespace-qualified, with its element types). Both are
//   std::runtime_error; Message() is the text, as what() is.
// - NativeArgumentOutOfRangeException, an argument outside what a container accepts (a capacity below 1, a bad
//   index or length in debug builds): a std::invalid_argument whose what() is the stated text exactly, the
//   blamed argument kept apart in ParamName().
// Other failures use the standard types: std::runtime_error for general errors, std::logic_error for an
// operation the container is in no state for.
#pragma once
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <utility>

#include "native/core/memory/CompositeFormat.h"
#include "native/core/memory/TypeText.h"

namespace framework::Native::core {

namespace detail {

// The constructors' errors for empty input, the same for both arrays.
inline constexpr const char* kArrayEmpty = "NativeArray Constructor array is null or empty";
inline constexpr const char* kCollectionEmpty = "NativeArray Constructor collection is null or empty";

// The text of a handle error: `format` with {0} the full name of T.
template <class T> std::string HandleErrorText(const char* format) {
    return Format(format, FullTypeName(typeid(T)));
}

inline constexpr const char* kCapacityParam = "capacity";
inline constexpr const char* kMustBePositive = "must be > 0";

} // namespace detail

// Raised by a debug check when a handle that must be live is empty or stale.
template <class T> class NativeNullReferenceException : public std::runtime_error {
public:
    static constexpr const char* kMessage = "Native Object {0} is Null";
    explicit NativeNullReferenceException([[maybe_unused]] T t)
        : std::runtime_error(std::string()), _msg(detail::HandleErrorText<T>(kMessage)) {}
    const std::string& Message() const noexcept { return _msg; }
    const char* what() const noexcept override { return _msg.c_str(); }

private:
    std::string _msg;
};

// Raised by a debug check when a buffer is converted onto a handle that already holds one.
template <class T> class NativeConvertException : public std::runtime_error {
public:
    static constexpr const char* kMessage = "Native Covert {0} error,object has instanced";
    explicit NativeConvertException([[maybe_unused]] T t)
        : std::runtime_error(std::string()), _msg(detail::HandleErrorText<T>(kMessage)) {}
    const std::string& Message() const noexcept { return _msg; }
    const char* what() const noexcept override { return _msg.c_str(); }

private:
    std::string _msg;
};

class NativeArgumentOutOfRangeException : public std::invalid_argument {
public:
    // `message` is what() exactly; `paramName` may be empty.
    NativeArgumentOutOfRangeException(std::string paramName, const std::string& message)
        : std::invalid_argument(message), m_paramName(std::move(paramName)) {}
    const std::string& ParamName() const noexcept { return m_paramName; }

private:
    std::string m_paramName;
};

namespace detail {

// NativeArgumentOutOfRangeException("capacity", "must be > 0") when `capacity` < 1.
inline void RequirePositiveCapacity(int capacity) {
    if (capacity < 1)
        throw NativeArgumentOutOfRangeException(kCapacityParam, kMustBePositive);
}

// NativeArgumentOutOfRangeException("length", "Length must be > 0") when `length` < 1.
inline constexpr const char* kLengthParam = "length";
inline constexpr const char* kLengthMustBePositive = "Length must be > 0";
inline void RequirePositiveLength(int length) {
    if (length < 1)
        throw NativeArgumentOutOfRangeException(kLengthParam, kLengthMustBePositive);
}

} // namespace detail

} // namespace framework::Native::core
