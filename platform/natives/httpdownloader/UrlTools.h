// platform/natives/httpdownloader/UrlTools.h
//
// Mirror rotation, the time query of the second round, and the forms of a URL that may be written to a log.
#pragma once
#include <ctime>
#include <string>
#include <vector>

namespace VorexHttpDl {

// Rotation positions run 0 .. 2 * urls.size() - 1: first every URL as it is, then every URL with the time
// query. `utcNow` is one clock reading, so the five fields of the query agree.
std::string RotatedUrl(const std::vector<std::string>& urls, std::size_t index, std::time_t utcNow);
// "Time=" followed by UTC year, month, day, hour and minute, each without leading zeros.
std::string TimeQueryValue(std::time_t utcNow);
// `url` with "?Time=..." appended, or "&Time=..." when it already holds a query.
std::string AppendTimeQuery(const std::string& url, std::time_t utcNow);
// scheme://host[:port]/path: user information, query and fragment removed.
std::string RedactUrl(const std::string& url);
// scheme://host[:port] in lower case, the key of what is known about a server.
std::string OriginOf(const std::string& url);

} // namespace VorexHttpDl
