// framework/core/service/IDefaultSubpackageDownloadService.h
//
// What the core knows of the subpackage side: its service interface (implemented there and handed out by
// ServiceFactory), the state of an optional subpackage tag, and the state and error of a download batch that
// progress reports carry.
#pragma once
#include <cstdint>

namespace Vorex::Core::Service {

enum class OptionalTagState : std::int32_t { None = 0, Process = 1, Complete = 2, Delete = 3 };

namespace Asset {

// Where a batch of subpackage downloads stands.
enum class SubpackageState : std::int32_t {
    Idle = 0,
    Extracting = 1,
    Prepare = 2,
    Ready = 3,
    Downloading = 4,
    WaitLocalAreaNetwork = 5,
    DownloadingError = 6,
    ExtractingError = 7,
    Pause = 8,
    Abort = 9,
    Complete = 10,
};

// What stopped or held back a batch; a stored error only ever rises to a greater value.
enum class SubpackageError : std::int32_t {
    None = 0,
    Pause = 1,
    NetworkChange = 2,
    ExtractingError = 3,
    CheckFail = 4,
    DownloadError = 5,
    HttpStatusCode404Error = 6,
    HardDiskFullError = 7,
    MissingError = 8,
};

} // namespace Asset

// The subpackage download service. The core calls none of its operations; the subpackage side defines them.
class IDefaultSubpackageDownloadService {
public:
    virtual ~IDefaultSubpackageDownloadService() = default;
};

} // namespace Vorex::Core::Service
