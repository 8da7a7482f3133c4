// framework/http/web/Head_HttpRequest.h
//
// Head_HttpRequest — a HEAD whose handler receives (success, error text, response code, response headers).
// Threads: main thread only.
#pragma once
#include "framework/core/service/http/IDefaultHttpWebRequestService.h"
#include "framework/http/web/IHttpRequest.h"

namespace Vorex::Framework::Http {

class Head_HttpRequest : public IHttpRequest {
public:
    Head_HttpRequest(std::shared_ptr<Platform::WebRequest> request, Vorex::Core::Service::Http::WebHeadCallback handler)
        : IHttpRequest(std::move(request)), _handler(std::move(handler)) {}

    // As GetPost_HttpRequest, with the response headers on success and an empty map on failure.
    void DoResponseHandler() override;

private:
    Vorex::Core::Service::Http::WebHeadCallback _handler;
};

} // namespace Vorex::Framework::Http
