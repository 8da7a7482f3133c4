#include "framework/http/service/HttpDownloadService.h"

#include <exception>
#include <mutex>
#include <utility>

#include "framework/core/device/AndroidJNIUtil.h"
#include "framework/core/kernel/VorexCore.h"
#include "framework/core/service/ServiceFactory.h"
#include "framework/http/downloader/HttpDownloadLog.h"
#include "framework/http/downloader/bridge/AndroidJNIUtilBridge.h"
#include "framework/http/downloader/bridge/VorexCoreBridge.h"
#include "framework/http/service/DownloaderWrapper.h"
#include "framework/http/web/HttpManager.h"
#include "platform/async/Routine.h"
#include "platform/process/ProcessReset.h"

namespace Vorex::Framework::Http {

namespace Svc = Core::Service::Http;
using HttpDownloader::FromServiceErrorType;
using HttpDownloader::HttpDownloadLog;
using HttpDownloader::HttpDownloadManager;
using HttpDownloader::TaskCallback;
using HttpDownloader::ToServiceErrorType;
using HttpDownloader::Bridge::AndroidJNIUtilBridge;
using HttpDownloader::Bridge::VorexCoreBridge;

namespace {

std::atomic<bool> s_isInitBridgeMethod{false};

// The bridges themselves reset beside their slots; the next InitBridgeMethod fills them again.
[[maybe_unused]] const bool kResetRegistered = Platform::ProcessReset::Register(
    Platform::ProcessReset::Layer::FrameworkHttp, "HttpDownloadService", [] { s_isInitBridgeMethod = false; });

// The caller's callback of service error values as a manager callback of binding error values; the value passes
// unchanged. Keyed by the service's slot, so that registering it twice on one task counts once.
TaskCallback WrapCallback(const void* key, Svc::DownloadResultCallback callback) {
    return TaskCallback(key,
                        [callback = std::move(callback)](const std::string& name, HttpDownloader::ErrorType error) {
                            return callback ? callback(name, ToServiceErrorType(error)) : true;
                        });
}

} // namespace

void HttpDownloadService::Regist() {
    InitBridgeMethod();
    Core::Service::ServiceFactory::SetBuildHttpDownloadServiceFunc(&HttpDownloadService::Build);
    Core::Service::ServiceFactory::SetBuildHttpDownloaderFunc(DownloaderWrapper::GetBuilder());
    Core::Service::ServiceFactory::SetBuildHttpDownloaderFuncSingle(DownloaderWrapper::GetBuilder());
    Core::Service::ServiceFactory::SetHttpWebRequestService(HttpManager::Instance());
}

void HttpDownloadService::InitBridgeMethod() {
    if (s_isInitBridgeMethod.exchange(true))
        return;
    using Core::VorexCore;
    VorexCoreBridge::SetStartCoroutine(
        [](Platform::Routine routine) { return Platform::StartRoutine(VorexCore::InstancePtr(), std::move(routine)); });
    VorexCoreBridge::SetAddMainThreadTask(
        [](std::function<void()> action) { VorexCore::Instance().AddMainThreadTask(std::move(action)); });
    VorexCoreBridge::InitRegisterUpdate([](const Core::Action& a) { VorexCore::Instance().RegisterUpdate(a); });
    VorexCoreBridge::InitUnRegisterUpdate([](const Core::Action& a) { VorexCore::Instance().UnRegisterUpdate(a); });
    VorexCoreBridge::InitRegisterOnApplicationQuit(
        [](const Core::Action& a) { VorexCore::Instance().RegisterOnApplicationQuit(a); });
    VorexCoreBridge::InitUnRegisterOnApplicationQuit(
        [](const Core::Action& a) { VorexCore::Instance().UnRegisterOnApplicationQuit(a); });
    VorexCoreBridge::InitRegisterLateUpdate([](const Core::Action& a) { VorexCore::Instance().RegisterLateUpdate(a); });
    VorexCoreBridge::InitUnRegisterLateUpdate(
        [](const Core::Action& a) { VorexCore::Instance().UnRegisterLateUpdate(a); });
    VorexCoreBridge::InitRegisterOnApplicationFocus(
        [](const Core::ActionOf<bool>& a) { VorexCore::Instance().RegisterOnApplicationFocus(a); });
    VorexCoreBridge::InitUnRegisterOnApplicationFocus(
        [](const Core::ActionOf<bool>& a) { VorexCore::Instance().UnRegisterOnApplicationFocus(a); });
    AndroidJNIUtilBridge::SetAttachCurrentThread([] { Core::AndroidJNIUtil::AttachCurrentThread(); });
    AndroidJNIUtilBridge::SetDetachCurrentThread([] { Core::AndroidJNIUtil::DetachCurrentThread(); });
}

bool HttpDownloadService::IsBridgeMethodInited() {
    return s_isInitBridgeMethod.load();
}

std::shared_ptr<Svc::IDefaultHttpDownloadService>
HttpDownloadService::Build(Svc::BaseUrlsFunc baseUrlsFunc, Svc::DownloadResultCallback urgentCallback,
                           Svc::DownloadResultCallback normalCallback) {
    return std::make_shared<HttpDownloadService>(std::move(baseUrlsFunc), std::move(urgentCallback),
                                                 std::move(normalCallback));
}

HttpDownloadManager::BaseUrlsFunc HttpDownloadService::AdaptBaseUrlsFunc(Svc::BaseUrlsFunc baseUrlsFunc) {
    struct Last {
        std::mutex lock;
        HttpDownloadManager::UrlList list; // under lock
    };
    auto last = std::make_shared<Last>();
    return [baseUrlsFunc = std::move(baseUrlsFunc), last]() -> HttpDownloadManager::UrlList {
        std::vector<std::string> urls = baseUrlsFunc ? baseUrlsFunc() : std::vector<std::string>{};
        std::lock_guard lock(last->lock);
        if (!last->list || *last->list != urls)
            last->list = std::make_shared<const std::vector<std::string>>(std::move(urls));
        return last->list;
    };
}

HttpDownloadService::HttpDownloadService(Svc::BaseUrlsFunc baseUrlsFunc, Svc::DownloadResultCallback urgentCallback,
                                         Svc::DownloadResultCallback normalCallback)
    : _urgentCallback(WrapCallback(&_urgentCallback, std::move(urgentCallback))),
      _normalCallback(WrapCallback(&_normalCallback, std::move(normalCallback))) {
    // A service built without Regist still reaches the hub for the manager's focus and quit handlers.
    InitBridgeMethod();
    _downloadManager = HttpDownloadManager::Create(AdaptBaseUrlsFunc(std::move(baseUrlsFunc)),
                                                   kDefaultSucNotificationStr, kDefaultFailNotificationStr);
}

HttpDownloadService::~HttpDownloadService() {
    try {
        Dispose();
    } catch (const std::exception& e) {
        HttpDownloadLog::LogErrorMsg(HttpDownloadLog::ExceptionText(e));
    }
}

void HttpDownloadService::Dispose() {
    if (m_disposed.exchange(true))
        return;
    _downloadManager->Dispose();
}

Svc::State HttpDownloadService::CurState() {
    return static_cast<Svc::State>(static_cast<std::int32_t>(_downloadManager->CurState()));
}

Svc::PauseStateReason HttpDownloadService::PauseReason() {
    return static_cast<Svc::PauseStateReason>(static_cast<std::int32_t>(_downloadManager->PauseReason()));
}

void HttpDownloadService::Download(const std::string& resName, const std::string& relativeUrlPath,
                                   std::int32_t pathPrefixHandle, const std::vector<std::string>& savePath,
                                   std::int64_t from, std::int64_t to, std::int32_t crc32) {
    _downloadManager->Download(resName, relativeUrlPath, pathPrefixHandle, savePath, from, to, crc32, _normalCallback);
}

void HttpDownloadService::Download(const std::string& resName, const std::string& relativeUrlPath,
                                   std::int32_t pathPrefixHandle, const std::vector<std::string>& savePath,
                                   std::int64_t from, std::int64_t to, const std::string& md5) {
    _downloadManager->Download(resName, relativeUrlPath, pathPrefixHandle, savePath, from, to, md5, _normalCallback);
}

void HttpDownloadService::Download(std::shared_ptr<Svc::IHttpDownloadParam> param) {
    if (!param) {
        HttpDownloadLog::LogErrorMsg("Download: no download parameter");
        return;
    }
    _downloadManager->Download(std::make_shared<SingleTaskAdapter>(std::move(param), _normalCallback, false));
}

void HttpDownloadService::Download(const std::vector<std::shared_ptr<Svc::IHttpDownloadParam>>& paramList) {
    std::vector<HttpDownloader::TaskPtr> taskList;
    taskList.reserve(paramList.size());
    for (const auto& param : paramList) {
        if (param)
            taskList.push_back(std::make_shared<SingleTaskAdapter>(param, _normalCallback, false));
        else
            HttpDownloadLog::LogErrorMsg("Download: no download parameter");
    }
    _downloadManager->Download(taskList);
}

void HttpDownloadService::DownloadUrgent(const std::string& resName, const std::string& relativeUrlPath,
                                         std::int32_t pathPrefixHandle, const std::vector<std::string>& savePath,
                                         std::int64_t from, std::int64_t to, std::int32_t crc32) {
    _downloadManager->DownloadUrgent(resName, relativeUrlPath, pathPrefixHandle, savePath, from, to, crc32,
                                     _urgentCallback);
}

void HttpDownloadService::DownloadUrgent(const std::string& resName, const std::string& relativeUrlPath,
                                         std::int32_t pathPrefixHandle, const std::vector<std::string>& savePath,
                                         std::int64_t from, std::int64_t to, const std::string& md5) {
    _downloadManager->DownloadUrgent(resName, relativeUrlPath, pathPrefixHandle, savePath, from, to, md5,
                                     _urgentCallback);
}

void HttpDownloadService::DownloadUrgent(std::shared_ptr<Svc::IHttpDownloadParam> param) {
    if (!param) {
        HttpDownloadLog::LogErrorMsg("DownloadUrgent: no download parameter");
        return;
    }
    _downloadManager->DownloadUrgent(std::make_shared<SingleTaskAdapter>(std::move(param), _urgentCallback, true));
}

void HttpDownloadService::SetLimitSpeed(std::int64_t speed) {
    HttpDownloadManager::SetLimitSpeed(speed);
}
void HttpDownloadService::SetKeepAliveMusicVolum(float volum) {
    HttpDownloadManager::SetKeepAliveMusicVolum(volum);
}
void HttpDownloadService::SetCustomKeepAliveMusicClips(const std::string& clips) {
    HttpDownloadManager::SetCustomKeepAliveMusicClips(clips);
}
void HttpDownloadService::SetNotificationSmallIcon(const std::string& name, const std::string& type, std::int32_t r,
                                                   std::int32_t g, std::int32_t b) {
    HttpDownloadManager::SetNotificationSmallIcon(name, type, r, g, b);
}
void HttpDownloadService::SetNetworkStatusObseverUrls(const std::string& urls) {
    HttpDownloadManager::SetNetworkStatusObseverUrls(urls);
}
void HttpDownloadService::TryCheckNotificationPermission(std::function<void(bool)> callback) {
    HttpDownloadManager::TryCheckNotificationPermission(callback);
}
void HttpDownloadService::JumpNotificationPermissionSetting() {
    HttpDownloadManager::JumpNotificationPermissionSetting();
}
std::int32_t HttpDownloadService::ShowNotification(const std::string& str) {
    return HttpDownloadManager::ShowNotification(str);
}
std::int32_t HttpDownloadService::ShowNotification(std::int32_t id, const std::string& str) {
    return HttpDownloadManager::ShowNotification(id, str);
}
std::int32_t HttpDownloadService::ShowProgressNotification(const std::string& title, const std::string& desc,
                                                           std::int32_t max, std::int32_t progress,
                                                           bool indeterminate) {
    return HttpDownloadManager::ShowProgressNotification(title, desc, max, progress, indeterminate);
}
void HttpDownloadService::CancelNotification(std::int32_t id) {
    HttpDownloadManager::CancelNotification(id);
}
void HttpDownloadService::CancelNotification() {
    HttpDownloadManager::CancelNotification();
}
std::int32_t HttpDownloadService::SetDownloadPathPrefix(const std::string& pathPrefix) {
    return HttpDownloadManager::SetDownloadPathPrefix(pathPrefix);
}
void HttpDownloadService::RemoveDownloadPathPrefix(std::int32_t pathPrefixHandle) {
    HttpDownloadManager::RemoveDownloadPathPrefix(pathPrefixHandle);
}
void HttpDownloadService::CheckUrlMultipleRangeSupportCount(const std::vector<std::string>& urls,
                                                            std::function<void()> callback) {
    std::optional<Core::Action> action;
    if (callback)
        action = Core::Action(std::move(callback));
    HttpDownloadManager::CheckUrlMultipleRangeSupportCount(urls, action);
}
void HttpDownloadService::SetBaseUrlsFunc(Svc::BaseUrlsFunc baseUrlsFunc) {
    _downloadManager->SetBaseUrlsFunc(AdaptBaseUrlsFunc(std::move(baseUrlsFunc)));
}

} // namespace Vorex::Framework::Http
