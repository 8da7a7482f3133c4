// tools/content-server/ContentServer.h
//
// ContentServer — an HTTP/1.1 server over a folder, for tests, benchmarks and the main job.
// GET and HEAD serve the files below the root (never anything outside it, symlinks included), with single and
// multi-range requests (206, `multipart/byteranges`) and 416 for ranges past the end. Files carry a strong ETag
// and Last-Modified; a range request whose If-Range names another version gets the whole file (200). Faults switched on
// at run time per path make the server misbehave on purpose: drop the connection, flip bytes, stall, answer a fixed
// status, ignore ranges, answer only the first of several ranges, send slowly, send no validators; a POST to a handler
// can have its answer cut (DropConnection) after the handler ran. Every request is logged.
//
// Example (a test):
//   ContentServer server({.root = dir});
//   ASSERT_TRUE(server.Start());                       // 127.0.0.1, port chosen by the OS
//   server.AddFault({.kind = ContentServerFault::DropConnection, .path = "/a.bin", .afterBytes = 4096, .times = 1});
//   ... fetch server.Url("/a.bin") twice ...
//   ASSERT_TRUE(server.WaitForRequests(2));            // both ended: their records are final
//   EXPECT_EQ(server.Requests()[1].range, "bytes=4096-");
//
// Threads: requests are served on the server's own pool threads. Every method may be called from any thread
// while the server runs; handlers registered with AddHandler/AddPostHandler run on the pool threads.
// Stop() (and the destructor) releases stalls, ends the transfers in progress and joins every thread.
#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Vorex::Tools {

enum class ContentServerFault {
    // Closes the connection after `afterBytes` body bytes of the response (headers already promised more).
    DropConnection,
    // Serves every byte of the file at file offset >= `afterBytes` inverted (XOR 0xFF); lengths stay right.
    CorruptBytes,
    // Stops sending after `afterBytes` body bytes for `stallFor`, or until ReleaseStalls() when it is zero.
    // At the body's length it holds the end of a response whose client already has every byte.
    Stall,
    // Answers `status` with an empty body instead of the file.
    Status,
    // Answers 200 with the whole file whatever the Range header asks.
    IgnoreRanges,
    // Answers a multi-range request with a plain 206 of its first range.
    FirstRangeOnly,
    // Sends the body at about `bytesPerSecond`.
    Throttle,
    // Sends neither ETag nor Last-Modified and, having no version to compare, serves ranges whatever If-Range
    // names, as a plain server does.
    NoValidators,
};

struct FaultRule {
    ContentServerFault kind = ContentServerFault::Status;
    // The request path it applies to ("/files/a.bin"), or every path starting with it when `prefix`.
    std::string path{};
    bool prefix = false;
    // DropConnection, Stall: body bytes sent first. CorruptBytes: first file offset served wrong.
    std::uint64_t afterBytes = 0;
    int status = 503;
    std::chrono::milliseconds stallFor{0};
    std::uint64_t bytesPerSecond = 0;
    // Number of matching GET/HEAD requests (and, for DropConnection, POSTs to a handler) it still applies to;
    // kAlways for every one.
    int times = kAlways;

    static constexpr int kAlways = -1;
};

// One request, logged when it arrives; the fields below `range` are filled once its response has ended
// (sent or cut).
struct RequestRecord {
    std::string method{};
    std::string path{};  // decoded, without the query
    std::string range{}; // the Range header as sent, empty when absent
    int status = 0;
    std::uint64_t bodyBytes = 0; // response body bytes actually written
    std::string requestBody{};   // what a POST or PUT carried
    bool complete = false;       // the response has ended
};

// What an extra handler sees and answers.
struct HandlerRequest {
    std::string method{};
    std::string path{};
    std::string body{};
    std::map<std::string, std::string> headers{}; // names in lower case
    std::map<std::string, std::string> params{};  // query parameters (first value of each)
};

struct HandlerReply {
    int status = 200;
    std::string body{};
    std::string contentType = "text/plain";
    // Extra response headers ("Date", "Age", ...), sent as given.
    std::map<std::string, std::string> headers{};
};

using RequestHandler = std::function<HandlerReply(const HandlerRequest&)>;

struct ContentServerOptions {
    std::string root{};
    std::string host = "127.0.0.1";
    int port = 0; // 0: the OS chooses, read it back with Port()
    // Serves the control endpoints under "/__control/" (faults over HTTP for the command line tool).
    bool enableControl = false;
    std::size_t threads = 16; // concurrent connections served
};

class ContentServer {
public:
    explicit ContentServer(ContentServerOptions options);
    ~ContentServer();
    ContentServer(const ContentServer&) = delete;
    ContentServer& operator=(const ContentServer&) = delete;

    // Binds and starts serving. Returns false (nothing running) when the root is not a folder or the address
    // cannot be bound. Once only.
    bool Start();
    // Ends the transfers in progress (stalls and throttles too) and joins every server thread. Idempotent.
    void Stop();

    // The bound port; 0 before Start.
    int Port() const;
    // "http://host:port" and that followed by `path` ("/a.bin").
    std::string BaseUrl() const;
    std::string Url(const std::string& path) const;

    // Adds a fault; returns its id. Rules of different kinds combine on one request (e.g. Throttle and
    // DropConnection); of two matching rules of one kind, the earlier added applies.
    int AddFault(FaultRule rule);
    void RemoveFault(int id);
    void ClearFaults();
    // Lets every current Stall go on at once.
    void ReleaseStalls();
    // Responses now stalled.
    std::size_t ActiveStalls() const;

    // Answers `method` requests to exactly `path` with `handler`, before any file of that path. The request
    // and its body are logged as any other.
    void AddHandler(const std::string& method, const std::string& path, RequestHandler handler);
    void AddPostHandler(const std::string& path, RequestHandler handler) { AddHandler("POST", path, handler); }
    void RemoveHandler(const std::string& method, const std::string& path);

    // The log in the order requests arrived, those still in flight included (not `complete`).
    std::vector<RequestRecord> Requests() const;
    // Waits until at least `count` requests have arrived and the first `count` of them have ended, so that
    // their records are final; false at the deadline. A client sees its response end a moment before the
    // server has ended it, so tests wait here before reading a status or a byte count.
    bool WaitForRequests(std::size_t count, std::chrono::milliseconds deadline = std::chrono::seconds(10)) const;
    // Body bytes sent for `path` over the requests that have ended.
    std::uint64_t BytesServed(const std::string& path) const;
    // Forgets every request that has arrived, those in flight included: their ends are not counted.
    void ClearLog();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace Vorex::Tools
