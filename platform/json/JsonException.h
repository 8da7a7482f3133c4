// platform/json/JsonException.h
//
// JsonException — the one error of the platform's JSON record reader and writer: malformed or too deeply
// nested text, a top-level value that is not an object, or a member whose JSON type does not fit its field.
#pragma once
#include <stdexcept>
#include <string>

namespace Platform {

class JsonException : public std::runtime_error {
public:
    explicit JsonException(const std::string& message) : std::runtime_error(message) {}
};

} // namespace Platform
