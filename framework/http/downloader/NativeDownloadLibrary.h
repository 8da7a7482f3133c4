// framework/http/downloader/NativeDownloadLibrary.h
//
// NativeDownloadLibrary — the entry points of the native downloader "vorexhttpdownloader"
// (platform/natives/httpdownloader/VorexHttpDownloader.h) that are not tied to one download, the registry of live
// downloads by handle, and the two callbacks the library calls. Each entry point is resolved by name on its first
// call and kept, typed by its declaration in the C header; the loader's errors (library or entry point missing)
// are raised then. A call the library refuses (its last result on the calling thread is not VXHD_OK: a bad or
// deleted handle, a call from inside the download's own finish callback, a bad argument, a running download)
// is logged at error level as kRefusedCallMessage, the entry point's name, the library's text for the result
// (VorexHttpDownloaderResultText) and, in parentheses, its detail (GetLastErrorStr).
//
// Threads: any thread. The finish and range-check handlers run on the library's threads; the registry is guarded.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/base/Delegate.h"
#include "framework/core/service/http/DownloadItem.h"

namespace Vorex::Framework::Http::HttpDownloader {

class NativeDownloader;

class NativeDownloadLibrary {
public:
    static constexpr const char* kLibraryName = "vorexhttpdownloader";
    static constexpr const char* kFindFailMessage = "find cppdownloader fail:";
    static constexpr const char* kRangeCheckOkMessage = "check url multiple range support ok.";
    static constexpr const char* kDetailLogMarkFile = "OuterPackage/HttpLogDetailMarkFile";
    // The start of the log line of a refused call: "<this><entry point>: <result text> (<detail>)".
    static constexpr const char* kRefusedCallMessage = "native downloader refused ";

    // Once per process: registers the finish handler and names the detail-log mark file below the persistent
    // data folder. Runs before the first downloader and the calls that need it.
    static void EnsureSetUp();

    // The registry of live downloads. Register replaces an earlier entry of the handle.
    static void Register(std::int32_t handle, const std::shared_ptr<NativeDownloader>& downloader);
    static bool Unregister(std::int32_t handle);
    static std::shared_ptr<NativeDownloader> Find(std::int32_t handle);

    // The handlers the library calls (public so that their rules can be checked directly).
    static void FinishHandler(std::int32_t handle, std::int32_t success, std::int32_t errorBits);
    static void RangeCheckHandler();

    // Appends `callback` (moving it to the end when held), or the default logger when none is held, then asks
    // the library to test the URLs; the held callbacks run, in order, once it reports completion.
    static void CheckUrlMultipleRangeSupportCount(const std::vector<std::string>& urls,
                                                  const std::optional<Vorex::Core::Action>& callback);
    static std::size_t PendingRangeChecks();

    // Entry points; strings pass as UTF-8 (none as a null pointer), bools as 1 or 0.
    static std::int32_t GenerateDownloader(const std::vector<std::string>& urls, std::int32_t threadLimit,
                                           bool enableSpeedLimit, const std::optional<std::string>& suc,
                                           const std::optional<std::string>& fail);
    static void AddSplitInfo(std::int32_t handle, const std::vector<std::string>& parts, std::int64_t from,
                             std::int64_t to, const std::string& md5, std::int32_t crc32, std::int32_t prefixHandle);
    // A download's items, handed down together: AddSplitInfo for each, in order.
    static void AddSplitInfo(std::int32_t handle, const Vorex::Core::Service::Http::DownloadItemList& items);
    static void StartDownload(std::int32_t handle);
    static void Abort(std::int32_t handle);
    static void DeleteDownloader(std::int32_t handle);
    static std::int64_t GetDownloadedSize(std::int32_t handle);
    static bool GetIsAbort(std::int32_t handle);
    static bool GetIsAborting(std::int32_t handle);
    static void EnableLimitDownloadSpeed(std::int32_t handle, bool enable);
    static void SetOverrideRetryCountLimit(std::int32_t handle, std::int32_t times);
    static void SetThreadLimit(std::int32_t handle, std::int32_t limit);
    static void SetAllowDownloadInBackground(std::int32_t handle, bool allow);
    static void SetAllowCarrierDataNetworkDownload(std::int32_t handle, bool allow);
    static void SetSucNotificationStr(std::int32_t handle, const std::string& text);
    static void SetFailNotificationStr(std::int32_t handle, const std::string& text);
    static void SetMinMaxClipSize(std::int32_t handle, std::int64_t minClipSize, std::int64_t maxClipSize);
    static void SetDownloadSpeedLimit(std::int64_t speed);
    static std::int64_t NativeCalcRealDownloadSize(const std::string& destPath, std::int64_t targetSize);
    static std::int32_t SetDownloadPathPrefix(const std::string& prefix);
    static void RemoveDownloadPathPrefix(std::int32_t prefixHandle);
    static void SetInvokeFinishAndVerboseCallback(bool invoke);
    static std::string GetLastErrorStr();
    // VorexHttpDownloaderSetTimeouts (connect and stall timeouts in milliseconds).
    static void SetTimeouts(std::int32_t connectTimeoutMs, std::int32_t stallTimeoutMs);
};

} // namespace Vorex::Framework::Http::HttpDownloader
