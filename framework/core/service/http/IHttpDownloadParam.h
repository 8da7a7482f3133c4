// framework/core/service/http/IHttpDownloadParam.h
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace Vorex::Core::Service::Http {

// One download request as the caller describes it. The download manager reads it when it needs each value.
class IHttpDownloadParam {
public:
    virtual ~IHttpDownloadParam() = default;
    // Resource name: the key under which the result is reported.
    virtual std::string GetResName() = 0;
    // Path relative to the base URLs.
    virtual std::string GetRelativeUrlPath() = 0;
    virtual void SetPathPrefixHandle(std::int32_t handle) = 0;
    // Handle of a registered save-path prefix.
    virtual std::int32_t GetPathPrefixHandle() = 0;
    // Parts of the destination path, joined under the folder of the path-prefix handle.
    virtual std::vector<std::string> GetSavePath() = 0;
    // First and last byte of the inclusive range.
    virtual std::int64_t GetFrom() = 0;
    virtual std::int64_t GetTo() = 0;
    virtual std::int32_t GetCRC32() = 0;
    // Expected MD5 as hex text.
    virtual std::string GetMD5() = 0;
};

} // namespace Vorex::Core::Service::Http
