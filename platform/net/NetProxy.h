// platform/net/NetProxy.h
//
// NetProxy — a proxy that a transfer goes through: its address ("host:port" or a URL) and optional credentials.
// Error texts never name its credentials (the address is shown as RedactUrl gives it).
#pragma once
#include <string>

namespace Platform {

struct NetProxy {
    std::string address;
    std::string userName; // empty: no proxy login
    std::string password;
};

} // namespace Platform
