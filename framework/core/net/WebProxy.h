// framework/core/net/WebProxy.h
//
// WebProxy — a proxy that requests go through: its address ("host:port" or a URL) and optional credentials.
#pragma once
#include <string>

namespace Vorex::Framework {

struct WebProxy {
    std::string Address;
    std::string UserName;
    std::string Password;
};

} // namespace Vorex::Framework
