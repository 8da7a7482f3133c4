// framework/subpackage/service/DownloadServiceConstants.h
//
// DownloadServiceConstants — the folder and file names, log texts and timings of the subpackage download service,
// in one place for the service and its parts (batch planning, records and ready marks, urgent downloads,
// notifications). The service derives from it, so every name reads as DownloadService::kName to its callers.
// Holds nothing but constants; light enough for every part's header.
#pragma once
#include <chrono>
#include <cstdint>

namespace Vorex::Framework::Asset::Subpackage {

struct DownloadServiceConstants {
    // Folder and file names.
    static constexpr const char* kReadyTagFolder = "SubpackageReadyTag";
    static constexpr const char* kReadyOptionalTagFolder = "SubpackageReadyOptionalTag";
    static constexpr const char* kProcessedFileRecordFile = "ProcessedFileRecordFile";
    static constexpr const char* kOptionalRecordSuffix = "_ProcessedFileRecordFile";
    static constexpr const char* kAllTagReadyMarkFile = "AllTagReadyMarkFile";
    static constexpr const char* kRecordLackingAssetsMode = "RecordLackingAssetsMode";
    static constexpr const char* kLackingAssetList = "LackingAssetList.txt";
    static constexpr const char* kRecordLineBreak = "\r\n";

    // Log texts.
    static constexpr const char* kEnterRecordLackingAssetsMode = "Asset enter RecordLackingAssetsMode";
    static constexpr const char* kParseOptionalTagBegin = "Parse OptionalSubpackage Tag:";
    static constexpr const char* kParseOptionalTagMiddle = " Error,Content:";
    static constexpr const char* kObserverUpdate = "-->update observer : ";
    static constexpr const char* kDuplicateAssetsWarning =
        "When enableOptionalPackageHasDuplicateAssets is false, you'd better download all the required packages "
        "before downloading the optional ones, or else it may result in incomplete resources for the optional "
        "packages, triggering a large number of urgent resource downloads, which will affect the smoothness.";
    static constexpr const char* kTagInvalid = "Subpackage Tag is invalid:";
    static constexpr const char* kCheckErrorNone = "CheckError SubpackageError is None.";
    static constexpr const char* kAutoRetry = "Auto RetryDownload Subpackage";
    static constexpr const char* kFileFailed = "Download file \"{0}\" from remote failed. Error: {1}";
    static constexpr const char* kOnlyOptionalCancelBegin = "Only optional subpackage tag can cancel,tag(";
    static constexpr const char* kOnlyOptionalCancelEnd = ") is not optional tag,skip it.";
    static constexpr const char* kOptionalRecordFailed = "GetOptionalTagProcessedFileData fail:";
    // Followed by the file's name.
    static constexpr const char* kDroppedDamaged =
        "a stored subpackage file is damaged: it and the ready marks that vouch for it are dropped, it is fetched "
        "again: ";
    static constexpr const char* kInvalidTag = "invalid tag:";
    static constexpr const char* kIntegrityFailed =
        "processed subpackageRes enough, but CheckTagDataIntegrity failed: ";
    static constexpr const char* kRequiredIntegrityFailed = "CheckRequiredSubpackageDataIntegrity failed";
    static constexpr const char* kNullUrgentCallback = "tmpUrgentDwonloadCallback,bundleName:{0} Error:{1}";
    static constexpr const char* kAlreadyUrgentBegin = "res(";
    static constexpr const char* kAlreadyUrgentEnd = ") is already in urgent downloading.";
    static constexpr const char* kLackingAssetLine = "resName={0}=frameCount={1}=DateTime={2}\n";
    static constexpr const char* kBatchRemoteLoadingFail = "BatchRemoteLoading Fail,";
    static constexpr const char* kUrgentUnknown = "Can not find urgent download bundle:";
    static constexpr const char* kTagsContainsBundleFail = "TryGetTagsContainsBundle fail:";
    static constexpr const char* kInvalidBatchTimeout = "Invalid Batch Remote Loading Timeout:";
    static constexpr const char* kNoRangeCheckChunk = "can not find a chunk to check url multiple range support count.";
    // Followed by the percent.
    static constexpr const char* kInvalidPercent = "invalid percent(1-999):";
    static constexpr const char* kInvalidNotificationTag = "invalid tag";
    static constexpr const char* kInvalidNotificationStr = "invalid notificationStr";
    // Speed text units.
    static constexpr const char* kSpeedFirstText = "0B/S";
    static constexpr const char* kSpeedBytes = "B/S";
    static constexpr const char* kSpeedKiloBytes = "KB/S";
    static constexpr const char* kSpeedMegaBytes = "MB/S";

    // Free space kept over what a download needs.
    static constexpr std::int64_t kDiskMargin = 104857600;
    static constexpr std::int64_t kRecordFlushMs = 5000;
    static constexpr std::int64_t kExtractRecordFlushMs = 3000;
    static constexpr std::chrono::milliseconds kWatchdogInterval{60000};
    static constexpr std::chrono::milliseconds kCatalogueIdle{180000};
    static constexpr float kUrgentIdleSeconds = 5;
    static constexpr float kMaxBatchSeconds = 5;
    static constexpr float kSpeedSampleInterval = 0.5f;
    static constexpr float kBackgroundTick = 2;
    // Waits of the background notification loop and the least time between two speed texts or percent checks.
    static constexpr std::chrono::milliseconds kNotifyFirstWait{500};
    static constexpr std::chrono::milliseconds kNotifyInterval{333};
    // The notification owner when no background loop owns the notifications.
    static constexpr std::int64_t kNoNotifyLoop = -2147483648;
};

} // namespace Vorex::Framework::Asset::Subpackage
