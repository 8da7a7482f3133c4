// framework/hotfix/error/HotfixEnums.h
//
// The update's shared enumerations. Their integer values travel between the steps, the progress record and the
// client shell, so they are fixed; the names are what messages print (HotfixErrorName and friends).
#pragma once
#include <cstdint>
#include <string>

namespace Vorex::Framework::Hotfix {

// The type of an update failure. "Recorded" types are kept by HFPatchInfo::TriggerError; NetError, HardDiskFull
// and MulTimesSameException pass through unrecorded.
enum class HotfixError : std::int32_t {
    Null = 0,                   // no error; the control-data request reports success with it
    NetError = 1,               // network failure: retry the request when the network is back (not recorded)
    InitError = 2,              // configuration or control data unusable: stop until the data is repaired
    ServerError = 3,            // reserved; no step raises it
    HardDiskFull = 4,           // writable storage too small: free space, then retry (not recorded)
    DownloadError = 5,          // an archive download failed for another reason: retry the download
    CheckFail = 6,              // an archive failed its checksum: retry the download
    UnzipError = 7,             // unpacking failed: retry from the download
    Exception = 8,              // unexpected failure; the default type of a HotfixException
    HttpStatusCode404Error = 9, // the control document is missing on the server
    NoResVersionData = 10,      // no version data and none could be made: stop
    MulTimesSameException = 11, // an error that an earlier run recorded too (made by TriggerError)
};

// Keys of the dialogs the shell shows.
enum class HotfixTips : std::int32_t {
    AppStoreDownload = 0,
    ForceDownload = 1,
    RecommendDownload = 2,
    HardDiskFull = 3,
    PreDownload = 4,
    AppStoreRecommandDownload = 5,
};

enum class HotfixStep : std::int32_t {
    None = 0,
    CheckAndFinishLastPatch = 1,
    UpdateUnfinishPatchResVersion = 2,
    CheckAndFinishLastUnzip = 3,
    FinishLastPatch = 4,
    UpdateUnfinishUnzipResVersion = 5,
    RequestPatchData = 6,
    Check = 7,
    Download = 8,
    Unzip = 9,
    Patch = 10,
    UpdateResVersion = 11,
    Report = 12,
    Finish = 13,
};

// The result of applying one file change.
enum class HDiffPatchResult : std::int32_t { Success = 0, HardDiskFull = 24, Error = 1001 };

// The sub-step a pending target version has reached.
enum class PatchSubStep : std::int16_t { None = 0, Unzip = 1, Patch = 2, UpdateRes = 3 };

// The kind of one file change.
enum class PatchType : std::int16_t { DIFF = 0, DELETE = 1, NEW = 2, REPLACE = 3 };

enum class HotFixType : std::int32_t { None = 0, AppStore = 1, Force = 2, Recommend = 3, AppStoreRecommend = 4 };

enum class HotfixPatchCompressType : std::int16_t { Zip = 0, ZSTD = 1 };

// The enumeration's name, or the decimal value for one outside it (as a cast value prints).
std::string HotfixErrorName(HotfixError value);
std::string PatchSubStepName(PatchSubStep value);
std::string HotfixStepName(HotfixStep value);

} // namespace Vorex::Framework::Hotfix
