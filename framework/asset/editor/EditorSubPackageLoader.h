// framework/asset/editor/EditorSubPackageLoader.h
//
// EditorSubPackageLoader — the subpackage loader beside the editor database loader. With subpackages in use and a
// subpackage catalogue for the level it forwards the download, size and tag operations to the subpackage download
// service; otherwise it answers as if all content were present. Notification, background and network settings
// are accepted and ignored either way.
// Threads: main thread; the service does its own locking.
#pragma once
#include <memory>
#include <string>

#include "framework/asset/loader/ISubPackageLoader.h"
#include "framework/core/service/IDefaultSubpackageDownloadService.h"

namespace Vorex::Framework::Asset {

// The methods with empty or fixed bodies behave the same with or without a service. The others
// depend on _downloadService, which is set in the constructor and not replaced afterwards.
class EditorSubPackageLoader : public ISubPackageLoader {
public:
    static constexpr const char* kNoSubpackageInfo = "EditorSubPackageLoader not found subpackageInfo";

    // May log a warning and leave the loader without a service; it does not report that to the
    // caller, who can check DownloadService().
    explicit EditorSubPackageLoader(std::string level);

    // Null when subpackages are off, the level has no catalogue or the factory gave no service.
    // The reference points at the member, so copy the pointer if it has to outlive the loader.
    const std::shared_ptr<Core::Service::IDefaultSubpackageDownloadService>& DownloadService() const {
        return _downloadService;
    }

    // Called without a service, this logs a warning and drops the callback.
    void DownloadSubpackage(std::int32_t maxDownloadingTask, SubpackageProgressCallback progressCallback,
                            double limitSpeed, bool isBWBXMode, const Tags& tags) override;
    void AppendDownloadTags(std::int32_t maxDownloadingTask, SubpackageProgressCallback progressCallback,
                            double limitSpeed, bool isBWBXMode, const Tags& tags) override;
    void PauseDownloading() override;
    void SetLimitSpeed(double limitSpeed) override;
    void SetAllowDownloadInBackground(bool) override {}
    void SetCarrierDataNetworkDownloading(bool) override {}
    // A fixed answer: SetCarrierDataNetworkDownloading(false) does not change it.
    bool GetCarrierDataNetworkDownloadingAllowed() override { return true; }
    // Stays false even after SetAllowDownloadInBackground(true), so the setter's effect cannot be
    // read back here.
    bool IsBackgroundDownloadAllowed() override { return false; }
    void SetCdnUrl(const std::string&) override {}
    void SetCdnUrl(const std::vector<std::string>&) override {}
    void SetSucNotificationStr(const std::string&) override {}
    void SetFailNotificationStr(const std::string&) override {}
    void SetKeepAliveNotificationStr(const std::string&) override {}
    void SetShowBackgroundDownloadProgress(bool, const std::string&, const std::string&, bool) override {}
    // None without a service, as opposed to an empty map.
    std::optional<TagSizes> GetTag2SizeDic(bool includeOptional) override;
    bool IsSubpackageReady(const std::optional<std::string>& tag) override;
    // No disk space is measured. A true here says nothing about whether the given tags will fit.
    bool IsHardDiskEnough(const Tags&) override { return true; }
    // Gives the same value as GetSizeToDownloadOfTag.
    double CalcUnCompleteChunkSizeForTag(const std::string& tag) override;
    double GetSizeToDownloadOfTag(const std::string& tag) override;
    double GetTagSize(const std::string& tag) override;
    // Overwrites both outputs in every case, so values the caller put in them beforehand are lost.
    void GetSubPackageSize(double& totalSize, double& completeSize, bool includeOptional) override;
    // This observer and the two below are discarded, not stored or passed to the service, so
    // registering one here brings no notifications.
    void SetAssetLoadExceptionObserver(AssetLoadExceptionObserver) override {}
    void SetAssetRemoteLoadObserver(RemoteLoadObserver) override {}
    void SetTagStatusObserver(TagStatusObserver) override {}
    // Calls back at once with Ready.
    void CheckRemoteFileStatus(RemoteFileStatusCallback remote) override;
    void AddPercentNotification(const std::string&, std::int32_t, const std::string&) override {}
    void ClearPercentNotification(const std::string&) override {}
    void ClearPercentNotification() override {}
    void SetIsAutoRetryDownloading(bool value) override;
    // Reads the service's value; false when there is none.
    bool GetIsAutoRetryDownloading() override;
    void BeginBatchRemoteLoading(float timeout) override;
    void EndBatchRemoteLoading() override;
    void SetKeepAliveMusicVolum(float) override {}
    void SetCustomKeepAliveMusicClips(const std::string&) override {}
    void SetNotificationSmallIcon(const std::string&, const std::string&, std::int32_t, std::int32_t,
                                  std::int32_t) override {}
    void SetNetworkStatusObseverUrls(const std::string&) override {}
    // The callback is never called.
    void TryCheckNotificationPermission(PermissionCallback) override {}
    void JumpNotificationPermissionSetting() override {}
    void CancelDownloadOptionalTag(const std::string& tag) override;
    // `type` is the number of a Core::Service::OptionalTagState, as GetOptionalTagState returns
    // it.
    void ChangeOptionalTagState(const std::string& tag, std::int32_t type) override;
    std::int32_t GetOptionalTagState(const std::string& tag) override;
    std::optional<std::vector<std::string>> GetAllOptionalTags() override;
    std::optional<ResFileTags> GetOptionalResFile2TagsDic() override;
    // Null without a service, so check the result before using it.
    std::shared_ptr<Subpackage::OptionalTagInfo> GetOptionalTagInfoData(const std::string& tag) override;
    void DisposeTagData(const std::string& tag) override;
    void OnDeleteRedundantFile() override;
    void SetAutoCompleteRequiredTags(bool value) override;
    // The observer is discarded even when a service exists. To hear about an urgent download, use
    // the callback of AddUrgentResDownloadTask, which is passed on.
    void SetUrgentResDownloadObserver(UrgentResDownloadObserver) override {}
    // Without a service the callback is never called.
    void AddUrgentResDownloadTask(const std::string& resName, UrgentResDownloadCallback callback) override;
    void ResumePreDownload() override;
    void CancelPreDownload() override;
    // None when there is no service or the path leads to no bundle. The tags are those of the
    // bundle that holds the asset.
    std::optional<std::vector<std::string>> GetAssetTag(const std::string& assetPath) override;

private:
    // Null stands for the no-service mode, so every use has to be guarded. Ownership is shared, so
    // the service stays alive at least as long as this loader.
    std::shared_ptr<Core::Service::IDefaultSubpackageDownloadService> _downloadService;
    // Used only while constructing, for the catalogue check and to tell the service its level.
    // Changing it later would not reach the service.
    std::string level;
};

} // namespace Vorex::Framework::Asset
