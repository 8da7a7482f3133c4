// framework/http/service/HttpDownloadService.h
//
// HttpDownloadService — the queued download service (IDefaultHttpDownloadService): a thin facade over one
// HttpDownloadManager that it owns. Regist() installs the HTTP builders and the web-request service in the
// ServiceFactory and fills the hooks through which the download code reaches the core (VorexCoreBridge,
// AndroidJNIUtilBridge) and the core reaches the binding (HttpBridge).
//
// The service's ErrorType, State and PauseStateReason (Vorex::Core::Service::Http) and the download subsystem's own
// enumerations are distinct types with equal values; they cross here through explicit conversions, unchanged.
// The caller's base-URL function returns a list by value; the service hands the manager the same list object
// while the content stays the same, so the manager's URL cache lives as long as the mirrors do not change.
//
// Threads: Regist and construction on the main thread (the core hub must exist). The result callbacks run where
// the manager delivers them (its worker, or a thread calling Abort or ClearAllTasks), never switched by the
// service.
#pragma once
#include <atomic>
#include <memory>

#include "framework/core/service/http/IDefaultHttpDownloadService.h"
#include "framework/http/manager/HttpDownloadManager.h"
#include "framework/http/service/SingleTaskAdapter.h"

namespace Vorex::Framework::Http {

class HttpDownloadService : public Vorex::Core::Service::Http::IDefaultHttpDownloadService {
public:
    using SingleTaskAdapter = Http::SingleTaskAdapter;

    static constexpr const char* kDefaultSucNotificationStr = "Download Succeeded";
    static constexpr const char* kDefaultFailNotificationStr = "Download Failed";

    // Bridge hooks (once), the service and downloader builders, and the web-request service.
    static void Regist();
    // Fills VorexCoreBridge with the hub's operations and AndroidJNIUtilBridge with AndroidJNIUtil's, once.
    static void InitBridgeMethod();
    static bool IsBridgeMethodInited();

    static std::shared_ptr<Vorex::Core::Service::Http::IDefaultHttpDownloadService>
    Build(Vorex::Core::Service::Http::BaseUrlsFunc baseUrlsFunc,
          Vorex::Core::Service::Http::DownloadResultCallback urgentCallback,
          Vorex::Core::Service::Http::DownloadResultCallback normalCallback);

    HttpDownloadService(Vorex::Core::Service::Http::BaseUrlsFunc baseUrlsFunc,
                        Vorex::Core::Service::Http::DownloadResultCallback urgentCallback,
                        Vorex::Core::Service::Http::DownloadResultCallback normalCallback);
    // Disposes the manager when not disposed; an error there is logged (a destructor cannot pass it on).
    ~HttpDownloadService() override;

    bool IsDone() override { return _downloadManager->IsDone(); }
    std::int64_t CompleteSize() override { return _downloadManager->CompleteSize(); }
    std::int32_t ThreadLimit() override { return _downloadManager->ThreadLimit(); }
    std::string SucNotificationStr() override { return _downloadManager->SucNotificationStr(); }
    void SetSucNotificationStr(const std::string& value) override { _downloadManager->SetSucNotificationStr(value); }
    std::string FailNotificationStr() override { return _downloadManager->FailNotificationStr(); }
    void SetFailNotificationStr(const std::string& value) override { _downloadManager->SetFailNotificationStr(value); }
    Vorex::Core::Service::Http::State CurState() override;
    Vorex::Core::Service::Http::PauseStateReason PauseReason() override;
    bool IsInBackground() override { return _downloadManager->IsInBackground(); }
    void Download(const std::string& resName, const std::string& relativeUrlPath, std::int32_t pathPrefixHandle,
                  const std::vector<std::string>& savePath, std::int64_t from, std::int64_t to,
                  std::int32_t crc32) override;
    void Download(const std::string& resName, const std::string& relativeUrlPath, std::int32_t pathPrefixHandle,
                  const std::vector<std::string>& savePath, std::int64_t from, std::int64_t to,
                  const std::string& md5) override;
    void Download(std::shared_ptr<Vorex::Core::Service::Http::IHttpDownloadParam> param) override;
    void
    Download(const std::vector<std::shared_ptr<Vorex::Core::Service::Http::IHttpDownloadParam>>& paramList) override;
    void DownloadUrgent(const std::string& resName, const std::string& relativeUrlPath, std::int32_t pathPrefixHandle,
                        const std::vector<std::string>& savePath, std::int64_t from, std::int64_t to,
                        std::int32_t crc32) override;
    void DownloadUrgent(const std::string& resName, const std::string& relativeUrlPath, std::int32_t pathPrefixHandle,
                        const std::vector<std::string>& savePath, std::int64_t from, std::int64_t to,
                        const std::string& md5) override;
    void DownloadUrgent(std::shared_ptr<Vorex::Core::Service::Http::IHttpDownloadParam> param) override;
    void Start() override { _downloadManager->Start(); }
    void Abort() override { _downloadManager->Abort(); }
    void ClearAllTasks() override { _downloadManager->ClearAllTasks(); }
    void SetThreadLimit(std::int32_t threadNum) override { _downloadManager->SetThreadLimit(threadNum); }
    void SetIsLimitSpeed(bool isLimit) override { _downloadManager->SetIsLimitSpeed(isLimit); }
    void SetAllowDownloadInBackground(bool allow) override { _downloadManager->SetAllowDownloadInBackground(allow); }
    void SetAllowCarrierDataNetworkDownload(bool allow) override {
        _downloadManager->SetAllowCarrierDataNetworkDownload(allow);
    }
    void SetKeepAliveNotificationStr(const std::string& str) override {
        _downloadManager->SetKeepAliveNotificationStr(str);
    }
    void SetLimitSpeed(std::int64_t speed) override;
    void SetKeepAliveMusicVolum(float volum) override;
    void SetCustomKeepAliveMusicClips(const std::string& clips) override;
    void SetNotificationSmallIcon(const std::string& name, const std::string& type, std::int32_t r, std::int32_t g,
                                  std::int32_t b) override;
    void SetNetworkStatusObseverUrls(const std::string& urls) override;
    void TryCheckNotificationPermission(std::function<void(bool)> callback) override;
    void JumpNotificationPermissionSetting() override;
    std::int32_t ShowNotification(const std::string& str) override;
    std::int32_t ShowNotification(std::int32_t id, const std::string& str) override;
    std::int32_t ShowProgressNotification(const std::string& title, const std::string& desc, std::int32_t max,
                                          std::int32_t progress, bool indeterminate) override;
    void CancelNotification(std::int32_t id) override;
    void CancelNotification() override;
    bool LowConsumptionMode() override { return _downloadManager->LowConsumptionMode(); }
    void SetLowConsumptionMode(bool value) override { _downloadManager->SetLowConsumptionMode(value); }
    std::int32_t SetDownloadPathPrefix(const std::string& pathPrefix) override;
    void RemoveDownloadPathPrefix(std::int32_t pathPrefixHandle) override;
    void CheckUrlMultipleRangeSupportCount(const std::vector<std::string>& urls,
                                           std::function<void()> callback) override;
    void SetBaseUrlsFunc(Vorex::Core::Service::Http::BaseUrlsFunc baseUrlsFunc) override;
    void Dispose() override;

    // The manager behind the service.
    const std::shared_ptr<HttpDownloader::HttpDownloadManager>& Manager() const { return _downloadManager; }

    // The manager's list-object base-URL function over a caller's list-returning one.
    static HttpDownloader::HttpDownloadManager::BaseUrlsFunc
    AdaptBaseUrlsFunc(Vorex::Core::Service::Http::BaseUrlsFunc baseUrlsFunc);

private:
    HttpDownloader::TaskCallback _urgentCallback;
    HttpDownloader::TaskCallback _normalCallback;
    std::shared_ptr<HttpDownloader::HttpDownloadManager> _downloadManager;
    std::atomic<bool> m_disposed{false};
};

} // namespace Vorex::Framework::Http
