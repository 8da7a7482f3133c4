// framework/core/service/http/IDefaultHttpWebRequestService.h
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace Platform {
class WebForm;
class WebRequest;
} // namespace Platform

namespace Vorex::Core::Service::Http {

// An address given as a URI rather than as plain text.
struct Uri {
    std::string value;
};

// (success, error, responseCode, text)
using WebRequestCallback = std::function<void(bool, const std::string&, std::int32_t, const std::string&)>;
// (the finished engine web request)
using WebRequestObjectCallback = std::function<void(std::shared_ptr<Platform::WebRequest>)>;
// (success, error, responseCode, headers)
using WebHeadCallback =
    std::function<void(bool, const std::string&, std::int32_t, const std::map<std::string, std::string>&)>;

// Simple web requests whose results arrive on the main thread; each callback is called once per request.
class IDefaultHttpWebRequestService {
public:
    virtual ~IDefaultHttpWebRequestService() = default;
    virtual void Post(const std::string& url, std::shared_ptr<Platform::WebForm> form, WebRequestCallback callBack) = 0;
    virtual void Post(const Uri& uri, const std::string& data, WebRequestCallback callBack) = 0;
    virtual void Post(const std::string& url, const std::map<std::string, std::string>& formDict,
                      WebRequestCallback callBack) = 0;
    virtual void Get(const std::string& url, WebRequestCallback callBack) = 0;
    virtual void Get(const std::string& url, std::int32_t timeout, WebRequestCallback callBack) = 0;
    // The form of Get that hands back the finished request object.
    virtual void GetRequest(const std::string& url, std::int32_t timeout, WebRequestObjectCallback callBack) = 0;
    virtual void Head(const std::string& url, std::int32_t timeout, WebHeadCallback callBack) = 0;
};

} // namespace Vorex::Core::Service::Http
