// app-core/util/TimeUtils.h
//
// TimeUtils — durations as "minutes:seconds" from stored two-digit texts, and the millisecond units.
// SecToMMSS: a negative duration gives the empty text; minutes and seconds below 60 come from the stored texts
// ("00" to "59"); minutes of 60 or more are written as their plain digits ("60:00" for 3,600 s).
// TimePassCurrent: whether the server time has not yet reached a moment. The server time is the timer manager's
// (app-core/timers/TimerManager.h), which installs itself as the source when it is initialised, since it stands
// above this floor; without a source the server time is 0, as the timer manager's is without a clock.
// Threads: any thread (the tables are built once and read-only); TimePassCurrent on the main thread, like the
// timer manager.
#pragma once
#include <cstdint>
#include <string>

namespace OrbCore {

class TimeUtils {
public:
    static constexpr const char* MMSS = "{0}:{1}";
    static constexpr std::int64_t MS = 1;
    static constexpr std::int64_t SECOND = 1000;
    static constexpr std::int64_t MINUTE = 60000;
    static constexpr std::int64_t HOUR = 3600000;
    static constexpr std::int64_t DAY = 86400000;

    static std::string SecToMMSS(int duration);

    // True while the server time is below `futureTime`.
    static bool TimePassCurrent(std::int64_t futureTime);
    // The server clock TimePassCurrent reads; null reads 0.
    using ServerNowSource = std::int64_t (*)();
    static void SetServerNowSource(ServerNowSource source);
};

} // namespace OrbCore
