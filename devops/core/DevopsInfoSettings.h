// devops/core/DevopsInfoSettings.h
//
// DevopsInfoSettings — the one service object of the devops core: it reads the stored configuration once, looks
// up this build's project variables (cached as PerformanceInfo after a success) and fresh performance-report ids
// on the devops web service, and offers the plain GET and JSON POST that carry them.
// Nothing is read and nothing is sent unless the development setting is on and a configuration was read.
// Failures: a failed GET logs "GetUrlData:" + the error and yields ""; lookups turn "" into none (variables) or
// pass it on (report id); a project-variable body that is not the service's JSON fails the lookup's task with
// Platform::JsonException; a POST answered outside 2xx yields "" silently, a POST that cannot be sent logs
// "PostUrl error:" + the error and yields "".
// Threads: main thread (the web requests complete there, between frames). Two lookups started together each send
// their own request; the one that ends last leaves its result in the cache.
#pragma once
#include <optional>
#include <string>

#include "devops/core/DevopsCoreConfig.h"
#include "platform/async/Task.h"

namespace Devops::Core {

class DevopsInfoSettings {
public:
    static DevopsInfoSettings& Instance();

    // Reads the stored configuration once (until a read succeeds). A record of the wrong shape is refused with an
    // error naming the file and the field and nothing is applied.
    void GetInfo();
    std::optional<DevopsCoreInfo> GetDevopsInfo();
    // Drops the copy; the configuration is not read again, so GetDevopsInfo then yields none.
    void ClearDevopsInfo();
    void InternalSetDevopsInfo_VersionId(const std::string& versionId);
    void InternalSetDevopsInfo_IpPort(const std::string& ipAndPort);
    void _ReGetCoreInfoDatas();

    Platform::Task<std::optional<PerformanceInfo>> GetPerformanceInfo();
    // A new id on every call; none without performance information, "" when the request failed.
    Platform::Task<std::optional<std::string>> GetReportId();
    // The upload address, looked up afresh on every call; none without a configuration or answer.
    Platform::Task<std::optional<std::string>> GetDiskUploadURL();

    Platform::Task<std::string> GetData(std::string url);
    Platform::Task<std::string> PostUrl(std::string url, std::optional<std::string> postData);

    bool HasInit() const { return hasInit; }
    const std::optional<PerformanceInfo>& CachedPerformanceInfo() const { return performanceInfo; }

    // The project-variable URL of a configuration (the version as one escaped path segment).
    static std::string ProjectVarUrl(const DevopsCoreInfo& info);

private:
    void Reset();
    // Parses the project-variable answer and logs it with only the variables the tools use.
    static DevopsProgramParamJsonType ParseProjectVars(const std::string& text);
    friend struct DevopsInfoSettingsReset;

    bool hasInit = false;
    std::optional<DevopsCoreInfo> devopsCoreInfo;
    std::optional<PerformanceInfo> performanceInfo;
};

} // namespace Devops::Core
