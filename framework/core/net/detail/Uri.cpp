#include "framework/core/net/detail/Uri.h"

#include <cctype>

namespace Vorex::Framework::detail {

std::string DecodeUrlPath(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

bool ParseUri(std::string_view uri, ParsedUri& out) {
    out = {};
    std::size_t schemeEnd = uri.find("://");
    if (schemeEnd == std::string_view::npos || schemeEnd == 0)
        return false;
    for (char c : uri.substr(0, schemeEnd))
        out.scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string_view rest = uri.substr(schemeEnd + 3);
    std::size_t authorityEnd = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, authorityEnd);
    std::string_view path = authorityEnd == std::string_view::npos ? std::string_view{} : rest.substr(authorityEnd);
    if (std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
        std::string_view userInfo = authority.substr(0, at);
        authority = authority.substr(at + 1);
        std::size_t colon = userInfo.find(':');
        out.userName = DecodeUrlPath(userInfo.substr(0, colon));
        if (colon != std::string_view::npos)
            out.password = DecodeUrlPath(userInfo.substr(colon + 1));
        out.hasUserInfo = true;
    }
    if (authority.empty() || authority.front() == ':')
        return false;
    for (char c : authority)
        if (std::isspace(static_cast<unsigned char>(c)))
            return false;
    out.server = out.scheme + "://" + std::string(authority);
    while (!path.empty() && path.front() == '/')
        path.remove_prefix(1);
    while (!path.empty() && path.back() == '/')
        path.remove_suffix(1);
    out.path = DecodeUrlPath(path);
    return true;
}

} // namespace Vorex::Framework::detail
