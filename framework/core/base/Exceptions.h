// framework/core/base/Exceptions.h
//
// The argument and state errors that the framework's containers, buffers and checksum helpers raise. Each
// argument error carries the name of the argument it blames (ParamName()), so callers and tests can tell
// "array" from "arrayIndex". ArgumentOutOfRangeException is a std::out_of_range; the other argument errors
// are std::invalid_argument; state errors are std::logic_error; the byte-buffer errors are std::runtime_error.
#pragma once
#include <stdexcept>
#include <string>
#include <utility>

namespace Vorex::Core::Collections {

namespace detail {
inline std::string WithParamName(const std::string& message, const std::string& paramName) {
    return paramName.empty() ? message : message + " (Parameter '" + paramName + "')";
}
} // namespace detail

// A bad argument that no narrower error describes.
class ArgumentException : public std::invalid_argument {
public:
    explicit ArgumentException(const std::string& message, std::string paramName = {})
        : std::invalid_argument(detail::WithParamName(message, paramName)), m_paramName(std::move(paramName)) {}
    const std::string& ParamName() const noexcept { return m_paramName; }

private:
    std::string m_paramName;
};

// A missing (null) argument.
class ArgumentNullException : public ArgumentException {
public:
    static constexpr const char* DefaultMessage = "Value cannot be null.";
    explicit ArgumentNullException(std::string paramName) : ArgumentException(DefaultMessage, std::move(paramName)) {}
};

// An index, count or capacity outside what the container accepts.
class ArgumentOutOfRangeException : public std::out_of_range {
public:
    static constexpr const char* DefaultMessage = "Specified argument was out of the range of valid values.";
    explicit ArgumentOutOfRangeException(std::string paramName, const std::string& message = DefaultMessage)
        : std::out_of_range(detail::WithParamName(message, paramName)), m_paramName(std::move(paramName)) {}
    // The message exactly as given, the parameter name kept apart (the checksum helpers' fixed texts).
    static ArgumentOutOfRangeException WithExactMessage(std::string paramName, const std::string& message) {
        return ArgumentOutOfRangeException(std::move(paramName), message, ExactMessage{});
    }
    const std::string& ParamName() const noexcept { return m_paramName; }

private:
    struct ExactMessage {};
    ArgumentOutOfRangeException(std::string paramName, const std::string& message, ExactMessage)
        : std::out_of_range(message), m_paramName(std::move(paramName)) {}
    std::string m_paramName;
};

// The container is in no state for the call (an empty queue asked for an element, a changed cache enumerated).
class InvalidOperationException : public std::logic_error {
public:
    explicit InvalidOperationException(const std::string& message) : std::logic_error(message) {}
};

// The operation exists only to satisfy an interface and is not supported by this type.
class NotImplementedException : public std::logic_error {
public:
    static constexpr const char* DefaultMessage = "The method or operation is not implemented.";
    NotImplementedException() : std::logic_error(DefaultMessage) {}
};

} // namespace Vorex::Core::Collections

namespace Vorex::Core {

// A read asked for more bytes than are stored. Carries no message: the type says it all.
class BufferOutOfRangeException : public std::runtime_error {
public:
    BufferOutOfRangeException() : std::runtime_error("") {}
};

// For users of the byte-buffer interfaces that find no buffer to work on; the buffer itself never raises it.
class NoBufferException : public std::runtime_error {
public:
    NoBufferException() : std::runtime_error("") {}
};

} // namespace Vorex::Core
