#include "framework/http/downloader/ErrorType.h"

namespace Vorex::Framework::Http::HttpDownloader {

const char* ErrorTypeName(ErrorType value) {
    // The values are the service's, bit for bit; one table of names serves both.
    return Core::Service::Http::ErrorTypeName(ToServiceErrorType(value));
}

} // namespace Vorex::Framework::Http::HttpDownloader
