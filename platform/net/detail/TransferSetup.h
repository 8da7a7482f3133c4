// platform/net/detail/TransferSetup.h
//
// The one set-up of every libcurl transfer of the engine side (web requests, the HTTP and FTP clients, the
// streaming fetch): TLS peer and host verification (always on, whatever else is asked), the protocols a transfer
// and its redirects may use, timeouts, the proxy and no signals. And the one scrubbing of the texts a failed
// transfer gives: URLs and the proxy address appear without query or user-info (RedactUrl), credentials as "***".
// Not for use outside platform/net.
#pragma once
#include <curl/curl.h>

#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/net/NetProxy.h"

namespace Platform::detail {

struct TransferSettings {
    std::string_view url;
    const char* protocols = "http,https";  // those of the transfer and of every redirect
    long maxRedirects = 0;                 // 0: redirects are not followed
    long timeoutMs = 0;                    // the whole transfer; 0: no limit
    long connectTimeoutMs = 0;             // 0: libcurl's default
    long serverResponseTimeoutSeconds = 0; // waiting for an FTP server's reply; 0: libcurl's default
    long stallSeconds = 0;                 // under 1 byte/s for this long ends the transfer; 0: never
    const NetProxy* proxy = nullptr;       // null: libcurl's default (the proxy variables of the environment)
    char* errorBuffer = nullptr;           // CURL_ERROR_SIZE bytes that live as long as the handle uses them
};

// libcurl's process-wide set-up (once) and a new easy handle; null when libcurl cannot make one. Any thread.
CURL* NewEasyHandle();

// Applies `settings` to `easy`, a fresh or reset handle. Any thread; the handle is the caller's.
void SetUpTransfer(CURL* easy, const TransferSettings& settings);

// `text` made fit for a log or an error object: each occurrence of the settings' URL and of the proxy address
// replaced by its redacted form, then each of `secrets` and of the proxy's credentials replaced by "***", in
// that order (empty secrets are skipped).
std::string ScrubTransferText(std::string text, const TransferSettings& settings,
                              std::initializer_list<std::string_view> secrets = {});

// The failure text of an FTP or fetch transfer: libcurl's text for `code`, the error buffer's detail and the
// server's reply code ("<text>: <detail> (reply <n>)"), scrubbed as above.
std::string FailureText(CURLcode code, const TransferSettings& settings, long replyCode,
                        std::initializer_list<std::string_view> secrets);

} // namespace Platform::detail
