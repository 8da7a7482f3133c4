// framework/http/service/DownloaderWrapper.h
//
// DownloaderWrapper — a one-shot downloader (IDefaultHttpDownloader) over the native binding: one download of
// one or more ranges of one remote file, started by the caller with StartDownLoad; `callback` gets the overall
// success on the binding's thread. Its builder stands behind both ServiceFactory::GetDefaultHttpDownloader and
// GetDefaultHttpDownloaderSingle.
//
// Threads: no locking or thread switch of its own; the binding's rules apply (one caller at a time).
#pragma once
#include <functional>
#include <memory>

#include "framework/core/service/ServiceFactory.h"
#include "framework/core/service/http/IDefaultHttpDownloader.h"
#include "framework/http/downloader/DownloadArg.h"
#include "framework/http/downloader/HttpDownloader.h"

namespace Vorex::Framework::Http {

class DownloaderWrapper : public Vorex::Core::Service::Http::IDefaultHttpDownloader {
public:
    // Fills the HttpBridge hooks with the binding's static operations, once per process.
    static void InitBridgeMethod();
    static Vorex::Core::Service::HttpDownloaderBuilder GetBuilder();

    // A new argument takes the request's URLs, items, callback, thread limit and speed switch.
    static std::shared_ptr<DownloaderWrapper> Build(Vorex::Core::Service::Http::DownloadRequest request);

    explicit DownloaderWrapper(std::shared_ptr<HttpDownloader::DownloadArg> arg);
    // Disposes when not disposed; an error there is logged (a destructor cannot pass it on).
    ~DownloaderWrapper() override;

    std::int32_t Error() override { return _downloader->Error(); }
    Vorex::Core::Service::Http::ErrorType TopPriorityError() override {
        return HttpDownloader::ToServiceErrorType(_downloader->TopPriorityError());
    }
    std::int64_t DownloadedSize() override { return _downloader->DownloadedSize(); }
    std::int64_t TargetSize() override { return _downloader->TargetSize(); }
    bool IsAbort() override { return _downloader->IsAbort(); }
    bool IsAborting() override { return _downloader->IsAborting(); }
    void StartDownLoad() override { _downloader->StartDownLoad(); }
    void EnableSpeedLimit(bool isLimit) override { _downloader->EnableSpeedLimit(isLimit); }
    void SetOverrideRetryCountLimit(std::int32_t times) override { _downloader->SetOverrideRetryCountLimit(times); }
    void SetThreadLimit(std::int32_t limit) override { _downloader->SetThreadLimit(limit); }
    void Abort() override { _downloader->Abort(); }
    void SetAllowDownloadInBackground(bool allow) override { _downloader->SetAllowDownloadInBackground(allow); }
    void SetAllowCarrierDataNetworkDownload(bool allow) override {
        _downloader->SetAllowCarrierDataNetworkDownload(allow);
    }
    void SetSucNotificationStr(const std::string& suc) override { _downloader->SetSucNotificationStr(suc); }
    void SetFailNotificationStr(const std::string& fail) override { _downloader->SetFailNotificationStr(fail); }
    void SetMinMaxClipSize(std::int64_t minClipSize, std::int64_t maxClipSize) override {
        _downloader->SetMinMaxClipSize(minClipSize, maxClipSize);
    }
    void Dispose() override { _downloader->Dispose(); }

    // The argument of the download (none once disposed).
    std::shared_ptr<HttpDownloader::DownloadArg> Arg() const { return _downloader->Arg(); }

private:
    std::unique_ptr<HttpDownloader::HttpDownloader> _downloader;
};

} // namespace Vorex::Framework::Http
