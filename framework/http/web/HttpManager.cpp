#include "framework/http/web/HttpManager.h"

#include <algorithm>
#include <stdexcept>

#include "framework/core/kernel/VorexCore.h"
#include "framework/http/web/GetPost_HttpRequest.h"
#include "framework/http/web/Head_HttpRequest.h"
#include "framework/http/web/Request_HttpRequest.h"
#include "platform/log/Log.h"
#include "platform/net/WebForm.h"
#include "platform/process/ProcessReset.h"

namespace Vorex::Framework::Http {

using Platform::WebRequest;

std::shared_ptr<HttpManager> HttpManager::_instance;

namespace {

[[maybe_unused]] const bool kResetRegistered = Platform::ProcessReset::Register(
    Platform::ProcessReset::Layer::FrameworkHttp, "HttpManager", [] { HttpManager::ResetForTests(); });

std::shared_ptr<WebRequest> TimedGet(const std::string& url, std::int32_t timeout) {
    if (timeout < 0)
        throw std::invalid_argument("HttpManager: timeout must not be negative, got " + std::to_string(timeout));
    auto request = WebRequest::Get(url);
    request->SetTimeout(timeout);
    return request;
}

} // namespace

std::shared_ptr<HttpManager> HttpManager::Instance() {
    if (!_instance)
        _instance = std::make_shared<HttpManager>();
    auto hub = Core::VorexCore::InstancePtr();
    if (_instance->m_hub.lock() != hub)
        _instance->RegisterOn(hub);
    return _instance;
}

void HttpManager::RegisterOn(const std::shared_ptr<Core::VorexCore>& hub) {
    auto self = shared_from_this();
    hub->RegisterUpdate(Core::Action::From(self, &HttpManager::CheckRequests));
    hub->RegisterOnApplicationQuit(Core::Action::From(self, &HttpManager::OnApplicationQuit));
    m_hub = hub;
}

void HttpManager::ResetForTests() {
    if (_instance)
        _instance->_requestList.clear();
    _instance.reset();
}

std::size_t HttpManager::RequestCount() const {
    return static_cast<std::size_t>(
        std::count_if(_requestList.begin(), _requestList.end(), [](const auto& entry) { return entry != nullptr; }));
}

void HttpManager::Start(std::unique_ptr<IHttpRequest> request) {
    request->SendWebRequest();
    _requestList.push_back(std::move(request));
}

void HttpManager::Post(const std::string& url, std::shared_ptr<Platform::WebForm> form,
                       Core::Service::Http::WebRequestCallback callBack) {
    auto request = std::make_shared<WebRequest>(url, WebRequest::kMethodPost);
    if (form) {
        auto data = form->Data();
        if (!data.empty())
            request->SetUploadHandler(std::make_shared<Platform::UploadHandler>(std::move(data)));
        for (const auto& [name, value] : form->Headers())
            request->SetRequestHeader(name, value);
    }
    request->SetDownloadHandler(std::make_shared<Platform::DownloadHandler>());
    Start(std::make_unique<GetPost_HttpRequest>(std::move(request), std::move(callBack)));
}

void HttpManager::Post(const Core::Service::Http::Uri& uri, const std::string& data,
                       Core::Service::Http::WebRequestCallback callBack) {
    auto request = std::make_shared<WebRequest>(uri.value, WebRequest::kMethodPost);
    request->SetUploadHandler(
        std::make_shared<Platform::UploadHandler>(std::vector<std::uint8_t>(data.begin(), data.end())));
    request->SetDownloadHandler(std::make_shared<Platform::DownloadHandler>());
    Start(std::make_unique<GetPost_HttpRequest>(std::move(request), std::move(callBack)));
}

void HttpManager::Post(const std::string& url, const std::map<std::string, std::string>& formDict,
                       Core::Service::Http::WebRequestCallback callBack) {
    Start(std::make_unique<GetPost_HttpRequest>(WebRequest::PostForm(url, formDict), std::move(callBack)));
}

void HttpManager::Get(const std::string& url, Core::Service::Http::WebRequestCallback callBack) {
    Start(std::make_unique<GetPost_HttpRequest>(WebRequest::Get(url), std::move(callBack)));
}

void HttpManager::Get(const std::string& url, std::int32_t timeout, Core::Service::Http::WebRequestCallback callBack) {
    Start(std::make_unique<GetPost_HttpRequest>(TimedGet(url, timeout), std::move(callBack)));
}

void HttpManager::GetRequest(const std::string& url, std::int32_t timeout,
                             Core::Service::Http::WebRequestObjectCallback callBack) {
    Start(std::make_unique<Request_HttpRequest>(TimedGet(url, timeout), std::move(callBack)));
}

void HttpManager::Head(const std::string& url, std::int32_t timeout, Core::Service::Http::WebHeadCallback callBack) {
    if (timeout < 0)
        throw std::invalid_argument("HttpManager: timeout must not be negative, got " + std::to_string(timeout));
    auto request = WebRequest::Head(url);
    request->SetTimeout(timeout);
    Start(std::make_unique<Head_HttpRequest>(std::move(request), std::move(callBack)));
}

void HttpManager::CheckRequests() {
    // The count is read again at each step: a handler may start new requests, which wait for a later frame
    // (they cannot have finished yet: results arrive between frames).
    for (std::size_t i = 0; i < _requestList.size(); ++i) {
        if (!_requestList[i] || !_requestList[i]->IsDone())
            continue;
        // Taken out of the list before the handler runs, so a handler that throws or ends the application
        // cannot have it handled twice.
        std::unique_ptr<IHttpRequest> request = std::move(_requestList[i]);
        try {
            request->DoResponseHandler();
        } catch (const std::exception& e) {
            Platform::Log::Exception(e);
        } catch (...) {
            Platform::Log::Exception("Unknown exception in a web request handler");
        }
        request->Dispose();
    }
    for (std::size_t i = _requestList.size(); i-- > 0;)
        if (!_requestList[i])
            _requestList.erase(_requestList.begin() + static_cast<std::ptrdiff_t>(i));
}

void HttpManager::OnApplicationQuit() {
    auto dropped = std::move(_requestList);
    _requestList.clear();
    for (auto& request : dropped)
        if (request)
            request->Drop();
}

} // namespace Vorex::Framework::Http
