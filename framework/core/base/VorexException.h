// framework/core/base/VorexException.h
//
// VorexException — the framework's own error: a message and nothing more. The framework raises it where a
// slot was never filled ("Init ... First.") and derives its other errors from it.
#pragma once
#include <stdexcept>
#include <string>

namespace Vorex {

class VorexException : public std::runtime_error {
public:
    VorexException() : std::runtime_error("") {}
    explicit VorexException(const std::string& message) : std::runtime_error(message) {}
};

} // namespace Vorex
