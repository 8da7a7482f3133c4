// framework/core/service/http/IDefaultHttpDownloader.h
#pragma once
#include <cstdint>
#include <string>

#include "framework/core/service/http/HttpServiceTypes.h"

namespace Vorex::Core::Service::Http {

// One download job of one or more byte ranges. It starts only when StartDownLoad is called.
class IDefaultHttpDownloader {
public:
    virtual ~IDefaultHttpDownloader() = default;
    // Accumulated ErrorType bits.
    virtual std::int32_t Error() = 0;
    virtual ErrorType TopPriorityError() = 0;
    virtual std::int64_t DownloadedSize() = 0;
    virtual std::int64_t TargetSize() = 0;
    virtual bool IsAbort() = 0;
    virtual bool IsAborting() = 0;
    virtual void StartDownLoad() = 0;
    virtual void EnableSpeedLimit(bool isLimit) = 0;
    virtual void SetOverrideRetryCountLimit(std::int32_t times) = 0;
    virtual void SetThreadLimit(std::int32_t limit) = 0;
    virtual void Abort() = 0;
    virtual void SetAllowDownloadInBackground(bool allow) = 0;
    virtual void SetAllowCarrierDataNetworkDownload(bool allow) = 0;
    virtual void SetSucNotificationStr(const std::string& suc) = 0;
    virtual void SetFailNotificationStr(const std::string& fail) = 0;
    virtual void SetMinMaxClipSize(std::int64_t minClipSize, std::int64_t maxClipSize) = 0;
    virtual void Dispose() = 0;
};

} // namespace Vorex::Core::Service::Http
