#include "framework/hotfix/steps/DownloadErrors.h"

namespace Vorex::Framework::Hotfix {

std::string DownloadErrorName(Core::Service::Http::ErrorType error) {
    switch (error) {
    case Core::Service::Http::ErrorType::None:
        return "None";
    case Core::Service::Http::ErrorType::Exception:
        return "Exception";
    case Core::Service::Http::ErrorType::IOException:
        return "IOException";
    case Core::Service::Http::ErrorType::NetError:
        return "NetError";
    case Core::Service::Http::ErrorType::CombineFile:
        return "CombineFile";
    case Core::Service::Http::ErrorType::MissingFile:
        return "MissingFile";
    case Core::Service::Http::ErrorType::HardDiskFull:
        return "HardDiskFull";
    case Core::Service::Http::ErrorType::CheckFail:
        return "CheckFail";
    case Core::Service::Http::ErrorType::RemoveOldFile:
        return "RemoveOldFile";
    case Core::Service::Http::ErrorType::RenameFinalFile:
        return "RenameFinalFile";
    case Core::Service::Http::ErrorType::ParamsException:
        return "ParamsException";
    }
    return std::to_string(static_cast<std::int32_t>(error));
}

HotfixError HotfixErrorOf(Core::Service::Http::ErrorType error) {
    using Core::Service::Http::ErrorType;
    switch (error) {
    case ErrorType::NetError:
        return HotfixError::NetError;
    case ErrorType::HardDiskFull:
        return HotfixError::HardDiskFull;
    case ErrorType::CheckFail:
        return HotfixError::CheckFail;
    default:
        return HotfixError::DownloadError;
    }
}

} // namespace Vorex::Framework::Hotfix
