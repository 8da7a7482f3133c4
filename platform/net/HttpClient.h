// platform/net/HttpClient.h
//
// HttpClient — the platform's plain, blocking HTTP client: one GET on the calling thread, its status handed to
// the caller before the first body byte and the body streamed to the caller in chunks. For work that must not
// wait for frames (a worker thread's download, a reachability check); engine-side requests use WebRequest.
// HTTPS certificates and host names are always verified; only http and https URLs are fetched.
//
// Example:
//   HttpClientRequest request{.url = url};
//   auto result = HttpClient::Get(request,
//       [](long status) { return status == 200; },                  // false: stop, read no body
//       [&](std::span<const std::uint8_t> chunk) { return file.Write(chunk); });
//
// Threads: any thread; each call is independent and blocks until the exchange ends.
#pragma once
#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace Platform {

struct HttpClientRequest {
    std::string url;
    std::string userAgent;          // empty: none sent
    long timeoutMs = 0;             // the whole exchange; 0: no limit
    long connectTimeoutMs = 30'000; // 0: libcurl's default
    long stallSeconds = 60;         // ends a transfer that moves under 1 byte/s for this long; 0: never
    bool followRedirects = true;
};

enum class HttpClientOutcome {
    Completed,         // the response ended; statusCode is the final status, whatever it is
    StoppedAtResponse, // the response callback returned false; no body was read
    TransportError,    // no (complete) response: refused, unresolved, timed out, cut, TLS failure...
    BodyRejected,      // the body callback returned false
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
};

} // namespace Platform
