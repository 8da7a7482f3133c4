// framework/http/downloader/UrlText.h
//
// UrlText — the time query of the second round over the mirrors, URL joining, and the form of a URL that may be
// written to a log.
#pragma once
#include <ctime>
#include <initializer_list>
#include <string>
#include <string_view>

namespace Vorex::Framework::Http::HttpDownloader {

class UrlText {
public:
    static constexpr const char* kTimeQueryName = "Time=";

    // "Time=" + UTC year, month, day, hour and minute as plain numbers, all from the one reading `utcNow`.
    static std::string TimeQueryValue(std::time_t utcNow);
    // `url` + "?Time=...", or + "&Time=..." when the URL already holds a query.
    static std::string AppendTimeQuery(const std::string& url, std::time_t utcNow);
    // scheme://host[:port]/path: user information, query and fragment removed.
    static std::string Redact(const std::string& url);
    // Joins the non-empty parts with exactly one "/" between them; every "\" becomes "/".
    static std::string CombineUrl(std::initializer_list<std::string_view> uriParts);
};

} // namespace Vorex::Framework::Http::HttpDownloader
