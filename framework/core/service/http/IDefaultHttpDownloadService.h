// framework/core/service/http/IDefaultHttpDownloadService.h
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/service/http/HttpServiceTypes.h"
#include "framework/core/service/http/IHttpDownloadParam.h"

namespace Vorex::Core::Service::Http {

using BaseUrlsFunc = std::function<std::vector<std::string>()>;
// (resource name, error flags) -> whether the manager is done with the task.
using DownloadResultCallback = std::function<bool(const std::string&, ErrorType)>;

// The queued download service.
class IDefaultHttpDownloadService {
public:
    virtual ~IDefaultHttpDownloadService() = default;
    virtual bool IsDone() = 0;
    virtual std::int64_t CompleteSize() = 0;
    virtual std::int32_t ThreadLimit() = 0;
    virtual std::string SucNotificationStr() = 0;
    virtual void SetSucNotificationStr(const std::string& value) = 0;
    virtual std::string FailNotificationStr() = 0;
    virtual void SetFailNotificationStr(const std::string& value) = 0;
    virtual State CurState() = 0;
    virtual PauseStateReason PauseReason() = 0;
    virtual bool IsInBackground() = 0;
    virtual void Download(const std::string& resName, const std::string& relativeUrlPath, std::int32_t pathPrefixHandle,
                          const std::vector<std::string>& savePath, std::int64_t from, std::int64_t to,
                          std::int32_t crc32) = 0;
    virtual void Download(const std::string& resName, const std::string& relativeUrlPath, std::int32_t pathPrefixHandle,
                          const std::vector<std::string>& savePath, std::int64_t from, std::int64_t to,
                          const std::string& md5) = 0;
    virtual void Download(std::shared_ptr<IHttpDownloadParam> param) = 0;
    virtual void Download(const std::vector<std::shared_ptr<IHttpDownloadParam>>& paramList) = 0;
    virtual void DownloadUrgent(const std::string& resName, const std::string& relativeUrlPath,
                                std::int32_t pathPrefixHandle, const std::vector<std::string>& savePath,
                                std::int64_t from, std::int64_t to, std::int32_t crc32) = 0;
    virtual void DownloadUrgent(const std::string& resName, const std::string& relativeUrlPath,
                                std::int32_t pathPrefixHandle, const std::vector<std::string>& savePath,
                                std::int64_t from, std::int64_t to, const std::string& md5) = 0;
    virtual void DownloadUrgent(std::shared_ptr<IHttpDownloadParam> param) = 0;
    virtual void Start() = 0;
    virtual void Abort() = 0;
    virtual void ClearAllTasks() = 0;
    virtual void SetThreadLimit(std::int32_t threadNum) = 0;
    virtual void SetIsLimitSpeed(bool isLimit) = 0;
    virtual void SetAllowDownloadInBackground(bool allow) = 0;
    virtual void SetAllowCarrierDataNetworkDownload(bool allow) = 0;
    virtual void SetKeepAliveNotificationStr(const std::string& str) = 0;
    virtual void SetLimitSpeed(std::int64_t speed) = 0;
    virtual void SetKeepAliveMusicVolum(float volum) = 0;
    virtual void SetCustomKeepAliveMusicClips(const std::string& clips) = 0;
    virtual void SetNotificationSmallIcon(const std::string& name, const std::string& type, std::int32_t r,
                                          std::int32_t g, std::int32_t b) = 0;
    virtual void SetNetworkStatusObseverUrls(const std::string& urls) = 0;
    virtual void TryCheckNotificationPermission(std::function<void(bool)> callback) = 0;
    virtual void JumpNotificationPermissionSetting() = 0;
    virtual std::int32_t ShowNotification(const std::string& str) = 0;
    virtual std::int32_t ShowNotification(std::int32_t id, const std::string& str) = 0;
    virtual std::int32_t ShowProgressNotification(const std::string& title, const std::string& desc, std::int32_t max,
                                                  std::int32_t progress, bool indeterminate) = 0;
    virtual void CancelNotification(std::int32_t id) = 0;
    virtual void CancelNotification() = 0;
    virtual bool LowConsumptionMode() = 0;
    virtual void SetLowConsumptionMode(bool value) = 0;
    virtual std::int32_t SetDownloadPathPrefix(const std::string& pathPrefix) = 0;
    virtual void RemoveDownloadPathPrefix(std::int32_t pathPrefixHandle) = 0;
    virtual void CheckUrlMultipleRangeSupportCount(const std::vector<std::string>& urls,
                                                   std::function<void()> callback) = 0;
    virtual void SetBaseUrlsFunc(BaseUrlsFunc baseUrlsFunc) = 0;
    virtual void Dispose() = 0;
};

} // namespace Vorex::Core::Service::Http
