// framework/http/web/GetPost_HttpRequest.h
//
// GetPost_HttpRequest — a GET or POST whose handler receives (success, error text, response code, body text).
// Threads: main thread only.
#pragma once
#include "framework/core/service/http/IDefaultHttpWebRequestService.h"
#include "framework/http/web/IHttpRequest.h"

namespace Vorex::Framework::Http {

class GetPost_HttpRequest : public IHttpRequest {
public:
    GetPost_HttpRequest(std::shared_ptr<Platform::WebRequest> request,
                        Vorex::Core::Service::Http::WebRequestCallback handler)
        : IHttpRequest(std::move(request)), _handler(std::move(handler)) {}

    // Failure: the handler (when set) gets (false, the engine's error, code, empty text), then the information
    // line is logged. Success: (true, "", code, the body).
    void DoResponseHandler() override;

private:
    Vorex::Core::Service::Http::WebRequestCallback _handler;
};

} // namespace Vorex::Framework::Http
