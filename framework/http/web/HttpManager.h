// framework/http/web/HttpManager.h
//
// HttpManager — the framework's web-request service (IDefaultHttpWebRequestService): simple GET, POST and HEAD
// requests over the engine's web requests. Each operation starts its request at once and keeps it in a list;
// a per-frame check on the core hub hands every finished request to its handler, in the order the requests were
// started, then releases it. There is no queue, no retry and no limit on requests in flight. On application
// quit the list is emptied: running requests are aborted without calling their handlers.
//
// Example:
//   auto http = ServiceFactory::GetHttpWebRequestService();
//   http->Get(url, 5, [](bool ok, const std::string& error, std::int32_t code, const std::string& text) {...});
//
// Threads: main thread only: the operations, the frame check and the handlers. Handlers are called exactly once
// per request (never for requests dropped on quit), never from inside the operation that started them. A
// throwing handler is logged at exception level and its request released; the others go on.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/service/http/IDefaultHttpWebRequestService.h"
#include "framework/http/web/IHttpRequest.h"

namespace Vorex::Core {
class VorexCore;
}

namespace Vorex::Framework::Http {

class HttpManager : public Vorex::Core::Service::Http::IDefaultHttpWebRequestService,
                    public std::enable_shared_from_this<HttpManager> {
public:
    // The one manager, made on first use; registers the frame check and the quit handler on the core hub
    // (again, when the hub was replaced). Main thread.
    static std::shared_ptr<HttpManager> Instance();
    // Forgets the manager and its requests so that a test can start over. Tests only.
    static void ResetForTests();

    // Body: the form's data (none when the form is null or empty); every header of the form is set.
    void Post(const std::string& url, std::shared_ptr<Platform::WebForm> form,
              Vorex::Core::Service::Http::WebRequestCallback callBack) override;
    // Body: the UTF-8 bytes of `data`, announced with the default content type of raw uploads.
    void Post(const Vorex::Core::Service::Http::Uri& uri, const std::string& data,
              Vorex::Core::Service::Http::WebRequestCallback callBack) override;
    // Body: the fields url-encoded.
    void Post(const std::string& url, const std::map<std::string, std::string>& formDict,
              Vorex::Core::Service::Http::WebRequestCallback callBack) override;
    void Get(const std::string& url, Vorex::Core::Service::Http::WebRequestCallback callBack) override;
    // `timeout` in whole seconds (0: none); a negative one throws std::invalid_argument and starts nothing.
    void Get(const std::string& url, std::int32_t timeout,
             Vorex::Core::Service::Http::WebRequestCallback callBack) override;
    void GetRequest(const std::string& url, std::int32_t timeout,
                    Vorex::Core::Service::Http::WebRequestObjectCallback callBack) override;
    void Head(const std::string& url, std::int32_t timeout,
              Vorex::Core::Service::Http::WebHeadCallback callBack) override;

    // Requests started and not yet handled (or dropped).
    std::size_t RequestCount() const;

    HttpManager() = default; // use Instance()

private:
    void Start(std::unique_ptr<IHttpRequest> request);
    // The per-frame check.
    void CheckRequests();
    void OnApplicationQuit();
    void RegisterOn(const std::shared_ptr<Vorex::Core::VorexCore>& hub);

    std::vector<std::unique_ptr<IHttpRequest>> _requestList; // entries empty while a check runs
    std::weak_ptr<Vorex::Core::VorexCore> m_hub;

    static std::shared_ptr<HttpManager> _instance;
};

} // namespace Vorex::Framework::Http
