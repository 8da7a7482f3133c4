// framework/core/service/ServiceFactory.h
//
// ServiceFactory — the registry through which the framework's services find their implementations without
// depending on them. The implementing side fills each slot once at start-up (main thread); callers read them
// afterwards from any thread. A getter on an empty slot raises its fixed "Init ... First" message.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/service/IDefaultSubpackageDownloadService.h"
#include "framework/core/service/http/DownloadItem.h"
#include "framework/core/service/http/IDefaultHttpDownloadService.h"
#include "framework/core/service/http/IDefaultHttpDownloader.h"
#include "framework/core/service/http/IDefaultHttpWebRequestService.h"

namespace Vorex::Core::Service {

using SubpackageServiceBuilder = std::function<std::shared_ptr<IDefaultSubpackageDownloadService>()>;
using OptionalPackageStateFunc = std::function<OptionalTagState(const std::string&)>;
using HttpDownloadServiceBuilder = std::function<std::shared_ptr<Http::IDefaultHttpDownloadService>(
    Http::BaseUrlsFunc, Http::DownloadResultCallback, Http::DownloadResultCallback)>;
// Both downloader slots hold builders of one kind: the getters hand them the download as one request, the
// single-file getter with one item.
using HttpDownloaderBuilder = std::function<std::shared_ptr<Http::IDefaultHttpDownloader>(Http::DownloadRequest)>;
using HttpDownloaderSingleBuilder = HttpDownloaderBuilder;

class ServiceFactory {
public:
    static constexpr const char* kNoSubpackageService = "Init GetSubpackageDownloadService First";
    static constexpr const char* kNoClearReadyTagFolder = "Init ClearSubpackageReadyTagFolder First";
    static constexpr const char* kNoOptionalPackageExist = "Init GetOptionalPackageExistFunc First";
    static constexpr const char* kNoHttpDownloadService = "Init GetHttpDownloadService First";
    static constexpr const char* kNoHttpDownloader = "Init GetDefaultHttpDownloader First";
    static constexpr const char* kNoHttpWebRequestService = "Init GetHttpWebRequestService First";

    static void SetBuildSubpackageDownloadServiceFunc(SubpackageServiceBuilder func);
    // Calls the builder on every call.
    static std::shared_ptr<IDefaultSubpackageDownloadService> GetSubpackageDownloadService();

    static void SetClearSubpackageReadyTagFolder(std::function<void()> action);
    static void ClearSubpackageReadyTagFolder();

    static void SetOptionalPackageExistFunc(OptionalPackageStateFunc action);
    static OptionalTagState GetOptionalPackageExistFunc(const std::string& tagName);

    static void SetBuildHttpDownloadServiceFunc(HttpDownloadServiceBuilder func);
    static std::shared_ptr<Http::IDefaultHttpDownloadService>
    GetHttpDownloadService(Http::BaseUrlsFunc baseUrlsFunc, Http::DownloadResultCallback urgentCallback,
                           Http::DownloadResultCallback normalCallback);

    static void SetBuildHttpDownloaderFunc(HttpDownloaderBuilder func);
    // The parallel lists become one item per save path (ZipDownloadItems).
    static std::shared_ptr<Http::IDefaultHttpDownloader>
    GetDefaultHttpDownloader(const std::vector<std::string>& sourceUrls,
                             const std::vector<std::int32_t>& pathPrefixHandle,
                             const std::vector<std::vector<std::string>>& savePathList,
                             const std::vector<std::int64_t>& fromList, const std::vector<std::int64_t>& toList,
                             const std::vector<std::string>& md5List, const std::vector<std::int32_t>& crc32List,
                             std::int32_t threadLimit, bool enableSpeedLimit, std::function<void(bool)> callback);

    static void SetBuildHttpDownloaderFuncSingle(HttpDownloaderSingleBuilder func);
    // One item carrying both checksum values. An empty slot raises the multi-file getter's message.
    static std::shared_ptr<Http::IDefaultHttpDownloader>
    GetDefaultHttpDownloaderSingle(const std::vector<std::string>& sourceUrls, std::int32_t pathPrefixHandle,
                                   const std::vector<std::string>& savePath, std::int64_t from, std::int64_t to,
                                   const std::string& md5, std::int32_t crc32, std::int32_t threadLimit,
                                   bool enableSpeedLimit, std::function<void(bool)> callback);

    static void SetHttpWebRequestService(std::shared_ptr<Http::IDefaultHttpWebRequestService> httpWebReqMgrService);
    static std::shared_ptr<Http::IDefaultHttpWebRequestService> GetHttpWebRequestService();
};

} // namespace Vorex::Core::Service
