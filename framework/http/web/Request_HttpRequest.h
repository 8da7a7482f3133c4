// framework/http/web/Request_HttpRequest.h
//
// Request_HttpRequest — a request whose handler receives the finished engine request itself and owns it from
// then on, so Dispose leaves it alone.
// Threads: main thread only.
#pragma once
#include "framework/core/service/http/IDefaultHttpWebRequestService.h"
#include "framework/http/web/IHttpRequest.h"

namespace Vorex::Framework::Http {

class Request_HttpRequest : public IHttpRequest {
public:
    Request_HttpRequest(std::shared_ptr<Platform::WebRequest> request,
                        Vorex::Core::Service::Http::WebRequestObjectCallback handler)
        : IHttpRequest(std::move(request)), _handler(std::move(handler)) {}

    // On failure logs the information line first; then, success or not, hands the request to the handler.
    void DoResponseHandler() override;
    void Dispose() override {}

private:
    Vorex::Core::Service::Http::WebRequestObjectCallback _handler;
};

} // namespace Vorex::Framework::Http
