// framework/core/service/IDefaultSubpackageDownloadService.h
//
// What the core knows of the subpackage side: its service interface (implemented there and handed out by
// ServiceFactory), the state of an optional subpackage tag, and the state and error of a download batch that
// progress reports carry.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/core/service/http/HttpServiceTypes.h"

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

// The subpackage download service: plans, drives, verifies and records the download of tagged subpackages and
// serves urgent single-file requests of the bundle loader. The core calls none of its operations; the subpackage
// side implements them. The two urgent-path operations are pure; the rest answer neutrally (nothing done, 0,
// false, empty) in implementations that serve only urgent downloads, such as test doubles of the bundle loader.
// Threads: main thread unless an operation says otherwise; callbacks run where each operation states.
class IDefaultSubpackageDownloadService {
public:
    // Called once when the download of `res` ends, on any thread, with ErrorType::None on success.
    using UrgentDownloadCallback = std::function<void(const std::string& res, Http::ErrorType error)>;
    // Completed bytes, total bytes, speed in bytes per second, state, error, the tags of the current batch.
    using ProgressCallback =
        std::function<void(double current, double total, double speed, Asset::SubpackageState state,
                           Asset::SubpackageError error, const std::vector<std::string>& tags)>;
    using TagStatusObserver = std::function<void(const std::string& tag, bool ready)>;
    using Tags = std::vector<std::string>;

    virtual ~IDefaultSubpackageDownloadService() = default;

    // Downloads the resource file `res` at once, ahead of any batch.
    virtual void AddUrgentResDownloadTask(const std::string& res, UrgentDownloadCallback callback) = 0;
    // Holds urgent requests back for up to `timeout` seconds (at most 5) so that they go out together.
    virtual void BeginBatchRemoteLoading(float /*timeout*/) {}
    virtual void EndBatchRemoteLoading() {}
    // Negative: unlimited.
    virtual void SetLimitSpeed(double /*limitSpeed*/) {}
    // Adds the tags to the download queue (none given: the required tags).
    virtual void AppendDownloadTags(std::int32_t /*threadLimit*/, ProgressCallback /*downloadingProgressCallback*/,
                                    double /*limitSpeed*/, bool /*isBackgroundDownloading*/, const Tags& /*tags*/) {}
    // Replaces the download queue by the tags (none given: the required tags).
    virtual void DownloadSubpackage(std::int32_t /*threadLimit*/, ProgressCallback /*downloadingProgressCallback*/,
                                    double /*limitSpeed*/, bool /*isBackgroundDownloading*/, const Tags& /*tags*/) {}
    virtual void ClearBundleInfoContainer() {}
    virtual void Pause() {}
    virtual void SetCarrierDataNetworkDownloading(bool /*isAllowed*/) {}
    virtual void SetAllowDownloadInBackground(bool /*allow*/) {}
    virtual void SetSucNotificationStr(const std::string& /*str*/) {}
    virtual void SetFailNotificationStr(const std::string& /*str*/) {}
    virtual void SetKeepAliveNotificationStr(const std::string& /*str*/) {}
    virtual void SetKeepAliveMusicVolum(float /*volum*/) {}
    virtual void SetCustomKeepAliveMusicClips(const std::string& /*clips*/) {}
    virtual void SetNotificationSmallIcon(const std::string& /*name*/, const std::string& /*type*/, std::int32_t /*r*/,
                                          std::int32_t /*g*/, std::int32_t /*b*/) {}
    virtual std::unordered_map<std::string, double> GetTag2SizeDic(bool /*includeOptional*/) { return {}; }
    // An empty tag asks for every required tag.
    virtual bool IsSubpackageReady(const std::string& /*tag*/) { return false; }
    virtual bool IsHardDiskEnough(const Tags& /*tags*/) { return false; }
    virtual double GetSizeToDownloadOfTag(const std::string& /*tag*/) { return 0; }
    virtual double GetTagSize(const std::string& /*tag*/) { return 0; }
    virtual void GetSubPackageSize(double& totalSize, double& completeSize, bool /*includeOptional*/) {
        totalSize = 0;
        completeSize = 0;
    }
    virtual void SetTagStatusObserver(TagStatusObserver /*observer*/) {}
    virtual void AddPercentNotification(const std::string& /*tag*/, std::int32_t /*percent*/,
                                        const std::string& /*notificationStr*/) {}
    virtual void ClearPercentNotification(const std::string& /*tag*/) {}
    virtual void ClearPercentNotification() {}
    virtual std::int32_t ShowProgressNotification(const std::string& /*title*/, const std::string& /*desc*/,
                                                  std::int32_t /*max*/, std::int32_t /*progress*/,
                                                  bool /*indeterminate*/) {
        return 0;
    }
    virtual void SetShowBackgroundDownloadProgress(bool /*show*/, const std::string& /*downloadingNotificationStr*/,
                                                   const std::string& /*carrierDataNetworkNotificationStr*/,
                                                   bool /*appendDownloadSpeed*/) {}
    virtual void UpdateNetworkStatusObseverUrls() {}
    virtual void SetSubpackageLevel(const std::string& /*level*/) {}
    virtual void SetIsAutoRetryDownloading(bool /*value*/) {}
    virtual bool GetIsAutoRetryDownloading() { return false; }
    virtual void SetNetworkStatusObseverUrls(const std::string& /*urls*/) {}
    virtual void TryCheckNotificationPermission(std::function<void(bool)> /*callback*/) {}
    virtual void JumpNotificationPermissionSetting() {}
    // The bundle's entry in the required catalogue, then in the optional one; on a miss false and every out
    // value zero or empty.
    virtual bool TryGetBundleInfo(const std::string& bundleName, std::int32_t& crc32, std::uint32_t& size,
                                  std::string& chunk, std::int64_t& from, std::vector<std::string>& tag) = 0;
    // As TryGetBundleInfo for any resource file.
    virtual bool TryGetResFileInfo(const std::string& /*resFileName*/, bool& isBundle, std::int32_t& crc32,
                                   std::uint32_t& size, std::string& chunk, std::int64_t& from,
                                   std::vector<std::string>& tag) {
        isBundle = false;
        crc32 = 0;
        size = 0;
        chunk.clear();
        from = 0;
        tag.clear();
        return false;
    }
    // A stored file of a catalogue (bundle or resource name) found damaged when it was opened or checked: the file
    // goes with every mark that vouches for it, so that it is fetched again (a ready mark is trusted without
    // walking the files). False when no catalogue knows the name (nothing is touched).
    virtual bool DropDamagedFile(const std::string& /*name*/) { return false; }
    virtual void CancelDownloadOptionalTag(const std::string& /*tag*/) {}
    virtual void ChangeOptionalTagState(const std::string& /*tag*/, OptionalTagState /*type*/) {}
    virtual OptionalTagState GetOptionalTagState(const std::string& /*tag*/) { return OptionalTagState::None; }
    virtual std::vector<std::string> GetAllOptionalTags() { return {}; }
    virtual std::unordered_map<std::string, std::vector<std::string>> GetOptionalResFile2TagsDic() { return {}; }
    // The optional catalogue's record of `tag` (its OptionalTagInfo), or null.
    virtual std::shared_ptr<void> GetOptionalTagInfoData(const std::string& /*tag*/) { return nullptr; }
    virtual void DisposeTagData(const std::string& /*tag*/) {}
    virtual void OnDeleteRedundantFile() {}
    virtual void SetAutoCompleteRequiredTags(bool /*value*/) {}
    virtual void ResumePreDownload() {}
    virtual void CancelPreDownload() {}
};

} // namespace Vorex::Core::Service
