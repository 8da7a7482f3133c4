// platform/net/WebUrl.h
//
// URL text that is safe to write into a log: query strings and user-info carry tokens and passwords, so
// every log line that names a request URL writes RedactUrl(url) instead.
// Threads: callable from any thread.
#pragma once
#include <string>
#include <string_view>

namespace Platform {

// `url` without its user-info ("user:pass@"), its query ("?...") and its fragment ("#..."):
// "https://user:pw@host:8080/a/b?token=x#top" gives "https://host:8080/a/b".
std::string RedactUrl(std::string_view url);

} // namespace Platform
