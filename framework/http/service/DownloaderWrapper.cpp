#include "framework/http/service/DownloaderWrapper.h"

#include <atomic>
#include <exception>
#include <utility>

#include "framework/core/service/HttpBridge.h"
#include "framework/http/downloader/HttpDownloadLog.h"
#include "platform/process/ProcessReset.h"

namespace Vorex::Framework::Http {

using Dl = HttpDownloader::HttpDownloader;
using HttpDownloader::DownloadArg;
using HttpDownloader::HttpDownloadLog;

namespace {
std::atomic<bool> s_isInitBridgeMethod{false};

// HttpBridge's hooks reset beside them; the next InitBridgeMethod fills them again.
[[maybe_unused]] const bool kResetRegistered = Platform::ProcessReset::Register(
    Platform::ProcessReset::Layer::FrameworkHttp, "DownloaderWrapper", [] { s_isInitBridgeMethod = false; });
} // namespace

void DownloaderWrapper::InitBridgeMethod() {
    if (s_isInitBridgeMethod.exchange(true))
        return;
    using Core::Service::HttpBridge;
    HttpBridge::InitCalcRealDownloadSize(&Dl::CalcRealDownloadSize);
    HttpBridge::InitSetNetworkStatusObseverUrls(&Dl::SetNetworkStatusObseverUrls);
    HttpBridge::InitSetInvokeCallback(&Dl::SetInvokeCallback);
    HttpBridge::InitSetLimitSpeed(&Dl::SetLimitSpeed);
    HttpBridge::InitGenAndroidJavaClass(&Dl::GenAndroidJavaClass);
    HttpBridge::InitDisposeAndroidJavaClass(&Dl::DisposeAndroidJavaClass);
}

Core::Service::HttpDownloaderBuilder DownloaderWrapper::GetBuilder() {
    InitBridgeMethod();
    return [](Core::Service::Http::DownloadRequest request)
               -> std::shared_ptr<Core::Service::Http::IDefaultHttpDownloader> { return Build(std::move(request)); };
}

std::shared_ptr<DownloaderWrapper> DownloaderWrapper::Build(Core::Service::Http::DownloadRequest request) {
    auto arg = std::make_shared<DownloadArg>();
    arg->sourceUrls = std::move(request.sourceUrls);
    arg->items = std::move(request.items);
    arg->SetCallback(std::move(request.callback));
    arg->threadLimit = request.threadLimit;
    arg->enableSpeedLimit = request.enableSpeedLimit;
    return std::make_shared<DownloaderWrapper>(std::move(arg));
}

DownloaderWrapper::DownloaderWrapper(std::shared_ptr<DownloadArg> arg)
    : _downloader(std::make_unique<Dl>(std::move(arg))) {}

DownloaderWrapper::~DownloaderWrapper() {
    try {
        _downloader->Dispose();
    } catch (const std::exception& e) {
        HttpDownloadLog::LogErrorMsg(HttpDownloadLog::ExceptionText(e));
    }
}

} // namespace Vorex::Framework::Http
