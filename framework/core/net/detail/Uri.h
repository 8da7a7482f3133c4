// framework/core/net/detail/Uri.h
//
// The address parsing the FTP helper and the web fetch share: the parts of an "scheme://user:password@host/path"
// address and the decoding of its percent-escapes.
#pragma once
#include <string>
#include <string_view>

namespace Vorex::Framework::detail {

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

} // namespace Vorex::Framework::detail
