// framework/asset/detail/LocalTimeText.h
//
// The local time as the asset diagnostics name their files: "yyyy-MM-dd-HH-mm-ss-ffff" (four digits of fractions
// of a second).
#pragma once
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>

namespace Vorex::Framework::Asset::detail {

inline std::string LocalTimeText() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    const auto tenThousandths =
        std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count() % 1000000 / 100;
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d-%02d-%02d-%02d-%04lld", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, static_cast<long long>(tenThousandths));
    return text;
}

} // namespace Vorex::Framework::Asset::detail
