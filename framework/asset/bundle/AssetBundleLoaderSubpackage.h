// framework/asset/bundle/AssetBundleLoaderSubpackage.h
//
// AssetBundleLoaderSubpackage — the bundle loader's side of subpackages: it holds the subpackage download service
// (when the settings turn subpackages on), fetches a bundle missing on the device as an urgent download, forwards
// the subpackage calls of the loader contract to the service (or warns and answers neutrally without one), keeps
// the download addresses of the settings and checks which address serves the subpackage catalogue.
// The bundle loader owns one and forwards its ISubPackageLoader calls of the same names to it.
// Threads: main thread. Service callbacks may arrive on any thread: the bundle path hands names to the loader's
// concurrent queue, the urgent-download path goes through the core's main-thread task queue; the callback and
// start-time maps are touched on the main thread only.
#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/asset/loader/ISubPackageLoader.h"
#include "framework/core/service/IDefaultSubpackageDownloadService.h"

namespace Vorex::Framework::Asset {

class AssetBundleLoaderSubpackage {
public:
    using Service = Core::Service::IDefaultSubpackageDownloadService;
    using ErrorType = Core::Service::Http::ErrorType;
    using Tags = std::vector<std::string>;
    // Puts a bundle name into the loader's queue of bundles whose urgent download ended (any thread).
    using BundleArrived = std::function<void(const std::string& bundleName)>;

    static constexpr const char* kSyncLoadMissing = "[vorex asset] sync Load: {0} failed, bundle: {1} not exit！";
    static constexpr const char* kLocalBundleNotReady = "[vorex asset] LoadAsset:{0} local bundle file {1} not ready";
    static constexpr const char* kResInfoMissing = "can not find res info in subpackage,res:";
    static constexpr const char* kUrgentNoCallbackBegin = "urgent res(";
    static constexpr const char* kUrgentNoCallbackEnd = ") download finish,but can not find callback.";
    static constexpr const char* kUrgentFailed = "urgent res({0}) download failed. HttpError: {1}";
    static constexpr const char* kUseSubpackageFalse = "The setting \"useSubpackage\" is false, please check it.";
    static constexpr const char* kNotEnableSubpackage = "Asset Not enable subpackage";
    static constexpr const char* kUrlsEmpty = "Urls cannot be null or empty.";
    static constexpr const char* kRemoteUrlEmpty =
        "The remote Url list is empty! Please provide at least one subpackage url address while building.";
    static constexpr const char* kNoSubpackageInUrl = "The first old remote Url list doesn't contain \"subpackage\".";
    static constexpr const char* kSubpackageKeyword = "subpackage";
    static constexpr const char* k404Begin = "404错误 当前下载地址: (";
    static constexpr const char* k404End = ") 未找到文件!";
    static constexpr const char* kNoBackgroundSupport =
        "Cur APP Don't Support Background Download, You Can't Set AllowDownloadInBackground，Otherwise You Can Set "
        "isSupportBackgroundDownload Yes In Build Window Or Use Command Line Arg：SUPPORT_BACKGROUND_DOWNLOAD Set "
        "isSupportBackgroundDownload Yes";
    static constexpr std::int32_t kRemoteStatusTimeoutMs = 3000;

    // The live address list of the settings (the one the service downloads from), asked for at each use.
    using RemoteUrls = std::function<std::vector<std::string>&()>;

    // `service` null: subpackages are off. `chunkListName` gives the subpackage catalogue's chunk-list file name.
    AssetBundleLoaderSubpackage(std::shared_ptr<Service> service, RemoteUrls remoteURL,
                                std::function<std::optional<std::string>()> chunkListName);

    const std::shared_ptr<Service>& DownloadService() const { return _downloadService; }

    // --- remote loads ---
    // The sync bundle load's step for a bundle with no local file: an urgent download of the substitute (when
    // given) or of the bundle, whose end hands the bundle's name to `arrived`; the error observer is told.
    void RemoteLoadForSyncLoad(const std::string& assetPath, const std::string& bundleName,
                               const std::optional<std::string>& substitute, const BundleArrived& arrived);
    void AddUrgentResDownloadTask(const std::string& res, ISubPackageLoader::UrgentResDownloadCallback callback);
    void SetUrgentResDownloadObserver(ISubPackageLoader::UrgentResDownloadObserver observer);
    void SetAssetLoadExceptionObserver(ISubPackageLoader::AssetLoadExceptionObserver observer);
    // Size 0 with the line logged when the resource is unknown.
    void GetSubpackageResInfo(const std::string& res, bool& isBundle, std::int32_t& crc32, std::uint32_t& size,
                              std::string& chunk, std::int64_t& from, std::vector<std::string>& tags);

    // --- addresses ---
    void SetCdnUrl(const std::string& urls);
    void SetCdnUrl(const std::vector<std::string>& urls);
    void ReplaceCdnUrlHost(const std::string& hosts);
    void CheckRemoteFileStatus(ISubPackageLoader::RemoteFileStatusCallback callback);

    // --- forwarded ---
    void DownloadSubpackage(std::int32_t maxDownloadingTask, SubpackageProgressCallback progressCallback,
                            double limitSpeed, bool isBWBXMode, const Tags& tags);
    void AppendDownloadTags(std::int32_t maxDownloadingTask, SubpackageProgressCallback progressCallback,
                            double limitSpeed, bool isBWBXMode, const Tags& tags);
    void PauseDownloading();
    void SetSucNotificationStr(const std::string& text);
    void SetFailNotificationStr(const std::string& text);
    void SetKeepAliveNotificationStr(const std::string& text);
    void SetShowBackgroundDownloadProgress(bool show, const std::string& downloadingNotificationStr,
                                           const std::string& carrierDataNetworkNotificationStr,
                                           bool appendDownloadSpeed);
    void SetLimitSpeed(double limitSpeed);
    std::optional<ISubPackageLoader::TagSizes> GetTag2SizeDic(bool includeOptional);
    bool IsSubpackageReady(const std::optional<std::string>& tag);
    bool IsHardDiskEnough(const Tags& tags);
    double CalcUnCompleteChunkSizeForTag(const std::string& tag);
    double GetSizeToDownloadOfTag(const std::string& tag);
    double GetTagSize(const std::string& tag);
    void BeginBatchRemoteLoading(float timeout);
    void EndBatchRemoteLoading();
    void SetTagStatusObserver(ISubPackageLoader::TagStatusObserver observer);
    void GetSubPackageSize(double& totalSize, double& completeSize, bool includeOptional);
    void AddPercentNotification(const std::string& tag, std::int32_t percent, const std::string& notificationStr);
    void ClearPercentNotification(const std::string& tag);
    void ClearPercentNotification();
    void SetKeepAliveMusicVolum(float volume);
    void SetCustomKeepAliveMusicClips(const std::string& clips);
    void SetNotificationSmallIcon(const std::string& name, const std::string& type, std::int32_t r, std::int32_t g,
                                  std::int32_t b);
    void SetNetworkStatusObseverUrls(const std::string& urls);
    void TryCheckNotificationPermission(ISubPackageLoader::PermissionCallback callback);
    void JumpNotificationPermissionSetting();
    void CancelDownloadOptionalTag(const std::string& tag);
    void ChangeOptionalTagState(const std::string& tag, std::int32_t type);
    void DisposeTagData(const std::string& tag);
    void OnDeleteRedundantFile();
    std::int32_t GetOptionalTagState(const std::string& tag);
    std::optional<std::vector<std::string>> GetAllOptionalTags();
    std::optional<ISubPackageLoader::ResFileTags> GetOptionalResFile2TagsDic();
    std::shared_ptr<Subpackage::OptionalTagInfo> GetOptionalTagInfoData(const std::string& tag);
    void SetAutoCompleteRequiredTags(bool value);
    void ResumePreDownload();
    void CancelPreDownload();

    // --- stored choices, also forwarded ---
    void SetCarrierDataNetworkDownloading(bool allowed);
    bool GetCarrierDataNetworkDownloadingAllowed();
    void SetAllowDownloadInBackground(bool allowed);
    bool IsBackgroundDownloadAllowed();
    void SetIsAutoRetryDownloading(bool value);
    bool GetIsAutoRetryDownloading();

    static void DummyBundleDownloadCallback(const std::string& /*bundleName*/, ErrorType /*error*/) {}
    static void AddBundleToFreeWhitelist(const std::string& /*abName*/) {}

private:
    void UrgentResDownloadCallback(const std::string& res, ErrorType error);
    void CheckRemoteStatusRecursive(ISubPackageLoader::RemoteFileStatusCallback callback, std::int32_t timeout,
                                    std::size_t index);
    // True with a service; otherwise the warning is logged.
    bool HasService() const;
    void NotifyUrgent(bool start, const std::string& res, float elapsed, const std::optional<std::string>& message);

    std::shared_ptr<Service> _downloadService;
    RemoteUrls remoteURL;
    std::function<std::optional<std::string>()> chunkListName;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true); // posted tasks run only while this lives
    std::optional<std::unordered_map<std::string, std::vector<ISubPackageLoader::UrgentResDownloadCallback>>>
        _urgentResDownloadDict;
    std::optional<std::unordered_map<std::string, std::chrono::steady_clock::time_point>>
        _urgentResDownloadStartTimeDict;
    ISubPackageLoader::UrgentResDownloadObserver urgentObserver;
    ISubPackageLoader::AssetLoadExceptionObserver errorObserver;
};

} // namespace Vorex::Framework::Asset
