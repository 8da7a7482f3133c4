// framework/http/downloader/DownloaderCore.h
//
// DownloaderCore — one download over one DownloadArg, as a set of virtual operations (NativeDownloader is the one
// over the native library). Dispose hands the argument back to its pool.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "framework/http/downloader/DownloadArg.h"
#include "framework/http/downloader/ErrorType.h"

namespace Vorex::Framework::Http::HttpDownloader {

class DownloaderCore {
public:
    explicit DownloaderCore(std::shared_ptr<DownloadArg> arg) : arg(std::move(arg)) {}
    virtual ~DownloaderCore() = default;
    DownloaderCore(const DownloaderCore&) = delete;
    DownloaderCore& operator=(const DownloaderCore&) = delete;

    virtual void EnableSpeedLimit(bool enable) = 0;
    virtual std::int32_t Error() const = 0;
    virtual ErrorType TopPriorityError() const { return TopPriorityOf(Error()); }
    virtual std::int64_t DownloadedSize() const = 0;
    virtual std::int64_t TargetSize() const = 0;
    virtual bool IsAbort() const = 0;
    virtual bool IsAborting() const = 0;
    virtual void Start() = 0;
    virtual void Abort() = 0;
    virtual void SetOverrideRetryCountLimit(std::int32_t times) = 0;
    virtual void SetThreadLimit(std::int32_t limit) = 0;
    virtual void SetAllowDownloadInBackground(bool allow) = 0;
    virtual void SetAllowCarrierDataNetworkDownload(bool allow) = 0;
    virtual void SetSucNotificationStr(const std::string& text) = 0;
    virtual void SetFailNotificationStr(const std::string& text) = 0;
    virtual void SetMinMaxClipSize(std::int64_t minClipSize, std::int64_t maxClipSize) = 0;
    // Resets the argument and returns it to the pool.
    virtual void Dispose();

    virtual std::shared_ptr<DownloadArg> Arg() const { return arg; }
    virtual void SetArg(std::shared_ptr<DownloadArg> value) { arg = std::move(value); }

    // "\" and "/" both become the platform's separator.
    static std::string NormalizeSeparators(std::string path);

protected:
    std::shared_ptr<DownloadArg> arg;
};

} // namespace Vorex::Framework::Http::HttpDownloader
