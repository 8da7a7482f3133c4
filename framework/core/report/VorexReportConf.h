// framework/core/report/VorexReportConf.h
//
// VorexReportConf — the report configuration "VorexReportConfig.json" (see ReportUtil), a JSON object whose member
// names are the field names below. A missing file gives every member zero, false or empty.
//
// The cipher settings encryptKey (32 printable ASCII characters) and encryptVector (16 letters or digits) belong
// to the configuration and are provisioned with it; nothing is built into the code. Their defaults are empty, so
// a configuration that sets encryptData must carry both, or the system refuses to start. Every record file
// written under one key is read back with the same key. The values are never logged.
#pragma once
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "platform/json/JsonFields.h"

namespace Vorex::Core::ReportSystem {

struct VorexReportConf {
    bool enable = false;
    bool encryptData = false;
    // Seconds to wait after each successful upload; values below 2 are used as 1.
    std::int32_t uploadInterval = 0;
    // Most records in one upload group; values below 2 are used as 1.
    std::int32_t uploadSize = 0;
    // The log service's host part; the project name is put in front of it ("<project>.<endPoint>").
    std::string endPoint;
    std::string projectName;
    std::string channelName;
    std::vector<std::string> bannedStores;
    std::string encryptKey;
    std::string encryptVector;

    static constexpr auto Fields() {
        return std::make_tuple(
            PLATFORM_JSON_FIELD(VorexReportConf, enable), PLATFORM_JSON_FIELD(VorexReportConf, encryptData),
            PLATFORM_JSON_FIELD(VorexReportConf, uploadInterval), PLATFORM_JSON_FIELD(VorexReportConf, uploadSize),
            PLATFORM_JSON_FIELD(VorexReportConf, endPoint), PLATFORM_JSON_FIELD(VorexReportConf, projectName),
            PLATFORM_JSON_FIELD(VorexReportConf, channelName), PLATFORM_JSON_FIELD(VorexReportConf, bannedStores),
            PLATFORM_JSON_FIELD(VorexReportConf, encryptKey), PLATFORM_JSON_FIELD(VorexReportConf, encryptVector));
    }
};

// True when key is 32 printable ASCII characters and vector 16 ASCII letters or digits.
bool IsValidReportCipher(const std::string& key, const std::string& vector);

} // namespace Vorex::Core::ReportSystem
