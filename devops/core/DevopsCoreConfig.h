// devops/core/DevopsCoreConfig.h
//
// The records of the devops core: the stored configuration (DevopsCoreConfig, JSON with its stored field names,
// read from the built-in resources as "Configs/DevopsCoreConfig"), its run-time copy, the performance information
// the profiling client needs, and the project-variable answer of the devops service as the service writes it.
// Members of the service's answer that these records do not describe are ignored.
// Threads: plain data.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/json/JsonFields.h"

namespace Devops::Core {

class DevopsCoreConfig {
public:
    std::string DevopsIpPort;
    std::string VersionId;
    std::string BuildTimestamp;

    static constexpr auto Fields() {
        return std::make_tuple(PLATFORM_JSON_FIELD(DevopsCoreConfig, DevopsIpPort),
                               PLATFORM_JSON_FIELD(DevopsCoreConfig, VersionId),
                               PLATFORM_JSON_FIELD(DevopsCoreConfig, BuildTimestamp));
    }
};

struct DevopsCoreInfo {
    std::string devopsIpPort;
    std::string versionId;
    std::string buildTimestamp;
};

struct PerformanceInfo {
    std::string VersionId;
    std::string ServerIp;
    std::string WebIpPort;
    std::string BuildTimestamp;
    std::int32_t Id = 0;
};

class DevopsProgramParamJsonDataType {
public:
    std::int32_t id = 0;
    std::int32_t projectId = 0;
    std::int32_t varOrder = 0;
    std::string varName;
    std::string varDesc;
    std::int32_t varType = 0;
    std::string varValue;
    std::string varDefault;
    std::string varOpts;
    std::int32_t createTime = 0;

    static constexpr auto Fields() {
        using T = DevopsProgramParamJsonDataType;
        return std::make_tuple(PLATFORM_JSON_FIELD(T, id), PLATFORM_JSON_FIELD(T, projectId),
                               PLATFORM_JSON_FIELD(T, varOrder), PLATFORM_JSON_FIELD(T, varName),
                               PLATFORM_JSON_FIELD(T, varDesc), PLATFORM_JSON_FIELD(T, varType),
                               PLATFORM_JSON_FIELD(T, varValue), PLATFORM_JSON_FIELD(T, varDefault),
                               PLATFORM_JSON_FIELD(T, varOpts), PLATFORM_JSON_FIELD(T, createTime));
    }
};

class DevopsProjectData {
public:
    std::int32_t id = 0;
    std::vector<DevopsProgramParamJsonDataType> projectVarModels;

    static constexpr auto Fields() {
        return std::make_tuple(PLATFORM_JSON_FIELD(DevopsProjectData, id),
                               PLATFORM_JSON_FIELD(DevopsProjectData, projectVarModels));
    }
};

class DevopsProgramParamJsonType {
public:
    std::int32_t code = 0;
    std::string message;
    DevopsProjectData data;

    static constexpr auto Fields() {
        return std::make_tuple(PLATFORM_JSON_FIELD(DevopsProgramParamJsonType, code),
                               PLATFORM_JSON_FIELD(DevopsProgramParamJsonType, message),
                               PLATFORM_JSON_FIELD(DevopsProgramParamJsonType, data));
    }

    // The first variable named `name` (exact comparison), or null.
    const DevopsProgramParamJsonDataType* GetSinglePerformanceJsonData(const std::string& name) const;
    // That variable's value, or "" when there is none.
    std::string GetVarValue(const std::string& name) const;
};

// Records of a login exchange with the service; no behaviour here.
struct LoginInfo {
    std::string key;
    std::string loginUrl;
    std::string getTokenUrl;
};
struct LoginKeyJsonDataType {
    std::string key;
    std::string loginUrl;
    std::int32_t status = 0;
};
struct LoginTokenInfo {
    std::string refresh_token;
    std::int32_t status = 0;
    std::string token;
};

} // namespace Devops::Core
