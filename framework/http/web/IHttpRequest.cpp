#include "framework/http/web/IHttpRequest.h"

#include "platform/log/Log.h"
#include "platform/net/WebUrl.h"

namespace Vorex::Framework::Http {

using Platform::WebRequestResult;

void IHttpRequest::Dispose() {
    if (_request)
        _request->Dispose();
    _request.reset();
}

void IHttpRequest::SendWebRequest() {
    _request->SendWebRequest();
}

void IHttpRequest::Drop() {
    if (_request && _request->IsSent() && !_request->IsDone())
        _request->Abort();
}

bool IHttpRequest::Failed() const {
    return _request->Result() != WebRequestResult::Success;
}

std::string IHttpRequest::InformationLine(const Platform::WebRequest& request) {
    const bool isHttpError = request.Result() == WebRequestResult::ProtocolError;
    const bool isNetworkError = request.Result() == WebRequestResult::ConnectionError ||
                                request.Result() == WebRequestResult::DataProcessingError;
    std::string line = kInfoResponseCode;
    line += std::to_string(request.ResponseCode());
    line += kInfoIsHttpError;
    line += isHttpError ? "True" : "False";
    line += kInfoIsNetworkError;
    line += isNetworkError ? "True" : "False";
    line += kInfoError;
    line += request.Error();
    line += kInfoUrl;
    line += Platform::RedactUrl(request.Url());
    return line;
}

void IHttpRequest::LogFailure() const {
    Platform::Log::Info(InformationLine(*_request));
}

} // namespace Vorex::Framework::Http
