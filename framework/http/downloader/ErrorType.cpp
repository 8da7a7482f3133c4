#include "framework/http/downloader/ErrorType.h"

namespace Vorex::Framework::Http::HttpDownloader {

const char* ErrorTypeName(ErrorType value) {
    switch (value) {
    case ErrorType::None:
        return "None";
    case ErrorType::Exception:
        return "Exception";
    case ErrorType::IOException:
        return "IOException";
    case ErrorType::NetError:
        return "NetError";
    case ErrorType::CombineFile:
        return "CombineFile";
    case ErrorType::MissingFile:
        return "MissingFile";
    case ErrorType::HardDiskFull:
        return "HardDiskFull";
    case ErrorType::CheckFail:
        return "CheckFail";
    case ErrorType::RemoveOldFile:
        return "RemoveOldFile";
    case ErrorType::RenameFinalFile:
        return "RenameFinalFile";
    case ErrorType::ParamsException:
        return "ParamsException";
    }
    return "Unknown";
}

} // namespace Vorex::Framework::Http::HttpDownloader
