#include "framework/core/service/ServiceFactory.h"

#include <utility>

#include "framework/core/service/RequireSlot.h"
#include "platform/process/ProcessReset.h"

namespace Vorex::Core::Service {
namespace {

// Filled on the main thread at start-up, before readers run.
struct Slots {
    SubpackageServiceBuilder subpackageServiceBuilder;
    std::function<void()> clearReadyTagFolder;
    OptionalPackageStateFunc optionalPackageState;
    HttpDownloadServiceBuilder httpDownloadServiceBuilder;
    HttpDownloaderBuilder httpDownloaderBuilder;
    HttpDownloaderSingleBuilder httpDownloaderSingleBuilder;
    std::shared_ptr<Http::IDefaultHttpWebRequestService> webRequestService;
};

Slots& S() {
    static Slots slots;
    return slots;
}

[[maybe_unused]] const bool kResetRegistered = Platform::ProcessReset::Register(
    Platform::ProcessReset::Layer::FrameworkCore, "ServiceFactory", [] { S() = Slots{}; });

} // namespace

void ServiceFactory::SetBuildSubpackageDownloadServiceFunc(SubpackageServiceBuilder func) {
    S().subpackageServiceBuilder = std::move(func);
}
std::shared_ptr<IDefaultSubpackageDownloadService> ServiceFactory::GetSubpackageDownloadService() {
    return RequireSlot(S().subpackageServiceBuilder, kNoSubpackageService)();
}

void ServiceFactory::SetClearSubpackageReadyTagFolder(std::function<void()> action) {
    S().clearReadyTagFolder = std::move(action);
}
void ServiceFactory::ClearSubpackageReadyTagFolder() {
    RequireSlot(S().clearReadyTagFolder, kNoClearReadyTagFolder)();
}

void ServiceFactory::SetOptionalPackageExistFunc(OptionalPackageStateFunc action) {
    S().optionalPackageState = std::move(action);
}
OptionalTagState ServiceFactory::GetOptionalPackageExistFunc(const std::string& tagName) {
    return RequireSlot(S().optionalPackageState, kNoOptionalPackageExist)(tagName);
}

void ServiceFactory::SetBuildHttpDownloadServiceFunc(HttpDownloadServiceBuilder func) {
    S().httpDownloadServiceBuilder = std::move(func);
}
std::shared_ptr<Http::IDefaultHttpDownloadService>
ServiceFactory::GetHttpDownloadService(Http::BaseUrlsFunc baseUrlsFunc, Http::DownloadResultCallback urgentCallback,
                                       Http::DownloadResultCallback normalCallback) {
    return RequireSlot(S().httpDownloadServiceBuilder, kNoHttpDownloadService)(
        std::move(baseUrlsFunc), std::move(urgentCallback), std::move(normalCallback));
}

void ServiceFactory::SetBuildHttpDownloaderFunc(HttpDownloaderBuilder func) {
    S().httpDownloaderBuilder = std::move(func);
}
std::shared_ptr<Http::IDefaultHttpDownloader> ServiceFactory::GetDefaultHttpDownloader(
    const std::vector<std::string>& sourceUrls, const std::vector<std::int32_t>& pathPrefixHandle,
    const std::vector<std::vector<std::string>>& savePathList, const std::vector<std::int64_t>& fromList,
    const std::vector<std::int64_t>& toList, const std::vector<std::string>& md5List,
    const std::vector<std::int32_t>& crc32List, std::int32_t threadLimit, bool enableSpeedLimit,
    std::function<void(bool)> callback) {
    return RequireSlot(S().httpDownloaderBuilder, kNoHttpDownloader)(
        {sourceUrls, Http::ZipDownloadItems(savePathList, pathPrefixHandle, fromList, toList, md5List, crc32List),
         threadLimit, enableSpeedLimit, std::move(callback)});
}

void ServiceFactory::SetBuildHttpDownloaderFuncSingle(HttpDownloaderSingleBuilder func) {
    S().httpDownloaderSingleBuilder = std::move(func);
}
std::shared_ptr<Http::IDefaultHttpDownloader> ServiceFactory::GetDefaultHttpDownloaderSingle(
    const std::vector<std::string>& sourceUrls, std::int32_t pathPrefixHandle, const std::vector<std::string>& savePath,
    std::int64_t from, std::int64_t to, const std::string& md5, std::int32_t crc32, std::int32_t threadLimit,
    bool enableSpeedLimit, std::function<void(bool)> callback) {
    return RequireSlot(S().httpDownloaderSingleBuilder,
                       kNoHttpDownloader)({sourceUrls,
                                           {{pathPrefixHandle, savePath, from, to, {crc32, md5}}},
                                           threadLimit,
                                           enableSpeedLimit,
                                           std::move(callback)});
}

void ServiceFactory::SetHttpWebRequestService(std::shared_ptr<Http::IDefaultHttpWebRequestService> service) {
    S().webRequestService = std::move(service);
}
std::shared_ptr<Http::IDefaultHttpWebRequestService> ServiceFactory::GetHttpWebRequestService() {
    return RequireSlot(S().webRequestService, kNoHttpWebRequestService);
}

} // namespace Vorex::Core::Service
