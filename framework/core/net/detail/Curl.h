// framework/core/net/detail/Curl.h
//
// Shared pieces of the transfers that run over the transfer library: one-time global set-up, the settings every
// request carries (timeouts, no signals), URL building and error texts scrubbed of credentials.
#pragma once
#include <curl/curl.h>

#include <string>
#include <string_view>

namespace Vorex::Framework::detail {

// Connection, server-reply and stall limit of every request: 10 s each.
inline constexpr long kRequestTimeoutMs = 10000;
inline constexpr long kReadWriteTimeoutMs = 10000;

// Runs the library's global set-up once per process (thread-safe).
void EnsureCurl();

// Timeouts, no signals, binary transfers, no progress meter.
void ApplyCommonOptions(CURL* handle);

// Percent-encodes everything of `path` but unreserved characters and "/".
std::string EncodeUrlPath(std::string_view path);
std::string DecodeUrlPath(std::string_view text);

// The parts of "scheme://[user[:password]@]host[:port][/path]": `server` keeps scheme and host (never the
// user part), `path` is the decoded path without the leading "/". False when there is no "://" or no host.
struct ParsedUri {
    std::string scheme; // lower case
    std::string server; // "ftp://host:port"
    std::string path;
    std::string userName;
    std::string password;
    bool hasUserInfo = false;
};
bool ParseUri(std::string_view uri, ParsedUri& out);

// The failure text of a transfer: the library's text, its detail and the server's reply code, with every
// occurrence of the given secrets replaced by "***".
std::string FailureMessage(CURLcode code, const char* errorBuffer, long replyCode, std::string_view userName,
                           std::string_view password);
std::string Redact(std::string text, std::string_view secret);

} // namespace Vorex::Framework::detail
