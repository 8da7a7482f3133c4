// client/serialization/shared/Exceptions.h
//
// The argument and state errors that the serializer's helpers and streams raise. what() is the message exactly as
// the raising code states it; an argument error keeps the name of the argument it blames apart (ParamName()), so
// callers and tests tell "offset" from "count". I/O failures are the platform's IOException family
// (platform/io/IOException.h); these are the rest.
#pragma once
#include <stdexcept>
#include <string>
#include <utility>

namespace Kavo::Shared {

// A bad argument that no narrower error describes.
class ArgumentException : public std::invalid_argument {
public:
    static constexpr const char* DefaultMessage = "Value does not fall within the expected range.";
    explicit ArgumentException(const std::string& message, std::string paramName = {})
        : std::invalid_argument(message), m_paramName(std::move(paramName)) {}
    const std::string& ParamName() const noexcept { return m_paramName; }

private:
    std::string m_paramName;
};

// A missing (null) argument.
class ArgumentNullException : public ArgumentException {
public:
    static constexpr const char* DefaultMessage = "Value cannot be null.";
    explicit ArgumentNullException(std::string paramName, const std::string& message = DefaultMessage)
        : ArgumentException(message, std::move(paramName)) {}
};

// An index, count, position or length outside what the call accepts.
class ArgumentOutOfRangeException : public ArgumentException {
public:
    static constexpr const char* DefaultMessage = "Specified argument was out of the range of valid values.";
    explicit ArgumentOutOfRangeException(std::string paramName, const std::string& message = DefaultMessage)
        : ArgumentException(message, std::move(paramName)) {}
};

// The object is in no state for the call (a closed stream written, a stream that cannot read asked to).
class InvalidOperationException : public std::logic_error {
public:
    explicit InvalidOperationException(const std::string& message) : std::logic_error(message) {}
};

// A value used as a type it is not (a registered wrapper of another kind, a decoded value of an unrelated type).
class InvalidCastException : public std::logic_error {
public:
    explicit InvalidCastException(const std::string& message) : std::logic_error(message) {}
};

// A null value where the operation needs one (a null element of a reflected collection has no type to write).
class NullReferenceException : public std::logic_error {
public:
    static constexpr const char* DefaultMessage = "The value is null.";
    explicit NullReferenceException(const std::string& message = DefaultMessage) : std::logic_error(message) {}
};

// A form the operation does not handle (a multidimensional array for the code generator).
class NotSupportedException : public std::logic_error {
public:
    explicit NotSupportedException(const std::string& message) : std::logic_error(message) {}
};

// Something the running zlib cannot do.
class NotImplementedException : public std::logic_error {
public:
    explicit NotImplementedException(const std::string& message) : std::logic_error(message) {}
};

} // namespace Kavo::Shared
