/*
 * Builds and trims URLs by plain string searches, with no validation or percent-encoding. The
 * functions keep no state and return new strings.
 */
#include "framework/http/downloader/UrlText.h"

#include <algorithm>

namespace Vorex::Framework::Http::HttpDownloader {

// The numbers are not zero-padded: 5 March 2024, 07:09 UTC gives "Time=20243579". tm_year counts
// from 1900 and tm_mon from 0, hence the additions.
std::string UrlText::TimeQueryValue(std::time_t utcNow) {
    std::tm tm{};
    gmtime_r(&utcNow, &tm);
    return std::string(kTimeQueryName) + std::to_string(tm.tm_year + 1900) + std::to_string(tm.tm_mon + 1) +
           std::to_string(tm.tm_mday) + std::to_string(tm.tm_hour) + std::to_string(tm.tm_min);
}

// The query has to stand before the fragment, so the fragment is cut off and put back last:
// "h/a?x=1#f" becomes "h/a?x=1&Time=...#f".
std::string UrlText::AppendTimeQuery(const std::string& url, std::time_t utcNow) {
    auto fragment = url.find('#');
    std::string base = url.substr(0, fragment);
    std::string tail = fragment == std::string::npos ? "" : url.substr(fragment);
    return base + (base.find('?') == std::string::npos ? "?" : "&") + TimeQueryValue(utcNow) + tail;
}

std::string UrlText::Redact(const std::string& url) {
    auto schemeEnd = url.find("://");
    std::size_t start = schemeEnd == std::string::npos ? 0 : schemeEnd + 3;
    auto authorityEnd = url.find_first_of("/?#", start);
    std::string authority =
        url.substr(start, authorityEnd == std::string::npos ? std::string::npos : authorityEnd - start);
    // The last "@" counts, so a password containing one is dropped whole; "@" in the path is not
    // looked at.
    auto at = authority.rfind('@');
    if (at != std::string::npos)
        authority = authority.substr(at + 1);
    std::string rest = authorityEnd == std::string::npos ? "" : url.substr(authorityEnd);
    return url.substr(0, start) + authority + rest.substr(0, rest.find_first_of("?#"));
}

std::string UrlText::CombineUrl(std::initializer_list<std::string_view> uriParts) {
    std::string result;
    bool first = true;
    for (auto part : uriParts) {
        if (part.empty())
            continue;
        if (first) {
            result = std::string(part);
            first = false;
            continue;
        }
        while (!result.empty() && (result.back() == '/' || result.back() == '\\'))
            result.pop_back();
        auto skip = part.find_first_not_of("/\\");
        // A part made only of slashes adds a single "/". For example, "a/" and "\b\c" give
        // "a/b\c", which the final replace turns into "a/b/c".
        result += "/" + std::string(skip == std::string_view::npos ? std::string_view() : part.substr(skip));
    }
    std::replace(result.begin(), result.end(), '\\', '/');
    return result;
}

} // namespace Vorex::Framework::Http::HttpDownloader
