#include "platform/net/detail/TransferSetup.h"

#include <string>

#include "platform/net/WebUrl.h"
#include "platform/net/detail/CurlGlobal.h"

namespace Platform::detail {
namespace {

constexpr std::string_view kMask = "***";

std::string ReplaceAll(std::string text, std::string_view what, std::string_view with) {
    if (what.empty() || what == with)
        return text;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

} // namespace

CURL* NewEasyHandle() {
    EnsureCurlGlobalInit();
    return curl_easy_init();
}

void SetUpTransfer(CURL* easy, const TransferSettings& settings) {
    curl_easy_setopt(easy, CURLOPT_URL, std::string(settings.url).c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, settings.protocols);
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, settings.protocols);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 1L);
    curl_easy_setopt(easy, CURLOPT_TRANSFERTEXT, 0L);
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, settings.maxRedirects > 0 ? 1L : 0L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, settings.maxRedirects);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, settings.timeoutMs);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, settings.connectTimeoutMs);
    curl_easy_setopt(easy, CURLOPT_SERVER_RESPONSE_TIMEOUT, settings.serverResponseTimeoutSeconds);
    if (settings.stallSeconds > 0) {
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, settings.stallSeconds);
    }
    if (settings.proxy) {
        curl_easy_setopt(easy, CURLOPT_PROXY, settings.proxy->address.c_str());
        if (!settings.proxy->userName.empty()) {
            curl_easy_setopt(easy, CURLOPT_PROXYUSERNAME, settings.proxy->userName.c_str());
            curl_easy_setopt(easy, CURLOPT_PROXYPASSWORD, settings.proxy->password.c_str());
        }
    }
    if (settings.errorBuffer) {
        settings.errorBuffer[0] = '\0';
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, settings.errorBuffer);
    }
}

std::string ScrubTransferText(std::string text, const TransferSettings& settings,
                              std::initializer_list<std::string_view> secrets) {
    text = ReplaceAll(std::move(text), settings.url, RedactUrl(settings.url));
    if (settings.proxy)
        text = ReplaceAll(std::move(text), settings.proxy->address, RedactUrl(settings.proxy->address));
    for (std::string_view secret : secrets)
        text = ReplaceAll(std::move(text), secret, kMask);
    if (settings.proxy) {
        text = ReplaceAll(std::move(text), settings.proxy->password, kMask);
        text = ReplaceAll(std::move(text), settings.proxy->userName, kMask);
    }
    return text;
}

std::string FailureText(CURLcode code, const TransferSettings& settings, long replyCode,
                        std::initializer_list<std::string_view> secrets) {
    std::string message = curl_easy_strerror(code);
    if (settings.errorBuffer != nullptr && settings.errorBuffer[0] != '\0')
        message += std::string(": ") + settings.errorBuffer;
    if (replyCode != 0)
        message += " (reply " + std::to_string(replyCode) + ")";
    return ScrubTransferText(std::move(message), settings, secrets);
}

} // namespace Platform::detail
