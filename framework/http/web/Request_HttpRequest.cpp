#include "framework/http/web/Request_HttpRequest.h"

namespace Vorex::Framework::Http {

void Request_HttpRequest::DoResponseHandler() {
    if (Failed())
        LogFailure();
    if (_handler)
        _handler(_request);
}

} // namespace Vorex::Framework::Http
