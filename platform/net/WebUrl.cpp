#include "platform/net/WebUrl.h"

namespace Platform {

std::string RedactUrl(std::string_view url) {
    url = url.substr(0, url.find_first_of("?#"));
    std::size_t authorityStart = 0;
    if (auto scheme = url.find("://"); scheme != std::string_view::npos)
        authorityStart = scheme + 3;
    std::size_t authorityEnd = url.find('/', authorityStart);
    if (authorityEnd == std::string_view::npos)
        authorityEnd = url.size();
    std::string_view authority = url.substr(authorityStart, authorityEnd - authorityStart);
    std::string result(url.substr(0, authorityStart));
    if (auto at = authority.rfind('@'); at != std::string_view::npos)
        authority = authority.substr(at + 1);
    result.append(authority);
    result.append(url.substr(authorityEnd));
    return result;
}

} // namespace Platform
