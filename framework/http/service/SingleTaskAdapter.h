// framework/http/service/SingleTaskAdapter.h
//
// SingleTaskAdapter — a download-manager task over a caller's IHttpDownloadParam. It keeps no copy: the manager
// reads the caller's object each time it needs a value.
#pragma once
#include <memory>

#include "framework/core/service/http/IHttpDownloadParam.h"
#include "framework/http/manager/BaseSingleTask.h"

namespace Vorex::Framework::Http {

class SingleTaskAdapter : public HttpDownloader::BaseSingleTask {
public:
    SingleTaskAdapter(std::shared_ptr<Vorex::Core::Service::Http::IHttpDownloadParam> param,
                      const HttpDownloader::TaskCallback& callback, bool urgent);

    std::string GetResName() override { return _param->GetResName(); }
    std::string GetRelativeUrlPath() override { return _param->GetRelativeUrlPath(); }
    std::int32_t GetPathPrefixHandle() override { return _param->GetPathPrefixHandle(); }
    std::vector<std::string> GetSavePath() override { return _param->GetSavePath(); }
    std::int64_t GetFrom() override { return _param->GetFrom(); }
    std::int64_t GetTo() override { return _param->GetTo(); }
    std::int32_t GetCRC32() override { return _param->GetCRC32(); }
    std::string GetMD5() override { return _param->GetMD5(); }

    const std::shared_ptr<Vorex::Core::Service::Http::IHttpDownloadParam>& Param() const { return _param; }

private:
    std::shared_ptr<Vorex::Core::Service::Http::IHttpDownloadParam> _param;
};

} // namespace Vorex::Framework::Http
