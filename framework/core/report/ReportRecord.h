// framework/core/report/ReportRecord.h
//
// The report system's internal record types (callers use ReportManager only):
//   ReportRecord — one report; written as a JSON object of its seven text members in the order below. The id is
//                  a 64-bit integer kept beside its decimal text and parsed back after reading.
//   ReportItem   — a record and its topic, as the pending queue and the record files hold them.
//   ReportBatch  — the content of one record file: at most ReportConsts::kRecordsPerFile items in id order, plus
//                  its path (not written). The upload thread's read cursor is kept by the data center, because
//                  the batch being written is shared with the upload thread.
// Record times are UTC in one fixed form, "yyyy-MM-ddTHH:mm:ssZ", whatever the locale.
#pragma once
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "platform/json/JsonFields.h"

namespace Vorex::Core::ReportSystem {

struct ReportRecord {
    std::string id;
    std::string time;
    std::string uid;
    std::string userName;
    std::string playerName;
    std::string hint;
    std::string store;
    // The id as a number; not written.
    std::int64_t numericId = 0;

    static constexpr auto Fields() {
        return std::make_tuple(PLATFORM_JSON_FIELD(ReportRecord, id), PLATFORM_JSON_FIELD(ReportRecord, time),
                               PLATFORM_JSON_FIELD(ReportRecord, uid), PLATFORM_JSON_FIELD(ReportRecord, userName),
                               PLATFORM_JSON_FIELD(ReportRecord, playerName), PLATFORM_JSON_FIELD(ReportRecord, hint),
                               PLATFORM_JSON_FIELD(ReportRecord, store));
    }

    // The UTC time as "yyyy-MM-ddTHH:mm:ssZ".
    static std::string FormatTime(std::chrono::system_clock::time_point time);
};

struct ReportItem {
    std::string topic;
    ReportRecord record;

    static constexpr auto Fields() {
        return std::make_tuple(PLATFORM_JSON_FIELD(ReportItem, topic), PLATFORM_JSON_FIELD(ReportItem, record));
    }
};

struct ReportBatch {
    std::vector<ReportItem> items;
    std::string path; // not written

    static constexpr auto Fields() { return std::make_tuple(PLATFORM_JSON_FIELD(ReportBatch, items)); }

    // The batch's JSON text.
    std::string ToJson() const;
    // Parses a batch and each record's numeric id. Raises Platform::JsonException for bad JSON and
    // std::invalid_argument for an id that is not a decimal integer.
    static ReportBatch FromJson(std::string_view json);
};

} // namespace Vorex::Core::ReportSystem
