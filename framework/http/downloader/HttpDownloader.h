// framework/http/downloader/HttpDownloader.h
//
// HttpDownloader — the handle over one download of the native downloader "vorexhttpdownloader": built over one
// DownloadArg (mirror URLs, thread budget, speed switch, texts, ranges with destinations and checksums), started,
// and ended through the argument's completion callback. Its static operations reach the library as a whole
// (speed limit, path prefixes, resume sizes, callbacks on or off, the range-support check) and the device's
// network, background and notification state through the Java helpers.
//
// Each instance operation names the C function it calls (platform/natives/httpdownloader/VorexHttpDownloader.h).
// After Dispose, every instance operation but Arg and Dispose raises std::logic_error.
//
// Threads: the completion callback runs on the library's own thread, never on the main thread; a caller that needs
// the main thread posts the result there itself (VorexCoreBridge::AddMainThreadTask). Instance operations may be
// called from any thread, one at a time per instance.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/base/Delegate.h"
#include "framework/http/downloader/DownloadArg.h"
#include "framework/http/downloader/ErrorType.h"

namespace Vorex::Framework::Http::HttpDownloader {

class NativeDownloader;

class HttpDownloader {
public:
    static constexpr const char* TempExtension = ".temp";
    static constexpr const char* TempMarkStr = "_temp_";
    static constexpr const char* TempExtensionFilter = "*.temp";
    static constexpr const char* kRemoveFailMessage = "remove cppdownloader fail,handle:";
    static constexpr const char* kInvalidNotificationStr = "invalid notification str";
    static constexpr const char* kInvalidNotificationTitle = "invalid notification title";
    static constexpr const char* kDisposedMessage = "HttpDownloader already disposed";

    // GenerateDownloader + AddSplitInfo per range; registered by handle; both permissions passed as true.
    explicit HttpDownloader(std::shared_ptr<DownloadArg> arg);
    ~HttpDownloader();
    HttpDownloader(const HttpDownloader&) = delete;
    HttpDownloader& operator=(const HttpDownloader&) = delete;

    // The argument, none after disposal.
    std::shared_ptr<DownloadArg> Arg() const;
    // The library's handle of this download.
    std::int32_t Handle() const { return m_handle; }
    std::int32_t Error() const;                           // the finish report's bits, 0 before
    ErrorType TopPriorityError() const;                   // highest bit of Error
    std::int64_t DownloadedSize() const;                  // GetDownloadedSize
    std::int64_t TargetSize() const;                      // the argument's GetTargetSize
    bool IsAbort() const;                                 // GetIsAbort
    bool IsAborting() const;                              // GetIsAborting
    void StartDownLoad();                                 // StartDownload
    void Abort();                                         // Abort
    void EnableSpeedLimit(bool isLimit);                  // EnableLimitDownloadSpeed
    void SetOverrideRetryCountLimit(std::int32_t times);  // SetOverrideRetryCountLimit
    void SetThreadLimit(std::int32_t limit);              // SetThreadLimit, only for limit > 0
    void SetAllowDownloadInBackground(bool allow);        // SetAllowDownloadInBackground, only on a change
    void SetAllowCarrierDataNetworkDownload(bool allow);  // SetAllowCarrierDataNetworkDownload, only on a change
    void SetSucNotificationStr(const std::string& suc);   // SetSucNotificationStr (also kept in the argument)
    void SetFailNotificationStr(const std::string& fail); // SetFailNotificationStr (also kept in the argument)
    void SetMinMaxClipSize(std::int64_t minClipSize, std::int64_t maxClipSize); // SetMinMaxClipSize
    // Unregisters, DeleteDownloader, argument back to its pool. Once; the destructor does the same.
    void Dispose();

    // GenAndroidJavaClass (the keep-alive service's class handle is made by its own owner).
    static void Init();
    static void UnInit();
    // Counted: the first makes the Java class handles, the last matching dispose releases them.
    static void GenAndroidJavaClass();
    static void DisposeAndroidJavaClass();
    static std::int64_t JavaClassRefCount();
    // Guards the count and the Java class handles; the holding thread may take it again.
    static std::recursive_mutex& JavaClassLock();

    static void SetLimitSpeed(std::int64_t speed); // SetDownloadSpeedLimit
    static std::int64_t CalcRealDownloadSize(const std::string& destPath,
                                             std::int64_t targetSize); // NativeCalcRealDownloadSize
    static std::int64_t GetAlreadyDownloadSize(const std::string& destPath, std::int64_t targetSize);
    static void SetInvokeCallback(bool invoke);                               // SetInvokeFinishAndVerboseCallback
    static std::int32_t SetDownloadPathPrefix(const std::string& pathPrefix); // SetDownloadPathPrefix
    static void RemoveDownloadPathPrefix(std::int32_t pathPrefixHandle);      // RemoveDownloadPathPrefix
    // TestUrlMultipleRangeSupportCount; `callback` runs on the library's thread when the check ends.
    static void CheckUrlMultipleRangeSupportCount(const std::vector<std::string>& urls,
                                                  const std::optional<Vorex::Core::Action>& callback = std::nullopt);
    static void SetNetworkStatusObseverUrls(const std::string& urls); // does nothing

    static bool IsCarrierDataNetwork();
    static bool IsInBackGround();
    // `callback` gets the permission on this thread; false when it cannot be asked.
    static void TryCheckNotificationPermission(const std::function<void(bool)>& callback);
    static void JumpNotificationPermissionSetting();
    static std::int32_t ShowNotification(const std::string& str);
    static std::int32_t ShowNotification(std::int32_t id, const std::string& str);
    static std::int32_t ShowProgressNotification(std::int32_t id, const std::string& title, const std::string& desc,
                                                 std::int32_t max, std::int32_t progress, bool indeterminate);
    static void CancelNotification(std::int32_t id);
    static void SetNotificationSmallIcon(const std::string& name, const std::string& type, std::int32_t r,
                                         std::int32_t g, std::int32_t b);

private:
    NativeDownloader& Core() const;

    bool disposed = false;
    std::shared_ptr<NativeDownloader> core;
    std::int32_t m_handle = 0;
    bool allowBackground = true;
    bool allowCarrierData = true;
};

} // namespace Vorex::Framework::Http::HttpDownloader
