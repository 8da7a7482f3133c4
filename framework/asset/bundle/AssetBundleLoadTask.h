// framework/asset/bundle/AssetBundleLoadTask.h
//
// AssetBundleLoadTask — the asynchronous load of one bundle file for the bundle loader: opened in place from the
// built-in package or from writable storage (its access time touched when asked), or first fetched by an urgent
// download of the subpackage service when it is not on the device. A task holds the tasks of the bundles its
// bundle depends on and is done only when all of them are (sticky). The file opened or downloaded is the
// substitute's when one is set.
// A remote load tells its observer twice: a start notice from Init and one end notice, always on the main thread
// through the hub's main-thread queue, also after a failed download.
// Threads: main thread, except FinishDownload (the download service's thread). FinishDownload writes the error
// fields first and publishes the step last with release order; the main thread reads the step with acquire.
#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "framework/asset/loader/AssetTypes.h"
#include "framework/core/service/IDefaultSubpackageDownloadService.h"

namespace Platform {
class AssetBundle;
class AssetBundleCreateRequest;
} // namespace Platform

namespace Vorex::Framework::Asset {

class AssetBundleLoadTask {
public:
    enum class LoadStep : std::int32_t { WaitingBundle = 0, WaitToCreateBundle = 1, LoadingBundle = 2, Done = 3 };
    // (started, asset path, bundle name, bundle size, seconds of download, error message or none)
    using RemoteLoadObserver = std::function<void(bool, const std::string&, const std::string&, std::int32_t, float,
                                                  const std::optional<std::string>&)>;
    using DownloadService = Core::Service::IDefaultSubpackageDownloadService;

    static constexpr const char* kBundleNotExist = "AssetBundleLoadTask bundle not exist: ";
    static constexpr const char* kNoExits = "AssetBundleLoader:No Exits ";
    static constexpr const char* kAccessTimeFailed = "{0} : modify access time failed {1}";
    static constexpr const char* kOpenRefused = "[vorex asset] the engine did not start the load of bundle file {0}";
    static constexpr const char* kNoBundleInfo = "[vorex asset] can not find bundle info in subpackage,bundleName:{0}";
    static constexpr const char* kNotInSubpackage = "{0} in download failed, because it not in subpackage";
    static constexpr const char* kChunkDownloadFailed = "{0} in Chunk:{1} download failed. HttpError: {2}";
    static constexpr const char* kFileMissingAfterDownload =
        "State Is WaitToCreateBundle But Can Not Find Bundle File,Path:";
    static constexpr const char* kIsDoneFailed = "AssetBundleLoadTask IsDone ";

    ~AssetBundleLoadTask();
    AssetBundleLoadTask(const AssetBundleLoadTask&) = delete;
    AssetBundleLoadTask& operator=(const AssetBundleLoadTask&) = delete;

    AssetBundleLoadTask(const std::string& bundleName, const std::optional<std::string>& variantBundleName,
                        std::int32_t offset, std::shared_ptr<DownloadService> downloadService, std::int32_t priority,
                        const std::string& assetPath, RemoteLoadObserver observer, bool allowAccessTimeModfied);

    void Init(const std::string& bundleName, const std::optional<std::string>& variantBundleName,
              std::shared_ptr<DownloadService> downloadService, std::int32_t priority, const std::string& assetPath,
              RemoteLoadObserver observer, std::int32_t offset);
    void ReSet();

    const std::optional<std::string>& BundleName() const { return _bundleName; }
    void AddDepBundleTask(const std::shared_ptr<AssetBundleLoadTask>& depTask) { _depLoadTask.push_back(depTask); }
    void SetCheckDoneByAssetBundle() { _checkDoneByAssetBundle = true; }
    bool IsDone();
    // For a synchronous load: runs this task's and its dependencies' steps now, checking by bundle (a downloaded
    // file is opened, an open in flight is finished at once), until the task is done. False, the task not done,
    // while one of them still waits on its download (IsRemoteLoading); the caller gives up or asks again.
    bool FinishOpenNow();
    void GetDepBundleTask(std::unordered_map<std::string, std::shared_ptr<AssetBundleLoadTask>>& taskDict);
    bool CheckSelfIsDone(bool isCheckAssetBundle);
    void NotifyRemoteLoadObserver();
    std::shared_ptr<Platform::AssetBundle> GetAssetBundle();
    float LoadProgress();
    float RawProgress() const;
    AssetLoadErrorType LoadErrorType() const { return _loadErrorType; }
    const std::optional<std::string>& ErrorMessage() const { return _errorMessage; }
    // Null `checkedSet`: a top-level call (the shared scratch set is used).
    bool IsRemoteLoading(std::unordered_set<std::string>* checkedSet = nullptr);
    // The urgent download's end; any thread.
    void FinishDownload(const std::string& bundleName, Core::Service::Http::ErrorType error);
    LoadStep Step() const { return static_cast<LoadStep>(_loadStep.load(std::memory_order_acquire)); }
    bool AllowAccessTimeModified() const { return _allowAccessTimeModified; }

private:
    const std::string& FileName() const { return _variantBundleName ? *_variantBundleName : *_bundleName; }
    void Touch(const std::string& path) const;
    void StartLoad(const std::string& path, std::uint64_t offset, std::optional<std::int32_t> priority);
    // The bundle fetched by an urgent download, then opened (WaitingBundle).
    void StartRemote(std::shared_ptr<DownloadService> downloadService, RemoteLoadObserver observer);

    std::optional<std::string> _bundleName;
    std::optional<std::string> _variantBundleName;
    std::vector<std::shared_ptr<AssetBundleLoadTask>> _depLoadTask;
    std::shared_ptr<Platform::AssetBundleCreateRequest> _createRequest;
    bool _isDone = false;
    std::atomic<bool> _bundleIsDone{false};
    bool _checkDoneByAssetBundle = false;
    std::unordered_map<std::string, std::shared_ptr<AssetBundleLoadTask>> _taskDict;
    AssetLoadErrorType _loadErrorType = AssetLoadErrorType::None; // written before _loadStep is published
    std::optional<std::string> _errorMessage;                     // likewise
    std::chrono::steady_clock::time_point _beginTime;
    float _druation = 0; // likewise
    std::string _assetPath;
    std::int32_t _bundleSize = 0;
    std::string _bundleChunk;
    RemoteLoadObserver _remoteLoadObserver;
    bool _notifiedToRemoteLoadObserver = false;
    std::atomic<bool> _isRemoteLoading{false};
    std::int32_t _offset = 0;
    bool _allowAccessTimeModified;
    std::atomic<std::int32_t> _loadStep{static_cast<std::int32_t>(LoadStep::LoadingBundle)};
    std::shared_ptr<DownloadService> _downloadService;
    // A writable copy being opened: the service that drops it when it does not open as a bundle and fetches it
    // again, once (cleared when used), with the observer the fetch is reported to.
    std::shared_ptr<DownloadService> _repairService;
    RemoteLoadObserver _repairObserver;
    // What a download callback or a queued notice reaches the task through: cleared (under its lock) by ReSet and
    // the destructor, so a late callback of a pooled or gone task does nothing.
    struct Alive {
        std::mutex mutex;
        AssetBundleLoadTask* task;
    };
    std::shared_ptr<Alive> m_alive;
};

} // namespace Vorex::Framework::Asset
