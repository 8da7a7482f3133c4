// platform/net/FetchTransport.h
//
// FetchTransport — the process's streaming fetch: starts one GET (HTTP) or RETR (FTP) and reports its response,
// its data and its end through FetchEvents on the transport's own completion thread. One completion thread,
// started on first use and kept for the process, drives every transfer over one libcurl multi handle. HTTP
// follows redirects (http and https only, up to 50) and turns a status of 400 or more into a failure; FTP takes
// the length from the server's size answer. Connection and server-reply waits and stalls are limited to 10 s
// each. Failure texts never hold the credentials, nor the URL's query or user-info.
//
// Example:
//   FetchRequest request;
//   request.url = url;
//   auto transfer = FetchTransport::Shared().Start(request, events);
//   if (!transfer) ...;   // no transfer could be made
//   transfer->Abort();    // any thread: ends it soon through OnFailure
//
// Threads: Start and Abort from any thread; events on the completion thread.
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace Platform {

enum class FetchProtocol { Http, Ftp };

struct FetchRequest {
    std::string url; // checked by the caller: its scheme matches the protocol
    FetchProtocol protocol = FetchProtocol::Http;
    std::string userName; // FTP only; empty: the URL's or the anonymous login
    std::string password;
};

struct FetchFailure {
    bool aborted = false; // ended by Abort
    std::string message;  // libcurl's text, its detail and the server's reply code; empty when aborted
    long replyCode = 0;   // the server's reply code, 0 when the server never answered
};

// Exactly one of these ends a transfer: OnResponse or OnData returning false (quietly), OnEnd, or OnFailure.
// All run on the completion thread, one transfer's calls never overlapping. An exception they raise is logged
// and ends nothing by itself.
class FetchEvents {
public:
    virtual ~FetchEvents() = default;
    // The response arrived; `length` in bytes, -1 when the server did not say. False: stop quietly.
    virtual bool OnResponse(std::int64_t length) = 0;
    // One chunk of the body, never empty. False: stop quietly.
    virtual bool OnData(std::span<const std::uint8_t> data) = 0;
    virtual void OnEnd() = 0;
    // The transfer failed, or it was aborted.
    virtual void OnFailure(const FetchFailure& failure) = 0;
};

class FetchTransfer {
public:
    virtual ~FetchTransfer() = default;
    // Ends the transfer soon through OnFailure (aborted), unless it has ended already. Any thread.
    virtual void Abort() = 0;
};

class FetchTransport {
public:
    // The process's transport; its completion thread starts with the first call. Raises std::runtime_error when
    // libcurl cannot start.
    static FetchTransport& Shared();

    // Starts the transfer and returns at once; null (and no event) when libcurl could not make one.
    std::shared_ptr<FetchTransfer> Start(const FetchRequest& request, std::shared_ptr<FetchEvents> events);

private:
    struct Loop;
    FetchTransport();
    Loop* m_loop; // never destroyed: the completion thread lives as long as the process
};

} // namespace Platform
