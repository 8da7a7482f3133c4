// framework/asset/loader/ISubPackageLoader.h
//
// ISubPackageLoader — what the asset manager forwards of subpackage downloads and their settings. The bundle
// loader implements it over the subpackage download service; the editor has a loader of its own. The facade
// guards every call (AssetManager::IsUseSubpackage) and answers a neutral value when subpackages are off.
//
// `maxDownloadingTask` -1 asks for the implementation's default; `limitSpeed` -1 means unlimited; `isBWBXMode`
// is the background mode. A tag given as none means the required tags. Results shown as optional are none
// where the implementation has nothing to list.
// Threads: main thread only; observers and callbacks are called where the implementation states.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/asset/AssetFwd.h"

namespace Vorex::Framework::Asset {

class ISubPackageLoader {
public:
    using Tags = std::vector<std::string>;
    using AssetLoadExceptionObserver = std::function<void(AssetLoadErrorType errorType, const std::string& path)>;
    using RemoteLoadObserver =
        std::function<void(bool, const std::string&, const std::string&, std::int32_t, float, const std::string&)>;
    using UrgentResDownloadObserver =
        std::function<void(bool, const std::string&, bool, std::int32_t, float, const std::string&)>;
    using TagStatusObserver = std::function<void(const std::string& tag, bool ready)>;
    using RemoteFileStatusCallback = std::function<void(ChunkListStatus status)>;
    using PermissionCallback = std::function<void(bool granted)>;
    using UrgentResDownloadCallback =
        std::function<void(const std::string& resName, Core::Service::Http::ErrorType error)>;
    using TagSizes = std::unordered_map<std::string, double>;
    using ResFileTags = std::unordered_map<std::string, std::vector<std::string>>;

    virtual ~ISubPackageLoader() = default;

    virtual void DownloadSubpackage(std::int32_t maxDownloadingTask, SubpackageProgressCallback progressCallback,
                                    double limitSpeed, bool isBWBXMode, const Tags& tags) = 0;
    virtual void AppendDownloadTags(std::int32_t maxDownloadingTask, SubpackageProgressCallback progressCallback,
                                    double limitSpeed, bool isBWBXMode, const Tags& tags) = 0;
    virtual void PauseDownloading() = 0;
    virtual void SetLimitSpeed(double limitSpeed) = 0;
    virtual void SetAllowDownloadInBackground(bool isAllowed) = 0;
    virtual void SetCarrierDataNetworkDownloading(bool isAllowed) = 0;
    virtual bool GetCarrierDataNetworkDownloadingAllowed() = 0;
    virtual bool IsBackgroundDownloadAllowed() = 0;
    // Several addresses in one text.
    virtual void SetCdnUrl(const std::string& urlsStr) = 0;
    virtual void SetCdnUrl(const std::vector<std::string>& urls) = 0;
    virtual void SetSucNotificationStr(const std::string& text) = 0;
    virtual void SetFailNotificationStr(const std::string& text) = 0;
    virtual void SetKeepAliveNotificationStr(const std::string& text) = 0;
    virtual void SetShowBackgroundDownloadProgress(bool show, const std::string& downloadingNotificationStr,
                                                   const std::string& carrierDataNetworkNotificationStr,
                                                   bool appendDownloadSpeed) = 0;
    virtual std::optional<TagSizes> GetTag2SizeDic(bool includeOptional) = 0;
    virtual bool IsSubpackageReady(const std::optional<std::string>& tag) = 0;
    virtual bool IsHardDiskEnough(const Tags& tags) = 0;
    virtual double CalcUnCompleteChunkSizeForTag(const std::string& tag) = 0;
    virtual double GetSizeToDownloadOfTag(const std::string& tag) = 0;
    virtual double GetTagSize(const std::string& tag) = 0;
    virtual void GetSubPackageSize(double& totalSize, double& completeSize, bool includeOptional) = 0;
    virtual void SetAssetLoadExceptionObserver(AssetLoadExceptionObserver observer) = 0;
    virtual void SetAssetRemoteLoadObserver(RemoteLoadObserver observer) = 0;
    virtual void SetTagStatusObserver(TagStatusObserver observer) = 0;
    virtual void CheckRemoteFileStatus(RemoteFileStatusCallback remote) = 0;
    virtual void AddPercentNotification(const std::string& tag, std::int32_t percent,
                                        const std::string& notificationStr) = 0;
    virtual void ClearPercentNotification(const std::string& tag) = 0;
    virtual void ClearPercentNotification() = 0;
    virtual void SetIsAutoRetryDownloading(bool value) = 0;
    virtual bool GetIsAutoRetryDownloading() = 0;
    virtual void BeginBatchRemoteLoading(float timeout) = 0;
    virtual void EndBatchRemoteLoading() = 0;
    virtual void SetKeepAliveMusicVolum(float volume) = 0;
    virtual void SetCustomKeepAliveMusicClips(const std::string& clips) = 0;
    virtual void SetNotificationSmallIcon(const std::string& name, const std::string& type, std::int32_t r,
                                          std::int32_t g, std::int32_t b) = 0;
    // Hosts joined by ";".
    virtual void SetNetworkStatusObseverUrls(const std::string& urls) = 0;
    virtual void TryCheckNotificationPermission(PermissionCallback callback) = 0;
    virtual void JumpNotificationPermissionSetting() = 0;
    virtual void CancelDownloadOptionalTag(const std::string& tag) = 0;
    // `type` is an optional tag state (Core::Service::OptionalTagState) as an integer.
    virtual void ChangeOptionalTagState(const std::string& tag, std::int32_t type) = 0;
    virtual std::int32_t GetOptionalTagState(const std::string& tag) = 0;
    virtual std::optional<std::vector<std::string>> GetAllOptionalTags() = 0;
    virtual std::optional<ResFileTags> GetOptionalResFile2TagsDic() = 0;
    virtual std::shared_ptr<Subpackage::OptionalTagInfo> GetOptionalTagInfoData(const std::string& tag) = 0;
    virtual void DisposeTagData(const std::string& tag) = 0;
    // Called at start-up when the redundant-file marker exists.
    virtual void OnDeleteRedundantFile() = 0;
    virtual void SetAutoCompleteRequiredTags(bool value) = 0;
    virtual void SetUrgentResDownloadObserver(UrgentResDownloadObserver observer) = 0;
    virtual void AddUrgentResDownloadTask(const std::string& resName, UrgentResDownloadCallback callback) = 0;
    virtual void ResumePreDownload() = 0;
    virtual void CancelPreDownload() = 0;
    virtual std::optional<std::vector<std::string>> GetAssetTag(const std::string& assetPath) = 0;
};

} // namespace Vorex::Framework::Asset
