// framework/core/net/IWebFetchTransport.h
//
// IWebFetchTransport — the seam under WebManager: starts one streaming GET (HTTP) or RETR (FTP) and reports its
// response, its data and its end through IWebFetchEvents on the transport's own completion thread. WebManager
// uses the process-wide transport over the platform's streaming fetch (detail/PlatformFetchTransport); another
// transport can be put in its place without touching WebManager.
#pragma once
#include <cstdint>
#include <exception>
#include <memory>
#include <span>
#include <string>

namespace Vorex::Framework {

enum class NetType { FTP = 1, HTTP = 2 };

struct WebFetchRequest {
    std::string uri;
    NetType netType = NetType::HTTP;
    std::string userName; // FTP only; empty: anonymous login
    std::string password;
};

// Exactly one of these ends a transfer: OnResponse or OnData returning false (quietly), OnEnd, or OnFailure.
// All run on the transport's completion thread, one transfer's calls never overlapping.
class IWebFetchEvents {
public:
    virtual ~IWebFetchEvents() = default;
    // The response arrived; `length` in bytes, -1 when the server did not say. False: stop quietly.
    virtual bool OnResponse(std::int64_t length) = 0;
    // One piece of the body, never empty. False: stop quietly.
    virtual bool OnData(std::span<const std::uint8_t> data) = 0;
    virtual void OnEnd() = 0;
    // The transfer failed, or it was aborted.
    virtual void OnFailure(const std::exception& error) = 0;
};

class IWebFetchTransfer {
public:
    virtual ~IWebFetchTransfer() = default;
    // Ends the transfer soon through OnFailure, unless it has ended already. Any thread.
    virtual void Abort() = 0;
};

class IWebFetchTransport {
public:
    virtual ~IWebFetchTransport() = default;
    // Starts the transfer and returns at once. A request that cannot be made (a malformed URI, a scheme that does
    // not match the net type) raises std::invalid_argument, no event follows.
    virtual std::shared_ptr<IWebFetchTransfer> Start(const WebFetchRequest& request,
                                                     std::shared_ptr<IWebFetchEvents> events) = 0;
};

} // namespace Vorex::Framework
