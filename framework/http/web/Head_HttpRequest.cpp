#include "framework/http/web/Head_HttpRequest.h"

namespace Vorex::Framework::Http {

void Head_HttpRequest::DoResponseHandler() {
    const auto code = static_cast<std::int32_t>(_request->ResponseCode());
    if (Failed()) {
        if (_handler)
            _handler(false, _request->Error(), code, {});
        LogFailure();
        return;
    }
    if (_handler)
        _handler(true, std::string(), code, _request->GetResponseHeaders());
}

} // namespace Vorex::Framework::Http
