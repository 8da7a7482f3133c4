#include "framework/core/net/detail/Curl.h"

#include <cctype>
#include <mutex>

namespace Vorex::Framework::detail {

void EnsureCurl() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

void ApplyCommonOptions(CURL* handle) {
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 1L);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, kRequestTimeoutMs);
    curl_easy_setopt(handle, CURLOPT_SERVER_RESPONSE_TIMEOUT, kRequestTimeoutMs / 1000);
    // A transfer that moves nothing for the read/write timeout is abandoned.
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, kReadWriteTimeoutMs / 1000);
    curl_easy_setopt(handle, CURLOPT_TRANSFERTEXT, 0L);
}

std::string EncodeUrlPath(std::string_view path) {
    static const char* kHex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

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

std::string Redact(std::string text, std::string_view secret) {
    if (secret.empty())
        return text;
    for (std::size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at + 3))
        text.replace(at, secret.size(), "***");
    return text;
}

std::string FailureMessage(CURLcode code, const char* errorBuffer, long replyCode, std::string_view userName,
                           std::string_view password) {
    std::string message = curl_easy_strerror(code);
    if (errorBuffer != nullptr && errorBuffer[0] != '\0')
        message += std::string(": ") + errorBuffer;
    if (replyCode != 0)
        message += " (reply " + std::to_string(replyCode) + ")";
    return Redact(Redact(std::move(message), password), userName);
}

} // namespace Vorex::Framework::detail
