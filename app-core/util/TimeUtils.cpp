/*
 * Formats durations from a table of two-digit texts and compares a moment with a server time read
 * through a replaceable function pointer. SetServerNowSource and TimePassCurrent share that
 * pointer, held in one atomic.
 */
#include "app-core/util/TimeUtils.h"

#include <array>
#include <atomic>

namespace OrbCore {

namespace {

const std::array<std::string, 60>& TimeStrings() {
    static const std::array<std::string, 60> texts = [] {
        std::array<std::string, 60> t;
        // For i = 7 the digits are '0' + 0 and '0' + 7, giving "07".
        for (int i = 0; i < 60; ++i)
            t[static_cast<std::size_t>(i)] = {static_cast<char>('0' + i / 10), static_cast<char>('0' + i % 10)};
        return t;
    }();
    return texts;
}

// The stored two-digit text of 0 to 59.
const std::string& TimeStr(int value) {
    return TimeStrings()[static_cast<std::size_t>(value)];
}

std::atomic<TimeUtils::ServerNowSource>& ServerNow() {
    static std::atomic<TimeUtils::ServerNowSource> source{nullptr};
    return source;
}

} // namespace

bool TimeUtils::TimePassCurrent(std::int64_t futureTime) {
    // Loaded once, so the null test and the call use the same pointer even if the source is
    // replaced in between.
    const ServerNowSource source = ServerNow().load();
    return (source ? source() : 0) < futureTime;
}

void TimeUtils::SetServerNowSource(ServerNowSource source) {
    ServerNow().store(source);
}

std::string TimeUtils::SecToMMSS(int duration) {
    if (duration < 0)
        return {};
    // 125 splits into 2 and 5 and gives "02:05"; 3,725 splits into 62 and 5 and gives "62:05".
    const int minutes = duration / 60;
    // The stored texts end at 59; longer durations write their minutes in full.
    std::string text = minutes < 60 ? TimeStr(minutes) : std::to_string(minutes);
    text += ':';
    text += TimeStr(duration % 60);
    return text;
}

} // namespace OrbCore
