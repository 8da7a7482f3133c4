// framework/http/web/IHttpRequest.h
//
// IHttpRequest — one web request of HttpManager: it owns the engine request, starts it, is polled for the end
// once per frame and then hands the outcome to its handler (DoResponseHandler) and releases the request
// (Dispose). The derived classes differ only in what their handler receives.
// Threads: main thread only, like HttpManager.
#pragma once
#include <memory>
#include <string>

#include "platform/net/WebRequest.h"

namespace Vorex::Framework::Http {

class IHttpRequest {
public:
    static constexpr const char* kInfoResponseCode = "_request.responseCode : ";
    static constexpr const char* kInfoIsHttpError = " isHttpError: ";
    static constexpr const char* kInfoIsNetworkError = " isNetworkError： ";
    static constexpr const char* kInfoError = " _request.error";
    static constexpr const char* kInfoUrl = " url:";

    explicit IHttpRequest(std::shared_ptr<Platform::WebRequest> request) : _request(std::move(request)) {}
    virtual ~IHttpRequest() = default;
    IHttpRequest(const IHttpRequest&) = delete;
    IHttpRequest& operator=(const IHttpRequest&) = delete;

    virtual void DoResponseHandler() = 0;
    // Releases the engine request.
    virtual void Dispose();

    void SendWebRequest();
    bool IsDone() const { return _request && _request->IsDone(); }
    // Ends a request that is still running, without calling the handler (application quit).
    void Drop();

    // The information line written for a failed request; the URL without query or user-info.
    static std::string InformationLine(const Platform::WebRequest& request);

protected:
    // Failure: an HTTP error status, a network error (time-out included) or a data-processing error.
    bool Failed() const;
    void LogFailure() const;

    std::shared_ptr<Platform::WebRequest> _request;
};

} // namespace Vorex::Framework::Http
