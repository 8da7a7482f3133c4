/*
 * Loads the stored configuration on demand and uses it to query the devops web service. GetInfo
 * fills devopsCoreInfo, ProjectVarUrl turns that into an address, GetData fetches the answer and
 * ParseProjectVars decodes it. GetPerformanceInfo keeps its result in the shared instance, and
 * GetReportId takes the service address from there. Changing the version or address drops that
 * result and starts a new lookup. Between these steps an empty string stands for a failed request.
 */
#include "devops/core/DevopsInfoSettings.h"

#include <exception>

#include <nlohmann/json.hpp>

#include "devops/core/DevopsCoreDefine.h"
#include "devops/core/UrlEscape.h"
#include "framework/core/base/DevelopmentSetting.h"
#include "platform/json/JsonException.h"
#include "platform/json/JsonRecord.h"
#include "platform/log/Log.h"
#include "platform/net/WebRequest.h"
#include "platform/process/ProcessReset.h"
#include "platform/storage/Resources.h"

namespace Devops::Core {

// A friend of DevopsInfoSettings, so it can call the private Reset. It also puts the run-time
// settings back to their defaults, so values set earlier do not carry over.
struct DevopsInfoSettingsReset {
    static void Run() {
        DevopsInfoSettings::Instance().Reset();
        DevopsSetting::Current() = DevopsSetting{};
    }
};

namespace {

// The variable exists only so that its initializer registers the reset at program start. The
// instance itself is not touched until the reset runs.
[[maybe_unused]] const bool kResetRegistered = Platform::ProcessReset::Register(
    Platform::ProcessReset::Layer::Devops, "DevopsInfoSettings", [] { DevopsInfoSettingsReset::Run(); });

// The stored record must be an object with its three fields as strings: anything else names the field.
std::optional<DevopsCoreConfig> ReadConfig(const std::string& text, std::string& error) {
    const std::string where = std::string(DevopsCoreDefine::ConfigResourcePath) + ": ";
    // The last argument turns parse exceptions off: malformed text gives a discarded value, which
    // the next check reports.
    nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        error = where + "(file): not a JSON object";
        return std::nullopt;
    }
    std::string bad;
    // Keeps the first bad field visited and skips the rest. A numeric VersionId, for instance,
    // ends as "Configs/DevopsCoreConfig: VersionId: missing or not a string". The contains test
    // must come first, because indexing a missing key would insert it.
    Platform::ForEachJsonField<DevopsCoreConfig>([&](const auto& field) {
        if (bad.empty() && (!json.contains(field.name) || !json[field.name].is_string()))
            bad = std::string(field.name);
    });
    if (!bad.empty()) {
        error = where + bad + ": missing or not a string";
        return std::nullopt;
    }
    // The record reader parses the text again and may still refuse it; its exception is turned
    // into the same form of error.
    try {
        return Platform::JsonRecord::FromJson<DevopsCoreConfig>(text);
    } catch (const Platform::JsonException& e) {
        error = where + e.what();
        return std::nullopt;
    }
}

} // namespace

// Returns a reference to the one copy, made on first use, so assignments through it change what
// later requests read.
DevopsSetting& DevopsSetting::Current() {
    static DevopsSetting setting;
    return setting;
}

bool DevopsEnabled() {
    return Vorex::Core::DevelopmentSetting::IsDevelopmentBuild();
}

DevopsInfoSettings& DevopsInfoSettings::Instance() {
    static DevopsInfoSettings instance;
    return instance;
}

// Clearing hasInit along with both records is what makes the next GetInfo read the configuration
// again.
void DevopsInfoSettings::Reset() {
    hasInit = false;
    devopsCoreInfo.reset();
    performanceInfo.reset();
}

// hasInit is set only at the very end, so after any early return the next call tries again. A
// missing record is passed over silently, while a refused one is logged on each attempt.
void DevopsInfoSettings::GetInfo() {
    if (hasInit || !DevopsEnabled())
        return;
    std::optional<std::string> text;
    try {
        text = Platform::Resources::LoadText(DevopsCoreDefine::ConfigResourcePath);
    } catch (const std::exception&) { // no built-in package: the same as no record
        return;
    }
    if (!text)
        return;
    std::string error;
    const auto config = ReadConfig(*text, error);
    if (!config) {
        Platform::Log::Error(std::string(DevopsCoreDefine::kLogConfigRefused) + error);
        return;
    }
    devopsCoreInfo = DevopsCoreInfo{config->DevopsIpPort, config->VersionId, config->BuildTimestamp};
    hasInit = true;
}

std::optional<DevopsCoreInfo> DevopsInfoSettings::GetDevopsInfo() {
    if (!devopsCoreInfo)
        GetInfo();
    return devopsCoreInfo;
}

// hasInit stays set, and that is what keeps GetInfo from loading the record again.
void DevopsInfoSettings::ClearDevopsInfo() {
    devopsCoreInfo.reset();
}

// Loads the configuration first, so the other two fields keep their stored values. Without a
// configuration the new version is discarded.
void DevopsInfoSettings::InternalSetDevopsInfo_VersionId(const std::string& versionId) {
    GetInfo();
    if (!devopsCoreInfo)
        return;
    devopsCoreInfo->versionId = versionId;
    _ReGetCoreInfoDatas();
}

void DevopsInfoSettings::InternalSetDevopsInfo_IpPort(const std::string& ipAndPort) {
    GetInfo();
    if (!devopsCoreInfo)
        return;
    devopsCoreInfo->devopsIpPort = ipAndPort;
    _ReGetCoreInfoDatas();
}

// The cache must be emptied first, or GetPerformanceInfo would return the old result at once.
// Nobody waits for this lookup; its outcome shows only in the cache.
void DevopsInfoSettings::_ReGetCoreInfoDatas() {
    performanceInfo.reset();
    GetPerformanceInfo().Forget();
}

// The path constant brings its own slashes at both ends, so version "1.2" gives the address
// followed by "/devops/projectVar/listWithVersion/1.2".
std::string DevopsInfoSettings::ProjectVarUrl(const DevopsCoreInfo& info) {
    return info.devopsIpPort + DevopsCoreDefine::ProjectVarPath + EscapeUrlSegment(info.versionId);
}

DevopsProgramParamJsonType DevopsInfoSettings::ParseProjectVars(const std::string& text) {
    auto parsed = Platform::JsonRecord::FromJson<DevopsProgramParamJsonType>(text);
    // The whole answer can carry the team's storage addresses and tokens: log only what the tools use.
    nlohmann::ordered_json shown;
    // A variable absent from the answer is logged as an empty string, and the ordered JSON keeps
    // the id in front.
    shown["id"] = parsed.data.id;
    for (const char* name : {DevopsCoreDefine::ServerIpVar, DevopsCoreDefine::DiskUploadUrlVar})
        shown[name] = parsed.GetVarValue(name);
    Platform::Log::Info(std::string(DevopsCoreDefine::kLogCoreInfoJson) + shown.dump());
    return parsed;
}

Platform::Task<std::optional<PerformanceInfo>> DevopsInfoSettings::GetPerformanceInfo() {
    if (performanceInfo)
        co_return performanceInfo;
    GetInfo();
    if (!devopsCoreInfo)
        co_return std::nullopt;
    // A copy, because the configuration may be changed or cleared while the request is under way.
    // The result then still pairs the answer with the version that was asked for.
    const DevopsCoreInfo info = *devopsCoreInfo;
    const std::string url = ProjectVarUrl(info);
    Platform::Log::Info(std::string(DevopsCoreDefine::kLogCoreInfoUrl) + url);
    const std::string text = co_await GetData(url);
    // Nothing is cached on failure, so the next call sends a new request.
    if (text.empty())
        co_return std::nullopt;
    const auto parsed = ParseProjectVars(text);
    // A missing server variable does not fail the lookup: ServerIp is then empty and the record is
    // cached all the same.
    performanceInfo = PerformanceInfo{info.versionId, parsed.GetVarValue(DevopsCoreDefine::ServerIpVar),
                                      info.devopsIpPort, info.buildTimestamp, parsed.data.id};
    co_return performanceInfo;
}

Platform::Task<std::optional<std::string>> DevopsInfoSettings::GetReportId() {
    // Awaited for its effect on the cache, which is checked next. With a cached record this sends
    // no request of its own.
    co_await GetPerformanceInfo();
    if (!performanceInfo)
        co_return std::nullopt;
    const std::string text = co_await GetData(performanceInfo->WebIpPort + DevopsCoreDefine::ReportIdPath);
    Platform::Log::Info(std::string(DevopsCoreDefine::kLogReportId) + text);
    co_return text;
}

// Neither reads nor fills the performance cache. If the service answers but does not list the
// variable, the result is an empty string, not none.
Platform::Task<std::optional<std::string>> DevopsInfoSettings::GetDiskUploadURL() {
    GetInfo();
    if (!devopsCoreInfo)
        co_return std::nullopt;
    const std::string text = co_await GetData(ProjectVarUrl(*devopsCoreInfo));
    if (text.empty())
        co_return std::nullopt;
    co_return ParseProjectVars(text).GetVarValue(DevopsCoreDefine::DiskUploadUrlVar);
}

// The address is taken by value so that the coroutine owns it across the suspension. The time-out
// is read per request, so a changed setting applies from the next one.
Platform::Task<std::string> DevopsInfoSettings::GetData(std::string url) {
    auto request = Platform::WebRequest::Get(url);
    request->SetTimeout(DevopsSetting::Current().requestTimeoutSeconds);
    co_await request->SendWebRequest();
    if (request->Result() != Platform::WebRequestResult::Success) {
        Platform::Log::Error(std::string(DevopsCoreDefine::kLogGetUrlData) + request->Error());
        request->Dispose();
        co_return std::string();
    }
    // The body is copied out before the request is disposed of; both ways out of this method
    // dispose of it.
    std::string body = request->GetDownloadHandler()->Text();
    request->Dispose();
    co_return body;
}

// Absent post data is sent as an empty body. The try block covers only building the request, so
// nothing has been sent when it returns early.
Platform::Task<std::string> DevopsInfoSettings::PostUrl(std::string url, std::optional<std::string> postData) {
    std::shared_ptr<Platform::WebRequest> request;
    try {
        request = Platform::WebRequest::Post(url, postData.value_or(std::string()), "application/json");
        request->SetRequestHeader("Content-Type", "application/json");
        request->SetTimeout(DevopsSetting::Current().requestTimeoutSeconds);
    } catch (const std::exception& e) {
        Platform::Log::Error(std::string(DevopsCoreDefine::kLogPostUrlError) + e.what());
        co_return std::string();
    }
    co_await request->SendWebRequest();
    std::string body;
    const auto code = request->ResponseCode();
    // An answer such as 404 matches neither branch: nothing is logged and the body stays empty.
    // Only a status from 200 to 299 lets the text through.
    if (request->Result() == Platform::WebRequestResult::ConnectionError ||
        request->Result() == Platform::WebRequestResult::DataProcessingError)
        Platform::Log::Error(std::string(DevopsCoreDefine::kLogPostUrlError) + request->Error());
    else if (code >= 200 && code < 300)
        body = request->GetDownloadHandler()->Text();
    request->Dispose();
    co_return body;
}

// With duplicate names the first entry wins. The pointer refers into projectVarModels, so it is
// valid only while this record lives and that list is unchanged.
const DevopsProgramParamJsonDataType*
DevopsProgramParamJsonType::GetSinglePerformanceJsonData(const std::string& name) const {
    for (const auto& variable : data.projectVarModels)
        if (variable.varName == name)
            return &variable;
    return nullptr;
}

// Returns a copy, so the text outlives the record. An empty result does not tell a missing
// variable from one whose value is empty.
std::string DevopsProgramParamJsonType::GetVarValue(const std::string& name) const {
    const auto* variable = GetSinglePerformanceJsonData(name);
    return variable ? variable->varValue : std::string();
}

} // namespace Devops::Core
