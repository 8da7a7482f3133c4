// framework/core/net/WebException.h
//
// WebException — a request that failed on the wire or at the server: no connection, a timeout, a refused login,
// an error reply (an FTP 5xx, an HTTP status of 400 or more). StatusCode() is the server's reply code, 0 when
// the server never answered. Messages never hold credentials.
#pragma once
#include <stdexcept>
#include <string>

namespace Vorex::Framework {

class WebException : public std::runtime_error {
public:
    explicit WebException(const std::string& message, long statusCode = 0)
        : std::runtime_error(message), m_statusCode(statusCode) {}
    long StatusCode() const noexcept { return m_statusCode; }

private:
    long m_statusCode;
};

} // namespace Vorex::Framework
