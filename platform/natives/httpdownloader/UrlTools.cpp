#include "platform/natives/httpdownloader/UrlTools.h"

#include <algorithm>
#include <cctype>

namespace VorexHttpDl {
namespace {

struct UrlParts {
    std::string scheme; // with "://", or empty
    std::string authority;
    std::string rest; // path, query and fragment
};

UrlParts Split(const std::string& url) {
    UrlParts parts;
    auto schemeEnd = url.find("://");
    std::size_t start = 0;
    if (schemeEnd != std::string::npos) {
        parts.scheme = url.substr(0, schemeEnd + 3);
        start = schemeEnd + 3;
    }
    auto authorityEnd = url.find_first_of("/?#", start);
    parts.authority = url.substr(start, authorityEnd == std::string::npos ? std::string::npos : authorityEnd - start);
    if (authorityEnd != std::string::npos)
        parts.rest = url.substr(authorityEnd);
    // user information ends at the last '@' of the authority
    auto at = parts.authority.rfind('@');
    if (at != std::string::npos)
        parts.authority = parts.authority.substr(at + 1);
    return parts;
}

} // namespace

std::string TimeQueryValue(std::time_t utcNow) {
    std::tm tm{};
    gmtime_r(&utcNow, &tm);
    return "Time=" + std::to_string(tm.tm_year + 1900) + std::to_string(tm.tm_mon + 1) + std::to_string(tm.tm_mday) +
           std::to_string(tm.tm_hour) + std::to_string(tm.tm_min);
}

std::string AppendTimeQuery(const std::string& url, std::time_t utcNow) {
    auto fragment = url.find('#');
    std::string base = url.substr(0, fragment);
    std::string tail = fragment == std::string::npos ? "" : url.substr(fragment);
    return base + (base.find('?') == std::string::npos ? "?" : "&") + TimeQueryValue(utcNow) + tail;
}

std::string RotatedUrl(const std::vector<std::string>& urls, std::size_t index, std::time_t utcNow) {
    if (urls.empty())
        return {};
    index %= urls.size() * 2;
    if (index < urls.size())
        return urls[index];
    return AppendTimeQuery(urls[index - urls.size()], utcNow);
}

std::string RedactUrl(const std::string& url) {
    auto parts = Split(url);
    auto cut = parts.rest.find_first_of("?#");
    return parts.scheme + parts.authority + parts.rest.substr(0, cut);
}

std::string OriginOf(const std::string& url) {
    auto parts = Split(url);
    std::string origin = parts.scheme + parts.authority;
    std::transform(origin.begin(), origin.end(), origin.begin(), [](unsigned char c) { return std::tolower(c); });
    return origin;
}

} // namespace VorexHttpDl
