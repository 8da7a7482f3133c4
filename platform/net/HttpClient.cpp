#include "platform/net/HttpClient.h"

#include <curl/curl.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <stdexcept>
#include <string_view>

#include "platform/net/detail/TransferSetup.h"

namespace Platform {
namespace {

constexpr const char* kDefaultPostContentType = "application/octet-stream";
constexpr int kPollTimeoutMs = 1000;
constexpr long kMaxRedirects = 50;

struct Exchange {
    CURL* easy = nullptr;
    const HttpClient::ResponseCallback* onResponse = nullptr;
    const HttpClient::BodyCallback* onBody = nullptr;
    bool responseSeen = false;
    bool stopped = false;
    bool rejected = false;

    // Worker of the call: the callback sees the final status once.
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
struct MultiDeleter {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
struct HeaderListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using HeaderList = std::unique_ptr<curl_slist, HeaderListDeleter>;

bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

void Append(HeaderList& list, const std::string& line) {
    curl_slist* next = curl_slist_append(list.get(), line.c_str());
    if (!next)
        throw std::bad_alloc();
    list.release();
    list.reset(next);
}

// The caller's headers, then the client's own; a header the caller names is not sent twice.
HeaderList BuildHeaders(const HttpClientRequest& request, bool post) {
    HeaderList list;
    bool hasContentType = false;
    bool hasConnection = false;
    for (const auto& [name, value] : request.headers) {
        if ((name + value).find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos)
            throw std::invalid_argument("an HTTP header must not contain line breaks");
        hasContentType = hasContentType || EqualsNoCase(name, "Content-Type");
        hasConnection = hasConnection || EqualsNoCase(name, "Connection");
        // "Name;" is curl's way of sending a header with an empty value.
        Append(list, value.empty() ? name + ";" : name + ": " + value);
    }
    if (post && !hasContentType)
        Append(list, std::string("Content-Type: ") + kDefaultPostContentType);
    if (request.freshConnection && !hasConnection)
        Append(list, "Connection: close");
    // The whole body goes at once; waiting for "100 Continue" only costs a round trip.
    if (post)
        Append(list, "Expect:");
    return list;
}

// Runs the exchange on a multi handle of its own, so that a raised abort signal (its descriptor among the
// waited ones) ends it at once. `aborted` tells whether the signal ended it.
CURLcode Run(CURL* easy, const HttpAbortSignal* abort, bool& aborted) {
    aborted = false;
    std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());
    if (!multi || curl_multi_add_handle(multi.get(), easy) != CURLM_OK)
        return CURLE_FAILED_INIT;
    curl_waitfd extra{};
    unsigned extraCount = 0;
    if (abort && abort->Descriptor() >= 0) {
        extra.fd = abort->Descriptor();
        extra.events = CURL_WAIT_POLLIN;
        extraCount = 1;
    }
    CURLcode code = CURLE_FAILED_INIT;
    for (bool finished = false; !finished;) {
        int running = 0;
        if (curl_multi_perform(multi.get(), &running) != CURLM_OK)
            break;
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(multi.get(), &queued)) {
            if (message->msg == CURLMSG_DONE && message->easy_handle == easy) {
                code = message->data.result;
                finished = true;
            }
        }
        if (finished)
            break;
        if (abort && abort->Aborted()) {
            aborted = true;
            break;
        }
        curl_multi_poll(multi.get(), extraCount ? &extra : nullptr, extraCount, kPollTimeoutMs, nullptr);
    }
    curl_multi_remove_handle(multi.get(), easy);
    return code;
}

HttpClientResult Perform(const HttpClientRequest& request, const std::span<const std::uint8_t>* body,
                         const HttpClient::ResponseCallback& onResponse, const HttpClient::BodyCallback& onBody) {
    HttpClientResult result;
    if (request.abort && request.abort->Aborted()) {
        result.outcome = HttpClientOutcome::Aborted;
        return result;
    }
    std::unique_ptr<CURL, EasyDeleter> easy(detail::NewEasyHandle());
    if (!easy)
        throw std::runtime_error("curl_easy_init failed");
    Exchange exchange;
    exchange.easy = easy.get();
    exchange.onResponse = &onResponse;
    exchange.onBody = &onBody;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    detail::TransferSettings settings;
    settings.url = request.url;
    settings.maxRedirects = request.followRedirects ? kMaxRedirects : 0;
    settings.timeoutMs = request.timeoutMs;
    settings.connectTimeoutMs = request.connectTimeoutMs;
    settings.stallSeconds = request.stallSeconds;
    settings.errorBuffer = errorBuffer;
    CURL* e = easy.get();
    detail::SetUpTransfer(e, settings);
    HeaderList headers = BuildHeaders(request, body != nullptr);
    if (body) {
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        curl_easy_setopt(e, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
        // POSTFIELDS with an explicit size sends exactly these bytes (none for an empty body).
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size()));
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, body->empty() ? "" : reinterpret_cast<const char*>(body->data()));
    } else {
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    }
    if (headers)
        curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers.get());
    if (request.freshConnection) {
        curl_easy_setopt(e, CURLOPT_FRESH_CONNECT, 1L);
        curl_easy_setopt(e, CURLOPT_FORBID_REUSE, 1L);
    }
    if (!request.userAgent.empty())
        curl_easy_setopt(e, CURLOPT_USERAGENT, request.userAgent.c_str());
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &OnBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &exchange);

    bool aborted = false;
    CURLcode code = Run(e, request.abort, aborted);
    curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &result.statusCode);
    if (aborted) {
        result.outcome = HttpClientOutcome::Aborted;
    } else if (exchange.stopped) {
        result.outcome = HttpClientOutcome::StoppedAtResponse;
    } else if (exchange.rejected) {
        result.outcome = HttpClientOutcome::BodyRejected;
    } else if (code != CURLE_OK) {
        result.outcome = HttpClientOutcome::TransportError;
        result.error = detail::ScrubTransferText(errorBuffer[0] ? errorBuffer : curl_easy_strerror(code), settings);
    } else {
        // An empty body: the status still goes to the caller, once.
        bool accepted = exchange.responseSeen || exchange.Respond();
        result.outcome = accepted ? HttpClientOutcome::Completed : HttpClientOutcome::StoppedAtResponse;
    }
    return result;
}

} // namespace

HttpAbortSignal::HttpAbortSignal() : m_eventFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

HttpAbortSignal::~HttpAbortSignal() {
    if (m_eventFd >= 0)
        close(m_eventFd);
}

void HttpAbortSignal::Abort() {
    m_aborted.store(true);
    if (m_eventFd >= 0) {
        // Readable from now on: every call waiting on it wakes, now and later.
        std::uint64_t one = 1;
        [[maybe_unused]] ssize_t written = write(m_eventFd, &one, sizeof one);
    }
}

HttpClientResult HttpClient::Get(const HttpClientRequest& request, const ResponseCallback& onResponse,
                                 const BodyCallback& onBody) {
    return Perform(request, nullptr, onResponse, onBody);
}

HttpClientResult HttpClient::Post(const HttpClientRequest& request, std::span<const std::uint8_t> body,
                                  const ResponseCallback& onResponse, const BodyCallback& onBody) {
    return Perform(request, &body, onResponse, onBody);
}

} // namespace Platform
