// framework/core/service/http/HttpServiceTypes.h
//
// Enumerations shared by the HTTP service interfaces. The download subsystem keeps its own enumerations with
// equal values; values pass between the two sets as integers through explicit conversions.
#pragma once
#include <cstdint>

namespace Vorex::Core::Service::Http {

// Bit flags of what went wrong in a download.
enum class ErrorType : std::int32_t {
    None = 0,
    Exception = 1,
    IOException = 2,
    NetError = 4,
    CombineFile = 8,
    MissingFile = 16,
    HardDiskFull = 32,
    CheckFail = 64,
    RemoveOldFile = 128,
    RenameFinalFile = 256,
    ParamsException = 512,
};

constexpr ErrorType operator|(ErrorType a, ErrorType b) {
    return static_cast<ErrorType>(static_cast<std::int32_t>(a) | static_cast<std::int32_t>(b));
}
constexpr ErrorType operator&(ErrorType a, ErrorType b) {
    return static_cast<ErrorType>(static_cast<std::int32_t>(a) & static_cast<std::int32_t>(b));
}

// The name of a value as failure messages print it: "CheckFail" for one bit, "Unknown" for any other value.
inline const char* ErrorTypeName(ErrorType value) {
    using E = ErrorType;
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

enum class State : std::int32_t { None = 0, Running = 1, Pause = 2, Abort = 3 };

enum class PauseStateReason : std::int32_t { None = 0, NotAllowCarrierDataNetwork = 1, NotAllowBackGround = 2 };

} // namespace Vorex::Core::Service::Http
