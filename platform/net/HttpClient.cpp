#include "platform/net/HttpClient.h"

#include <curl/curl.h>

#include <memory>
#include <stdexcept>

#include "platform/net/detail/CurlGlobal.h"

namespace Platform {
namespace {

struct Exchange {
    CURL* easy = nullptr;
    const HttpClient::ResponseCallback* onResponse = nullptr;
    const HttpClient::BodyCallback* onBody = nullptr;
    bool responseSeen = false;
    bool stopped = false;
    bool rejected = false;

    // Worker of Get: the callback sees the final status once.
    bool Respond() {
        responseSeen = true;
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        return !*onResponse || (*onResponse)(status);
    }
};

std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* exchange = static_cast<Exchange*>(user);
    std::size_t bytes = size * count;
    if (!exchange->responseSeen && !exchange->Respond()) {
        exchange->stopped = true;
        return CURL_WRITEFUNC_ERROR;
    }
    if (*exchange->onBody &&
        !(*exchange->onBody)(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(data), bytes))) {
        exchange->rejected = true;
        return CURL_WRITEFUNC_ERROR;
    }
    return bytes;
}

struct EasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};

} // namespace

HttpClientResult HttpClient::Get(const HttpClientRequest& request, const ResponseCallback& onResponse,
                                 const BodyCallback& onBody) {
    detail::EnsureCurlGlobalInit();
    std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    if (!easy)
        throw std::runtime_error("curl_easy_init failed");
    Exchange exchange;
    exchange.easy = easy.get();
    exchange.onResponse = &onResponse;
    exchange.onBody = &onBody;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    CURL* e = easy.get();
    curl_easy_setopt(e, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, request.followRedirects ? 1L : 0L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 50L);
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, request.timeoutMs);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, request.connectTimeoutMs);
    if (request.stallSeconds > 0) {
        curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, request.stallSeconds);
    }
    if (!request.userAgent.empty())
        curl_easy_setopt(e, CURLOPT_USERAGENT, request.userAgent.c_str());
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &OnBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &exchange);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, errorBuffer);

    CURLcode code = curl_easy_perform(e);
    HttpClientResult result;
    curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &result.statusCode);
    if (exchange.stopped) {
        result.outcome = HttpClientOutcome::StoppedAtResponse;
    } else if (exchange.rejected) {
        result.outcome = HttpClientOutcome::BodyRejected;
    } else if (code != CURLE_OK) {
        result.outcome = HttpClientOutcome::TransportError;
        // The error buffer names hosts and ports at most, never paths or queries.
        result.error = errorBuffer[0] ? errorBuffer : curl_easy_strerror(code);
    } else {
        // An empty body: the status still goes to the caller, once.
        bool accepted = exchange.responseSeen || exchange.Respond();
        result.outcome = accepted ? HttpClientOutcome::Completed : HttpClientOutcome::StoppedAtResponse;
    }
    return result;
}

} // namespace Platform
