// framework/core/net/detail/PlatformFetchTransport.h
//
// PlatformFetchTransport — IWebFetchTransport over the platform's streaming fetch (Platform::FetchTransport,
// one completion thread for the process): checks the address and its scheme against the net type, and turns
// the platform's failures into WebException.
#pragma once
#include <memory>

#include "framework/core/net/IWebFetchTransport.h"

namespace Vorex::Framework::detail {

class PlatformFetchTransport : public IWebFetchTransport {
public:
    static PlatformFetchTransport& Shared();

    std::shared_ptr<IWebFetchTransfer> Start(const WebFetchRequest& request,
                                             std::shared_ptr<IWebFetchEvents> events) override;

private:
    PlatformFetchTransport() = default;
};

} // namespace Vorex::Framework::detail
