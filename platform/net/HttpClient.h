// platform/net/HttpClient.h
//
// HttpClient — the platform's plain, blocking HTTP client: one GET or POST on the calling thread, its status
// handed to the caller before the first body byte and the body streamed to the caller in chunks. For work that
// must not wait for frames (a worker thread's download, a reachability check, an upload thread's post);
// engine-side requests use WebRequest. HTTPS certificates and host names are always verified; only http and
// https URLs are fetched. A POST goes over HTTP/1.1 with its body sent at once (no "Expect: 100-continue").
//
// Example:
//   HttpClientRequest request{.url = url};
//   auto result = HttpClient::Get(request,
//       [](long status) { return status == 200; },                  // false: stop, read no body
//       [&](std::span<const std::uint8_t> chunk) { return file.Write(chunk); });
//
// Threads: any thread; each call is independent and blocks until the exchange ends or its abort signal is
// raised (from any thread).
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace Platform {

// HttpAbortSignal — ends the calls that watch it at once, from any thread, and every later one before it
// connects: once raised it stays raised.
class HttpAbortSignal {
public:
    HttpAbortSignal();
    ~HttpAbortSignal();
    HttpAbortSignal(const HttpAbortSignal&) = delete;
    HttpAbortSignal& operator=(const HttpAbortSignal&) = delete;

    void Abort();
    bool Aborted() const { return m_aborted.load(); }
    // A descriptor that turns readable once raised (-1 when the system gave none): the calls wait on it beside
    // their sockets.
    int Descriptor() const { return m_eventFd; }

private:
    std::atomic<bool> m_aborted{false};
    int m_eventFd = -1;
};

struct HttpClientRequest {
    std::string url;
    std::string userAgent;          // empty: none sent
    long timeoutMs = 0;             // the whole exchange; 0: no limit
    long connectTimeoutMs = 30'000; // 0: libcurl's default
    long stallSeconds = 60;         // ends a transfer that moves under 1 byte/s for this long; 0: never
    bool followRedirects = true;
    // Sent as given ("name: value"; an empty value sends the header empty). Line breaks are refused.
    std::vector<std::pair<std::string, std::string>> headers;
    // A new connection, closed after the exchange ("Connection: close"), never reused.
    bool freshConnection = false;
    const HttpAbortSignal* abort = nullptr; // null: runs until it ends by itself
};

enum class HttpClientOutcome {
    Completed,         // the response ended; statusCode is the final status, whatever it is
    StoppedAtResponse, // the response callback returned false; no body was read
    TransportError,    // no (complete) response: refused, unresolved, timed out, cut, TLS failure...
    BodyRejected,      // the body callback returned false
    Aborted,           // the request's abort signal was raised before or during the exchange
};

struct HttpClientResult {
    HttpClientOutcome outcome = HttpClientOutcome::TransportError;
    long statusCode = 0; // 0 when no response arrived
    std::string error;   // TransportError: what failed (never the URL's query or user-info)
};

class HttpClient {
public:
    // Called once, with the final status, before the first body byte (or at the end of an empty body).
    using ResponseCallback = std::function<bool(long statusCode)>;
    using BodyCallback = std::function<bool(std::span<const std::uint8_t> chunk)>;

    // GET `request.url`. Either callback may be empty (accept everything).
    static HttpClientResult Get(const HttpClientRequest& request, const ResponseCallback& onResponse,
                                const BodyCallback& onBody);
    // POST `body` (exactly these bytes) to `request.url`, with the content type of `request.headers` or else
    // "application/octet-stream". Callbacks as for Get.
    static HttpClientResult Post(const HttpClientRequest& request, std::span<const std::uint8_t> body,
                                 const ResponseCallback& onResponse, const BodyCallback& onBody);
};

} // namespace Platform
