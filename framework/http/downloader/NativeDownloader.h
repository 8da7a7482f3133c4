// framework/http/downloader/NativeDownloader.h
//
// NativeDownloader — the DownloaderCore that owns one handle of the native downloader; each operation calls the
// C function of the same name (VorexHttpDownloader.h) with that handle.
//
// The argument is guarded: the library's finish thread takes it under m_mutex and calls its OnFinish outside the
// lock, and Dispose returns it to the pool only after DeleteDownloader (after which the library calls nothing for
// this handle) and after any finish call in flight has ended; a Dispose made from inside that finish call defers
// the return until the call ends. So a pooled argument never reaches a second download while the first can still
// call it.
// Threads: any thread; OnNativeFinish on the library's thread.
#pragma once
#include <condition_variable>
#include <mutex>
#include <thread>

#include "framework/http/downloader/DownloaderCore.h"

namespace Vorex::Framework::Http::HttpDownloader {

class NativeDownloader : public DownloaderCore {
public:
    // GenerateDownloader with the argument's URLs, thread limit, speed switch and texts, then AddSplitInfo with its
    // items.
    explicit NativeDownloader(std::shared_ptr<DownloadArg> arg);
    ~NativeDownloader() override;

    std::int32_t Handle() const { return handle; }

    void EnableSpeedLimit(bool enable) override; // EnableLimitDownloadSpeed
    std::int32_t Error() const override { return error.load(); }
    std::int64_t DownloadedSize() const override; // GetDownloadedSize
    std::int64_t TargetSize() const override;     // the argument's GetTargetSize
    bool IsAbort() const override;                // GetIsAbort
    bool IsAborting() const override;             // GetIsAborting
    void Start() override;                        // StartDownload
    void Abort() override;                        // Abort
    void SetOverrideRetryCountLimit(std::int32_t times) override;
    void SetThreadLimit(std::int32_t limit) override;
    void SetAllowDownloadInBackground(bool allow) override;
    void SetAllowCarrierDataNetworkDownload(bool allow) override;
    void SetSucNotificationStr(const std::string& text) override;
    void SetFailNotificationStr(const std::string& text) override;
    void SetMinMaxClipSize(std::int64_t minClipSize, std::int64_t maxClipSize) override;
    // Once: DeleteDownloader, then the argument back to its pool (see above).
    void Dispose() override;

    std::shared_ptr<DownloadArg> Arg() const override;
    void SetArg(std::shared_ptr<DownloadArg> value) override;

    // The library's finish report: stores the bits and calls the argument's OnFinish, unless disposed.
    void OnNativeFinish(bool success, std::int32_t errorBits);

private:
    void Recycle(std::shared_ptr<DownloadArg> value);

    std::atomic<std::int32_t> error{0};
    std::int32_t handle = 0;
    mutable std::mutex m_mutex;
    std::condition_variable m_finishEnded;
    bool disposed = false;             // under m_mutex
    bool m_inFinish = false;           // under m_mutex: a finish call is running
    std::thread::id m_finishThread;    // under m_mutex
    bool m_recycleAfterFinish = false; // under m_mutex
};

} // namespace Vorex::Framework::Http::HttpDownloader
