// framework/core/report/ReportTags.h
//
// ReportTags — the tags sent with every upload group: project, channel, the device's identifier and the name
// of the engine's runtime platform ("Android" on Android).
#pragma once
#include <string>
#include <tuple>

#include "platform/json/JsonFields.h"

namespace Vorex::Core::ReportSystem {

struct ReportTags {
    std::string project;
    std::string channel;
    std::string deviceId;
    std::string platform;

    static constexpr auto Fields() {
        return std::make_tuple(PLATFORM_JSON_FIELD(ReportTags, project), PLATFORM_JSON_FIELD(ReportTags, channel),
                               PLATFORM_JSON_FIELD(ReportTags, deviceId), PLATFORM_JSON_FIELD(ReportTags, platform));
    }

    // Device id (Platform::SystemInfo) and platform name from the engine; project and channel empty.
    static ReportTags FromEngine();
    // The runtime platform's enumerator name.
    static std::string RuntimePlatformName();
};

} // namespace Vorex::Core::ReportSystem
