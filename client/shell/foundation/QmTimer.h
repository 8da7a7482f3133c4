// client/shell/foundation/QmTimer.h
//
// QmTimer — a millisecond clock in Unix time and small timers that their owner steps by calling Run: a stopwatch
// (TimeCount), a countdown (TimeCountDown), a per-frame delta (Delta) and delayed or repeating actions (Repeat).
// Only a timer in mode Delta reads the clock when run; every other timer reads the shared timer Inst()'s clock of
// its last Run, so they all stand still while Inst() is not run (its owner runs it once a frame).
// The clock reads universal time; the first read that fails switches it for good to the desktop performance
// counter (Win32Time), which counts from an arbitrary origin.
// Threads: main thread.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace QmFoundation {

class QmTimer {
public:
    enum class EType : std::int32_t { None = 0, TimeCount = 1, TimeCountDown = 2, Delta = 3, Repeat = 4 };

    static constexpr const char* kNotDeltaMode = "Try to get delta time on Timer!";

    static inline std::atomic<bool> firstObj{true};
    static inline std::atomic<bool> ExceptionOccured{false};
    // The shared timer, made (in mode Delta) on first use.
    static QmTimer& Inst();

    // Milliseconds since 1970-01-01 universal time.
    static std::int64_t CurTime();
    // The same in microseconds (on the fallback counter: its milliseconds, as CurTime).
    static std::int64_t CurTime2();
    // Universal now in ticks (on the fallback counter: its raw count).
    static std::int64_t Ticks();
    // The ticks of local date-time ticks `t` in universal time.
    static std::int64_t ConvertToUniversalTime(std::int64_t t);

    QmTimer();

    void Start();
    void StartTimeCount();
    void StartTimeCountDown(std::int64_t time);
    void Start(std::function<void()> act, std::int64_t delay);
    // repeat 0 or less fires once; lifeTime 0 or less lives for ever.
    void StartRepeat(std::function<void()> act, std::int64_t delay, std::int64_t repeat, std::int64_t lifeTime);
    void Stop();
    // Steps the timer: elapsed (TimeCount), remaining (TimeCountDown, negative once passed), the frame's delta
    // (Delta), 0 otherwise. An action that raises is dropped silently.
    std::int64_t Run();

    // Raises std::runtime_error(kNotDeltaMode) outside mode Delta.
    std::int64_t DeltaTime() const;
    void SetDeltaTime(std::int64_t) {}
    std::int64_t TimeSinceStart() const { return mTimeSinceStart; }
    void SetTimeSinceStart(std::int64_t) {}
    std::int64_t Time() const { return mCurTime; }
    void SetTime(std::int64_t) {}
    EType Type() const { return mType; }
    std::int64_t Frame() const { return mFrame; }

    // "[2024/01/31 09:05:07 042] " (surround, bYear), "2024/01/31 09:05:07 042", "[01/31 09:05:07 042] ",
    // "01/31 09:05:07 042": the device's local now.
    static std::string GetDateTime(bool surround, bool bYear);
    // "01:02:03" for 3723000.
    static std::string GetHMS(std::int64_t ms);
    struct HMS {
        std::int64_t hours = 0, minutes = 0, seconds = 0;
        bool operator==(const HMS&) const = default;
    };
    struct MS {
        std::int64_t minutes = 0, seconds = 0;
        bool operator==(const MS&) const = default;
    };
    // All 0 for a negative count.
    static HMS GetHMS2(std::int64_t seconds);
    static MS GetMS(std::int64_t seconds);

private:
    EType mType = EType::Delta;
    std::int64_t mStartTime = 0;
    std::int64_t mCurTime = 0;
    std::int64_t mTimeSinceStart = 0;
    std::int64_t mLastTime = 0;
    std::int64_t mDeltaTime = 0;
    std::function<void()> mRepeatAct;
    std::int64_t mRepeat = 0;
    std::int64_t mLifeTime = 0;
    std::int64_t mFrame = 0;
};

} // namespace QmFoundation
