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
    return [](const std::vector<std::string>& sourceUrls, const std::vector<std::int32_t>& pathPrefixHandle,
              const std::vector<std::vector<std::string>>& savePathList, const std::vector<std::int64_t>& fromList,
              const std::vector<std::int64_t>& toList, const std::vector<std::string>& md5List,
              const std::vector<std::int32_t>& crc32List, std::int32_t threadLimit, bool enableSpeedLimit,
              std::function<void(bool)> callback) -> std::shared_ptr<Core::Service::Http::IDefaultHttpDownloader> {
        return Build(sourceUrls, pathPrefixHandle, savePathList, fromList, toList, md5List, crc32List, threadLimit,
                     enableSpeedLimit, std::move(callback));
    };
}

Core::Service::HttpDownloaderSingleBuilder DownloaderWrapper::GetBuilderSingle() {
    InitBridgeMethod();
    return [](const std::vector<std::string>& sourceUrls, std::int32_t pathPrefixHandle,
              const std::vector<std::string>& savePath, std::int64_t from, std::int64_t to, const std::string& md5,
              std::int32_t crc32, std::int32_t threadLimit, bool enableSpeedLimit,
              std::function<void(bool)> callback) -> std::shared_ptr<Core::Service::Http::IDefaultHttpDownloader> {
        return BuildSingle(sourceUrls, pathPrefixHandle, savePath, from, to, md5, crc32, threadLimit, enableSpeedLimit,
                           std::move(callback));
    };
}

std::shared_ptr<DownloaderWrapper>
DownloaderWrapper::Build(const std::vector<std::string>& sourceUrls, const std::vector<std::int32_t>& pathPrefixHandle,
                         const std::vector<std::vector<std::string>>& savePathList,
                         const std::vector<std::int64_t>& fromList, const std::vector<std::int64_t>& toList,
                         const std::vector<std::string>& md5List, const std::vector<std::int32_t>& crc32List,
                         std::int32_t threadLimit, bool enableSpeedLimit, std::function<void(bool)> callback) {
    auto arg = std::make_shared<DownloadArg>();
    arg->sourceUrls = sourceUrls;
    arg->PathPrefixHandle = pathPrefixHandle;
    arg->SplitPathPartsList = savePathList;
    arg->SplitFromList = fromList;
    arg->SplitToList = toList;
    arg->SplitFileMd5List = md5List;
    arg->SplitFileCrc32List = crc32List;
    arg->SetCallback(std::move(callback));
    arg->threadLimit = threadLimit;
    arg->enableSpeedLimit = enableSpeedLimit;
    return std::make_shared<DownloaderWrapper>(std::move(arg));
}

std::shared_ptr<DownloaderWrapper>
DownloaderWrapper::BuildSingle(const std::vector<std::string>& sourceUrls, std::int32_t pathPrefixHandle,
                               const std::vector<std::string>& savePath, std::int64_t from, std::int64_t to,
                               const std::string& md5, std::int32_t crc32, std::int32_t threadLimit,
                               bool enableSpeedLimit, std::function<void(bool)> callback) {
    auto arg = std::make_shared<DownloadArg>();
    arg->PathPrefixHandle.push_back(pathPrefixHandle);
    arg->SplitPathPartsList.push_back(savePath);
    arg->SplitFromList.push_back(from);
    arg->SplitToList.push_back(to);
    arg->SplitFileMd5List.push_back(md5);
    arg->SplitFileCrc32List.push_back(crc32);
    arg->sourceUrls = sourceUrls;
    arg->SetCallback(std::move(callback));
    arg->threadLimit = threadLimit;
    arg->enableSpeedLimit = enableSpeedLimit;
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
