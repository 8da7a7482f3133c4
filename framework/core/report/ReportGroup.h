// framework/core/report/ReportGroup.h
//
// ReportGroup — one upload: records of one store and one topic, with the tags. Its body is the log service's
// web-tracking layout: {"__topic__":topic,"__logs__":[records],"__tags__":{tags}}; the store only names the URL.
// Internal to the report system.
#pragma once
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "framework/core/report/ReportRecord.h"
#include "framework/core/report/ReportTags.h"
#include "platform/json/JsonFields.h"

namespace Vorex::Core::ReportSystem {

struct ReportGroup {
    std::string topic;
    std::vector<ReportRecord> logs;
    ReportTags tags;
    std::string store; // not written

    static constexpr auto Fields() {
        return std::make_tuple(Platform::MakeJsonField("__topic__", &ReportGroup::topic),
                               Platform::MakeJsonField("__logs__", &ReportGroup::logs),
                               Platform::MakeJsonField("__tags__", &ReportGroup::tags));
    }

    // The upload body (compact JSON, UTF-8).
    std::string ToJson() const;
    // Id of the last record; -1 when empty.
    std::int64_t LastId() const { return logs.empty() ? -1 : logs.back().numericId; }
};

} // namespace Vorex::Core::ReportSystem
