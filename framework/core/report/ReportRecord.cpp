#include "framework/core/report/ReportRecord.h"

#include <charconv>
#include <cstdio>
#include <ctime>
#include <stdexcept>

#include "platform/json/JsonRecord.h"

namespace Vorex::Core::ReportSystem {

std::string ReportRecord::FormatTime(std::chrono::system_clock::time_point time) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    std::tm utc{};
    ::gmtime_r(&seconds, &utc);
    // Plain integer fields: no month names, separators or digit forms of the current locale.
    char text[48];
    const int n = std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                                utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
    return std::string(text, n > 0 ? static_cast<std::size_t>(n) : 0);
}

std::string ReportBatch::ToJson() const {
    return Platform::JsonRecord::ToJson(*this);
}

ReportBatch ReportBatch::FromJson(std::string_view json) {
    auto batch = Platform::JsonRecord::FromJson<ReportBatch>(json);
    for (auto& item : batch.items) {
        const std::string& text = item.record.id;
        std::int64_t value = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (ec != std::errc{} || end != text.data() + text.size() || text.empty())
            throw std::invalid_argument("record id is not a number: \"" + text + "\"");
        item.record.numericId = value;
    }
    return batch;
}

} // namespace Vorex::Core::ReportSystem
