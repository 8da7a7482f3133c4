// framework/subpackage/service/detail/ErrorNames.h
//
// The names of the download error values as failure messages print them.
#pragma once
#include "framework/core/service/http/HttpServiceTypes.h"

namespace Vorex::Framework::Asset::Subpackage::detail {

// "CheckFail" for one bit, "Unknown" for any other value.
inline const char* ErrorTypeName(Core::Service::Http::ErrorType value) {
    using E = Core::Service::Http::ErrorType;
    switch (value) {
    case E::None:
        return "None";
    case E::Exception:
        return "Exception";
    case E::IOException:
        return "IOException";
    case E::NetError:
        return "NetError";
    case E::CombineFile:
        return "CombineFile";
    case E::MissingFile:
        return "MissingFile";
    case E::HardDiskFull:
        return "HardDiskFull";
    case E::CheckFail:
        return "CheckFail";
    case E::RemoveOldFile:
        return "RemoveOldFile";
    case E::RenameFinalFile:
        return "RenameFinalFile";
    case E::ParamsException:
        return "ParamsException";
    }
    return "Unknown";
}

} // namespace Vorex::Framework::Asset::Subpackage::detail
