#include "framework/http/web/GetPost_HttpRequest.h"

namespace Vorex::Framework::Http {

void GetPost_HttpRequest::DoResponseHandler() {
    const auto code = static_cast<std::int32_t>(_request->ResponseCode());
    if (Failed()) {
        if (_handler)
            _handler(false, _request->Error(), code, std::string());
        LogFailure();
        return;
    }
    auto download = _request->GetDownloadHandler();
    if (_handler)
        _handler(true, std::string(), code, download ? download->Text() : std::string());
}

} // namespace Vorex::Framework::Http
