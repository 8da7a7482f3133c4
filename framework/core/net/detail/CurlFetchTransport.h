// framework/core/net/detail/CurlFetchTransport.h
//
// CurlFetchTransport — IWebFetchTransport over the transfer library's multi interface: one completion thread,
// started on first use and kept for the process, drives every transfer and calls their events. HTTP follows
// redirects (http and https only) and turns a status of 400 or more into a failure; FTP takes the length from the
// server's size answer. Connection and server-reply waits and stalls are limited to 10 s each.
#pragma once
#include <memory>

#include "framework/core/net/IWebFetchTransport.h"

namespace Vorex::Framework::detail {

class CurlFetchTransport : public IWebFetchTransport {
public:
    static CurlFetchTransport& Shared();

    std::shared_ptr<IWebFetchTransfer> Start(const WebFetchRequest& request,
                                             std::shared_ptr<IWebFetchEvents> events) override;

private:
    struct Loop;
    CurlFetchTransport();
    Loop* m_loop; // never destroyed: the completion thread lives as long as the process
};

} // namespace Vorex::Framework::detail
