// framework/core/crypto/CryptographicException.h
//
// Raised by EncryptUtil's key-and-vector family when the cipher step fails (wrong key or vector,
// damaged data, bad padding). The report system catches it around every record it reads.
#pragma once
#include <stdexcept>
#include <string>

namespace Vorex::Core {

class CryptographicException : public std::runtime_error {
public:
    explicit CryptographicException(const std::string& message) : std::runtime_error(message) {}
};

} // namespace Vorex::Core
