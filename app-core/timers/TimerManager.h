// app-core/timers/TimerManager.h
//
// TimerManager — the game's timers: clocks that tick at a fixed interval for a total duration and then complete,
// repeating clocks and delayed calls, counted on the local clock, on the server clock or in frames. All state is
// static; the game loop makes one TimerManager its first update item, so every timer advances once per frame
// before the behaviour updates.
// - Ids come from a wrapping counter that never yields 0 (IDTool); the first id after Dispose is -2,147,483,647.
//   A TimerID carries the id and its slot in the timer table; a stale or invalid TimerID is answered with false.
// - Update walks the run list in its order (no ordering by due time; a removal moves the last entry forward) and
//   delivers every elapsed tick of a clock in one call, in order; a clock completes in the update of its last tick.
// - A stopped timer stays listed and is skipped until started again; a paused one started again counts its ticks
//   from the new start (time spent paused is not carried over).
// - Restart lists a timer that is not in the run list; Remove of a timer that was never listed drops it at once.
//   A removed timer answers like a stale one (false), so its complete handlers run once.
// - A throwing callback ends that update (the game loop reports it); the tick it threw in counts as delivered and
//   everything else stays as it was for the next frame.
// Threads: main thread only; callbacks run inside Update.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app-core/util/IUpdate.h"

namespace OrbCore {

// The game's clock: NowTime in the unit time timers use (the same unit as the server time), NowFrame the frame.
class ILocalTime {
public:
    virtual ~ILocalTime() = default;
    virtual std::int64_t NowTime() const = 0;
    virtual std::int32_t NowFrame() const = 0;
};

enum class TimerType : std::uint8_t { Time = 0, Frame = 1, TimeDelayCall = 2, FrameDelayCall = 3 };
enum class TimerState : std::uint8_t { Idle = 1, Ready = 2, Pause = 3, Running = 4, Completed = 5 };

using TimerTick = std::function<void(int currentTime)>;
using TimerTickWithContext = std::function<void(int currentTime, int context)>;
using TimerComplete = std::function<void()>;
using TimerCompleteWithContext = std::function<void(int context)>;

struct TimerID {
    std::int32_t uid = 0;   // 0: invalid
    std::int32_t index = 0; // slot in the timer table, a direct-access hint

    bool validate() const { return uid != 0; }
    std::int32_t GetHashCode() const { return uid; }
    std::string ToString() const { return std::to_string(uid); }
    friend bool operator==(const TimerID& a, const TimerID& b) { return a.uid == b.uid; }
};

struct TimerData {
    TimerTick tickHandler;
    TimerComplete completeHandler;
    TimerTickWithContext tickWithContextHandler;
    TimerCompleteWithContext completeWithContextHandler;
    std::int32_t id = 0;
    std::int32_t totalTicks = 0;
    std::int32_t passTicks = 0;
    std::int32_t tickInterval = 1;
    std::int64_t startTime = 0;
    std::int32_t hasRepeated = 0;
    std::int32_t repeateTimes = 0; // 0: one run without repetition
    std::int32_t context = 0;
    TimerState state = TimerState::Idle;
    TimerType type = TimerType::Time;
    bool syncServer = false;
    bool disposed = false;
    bool listed = false; // appended to the run list (and not dropped from it since)

    TimerData() = default;
    // totalTicks = ceil(max(totalTime, tickInterval) / max(1, tickInterval)), exact in 64-bit integers.
    TimerData(std::int32_t tid, std::int32_t totalTime, std::int32_t tickInterval, TimerType type, bool syncServer);
    // The repeating form; repeateTimes 0 is stored as 1.
    TimerData(std::int32_t tid, std::int32_t totalTime, std::int32_t tickInterval, TimerType type, bool syncServer,
              std::int32_t repeateTimes);
};

class TimerManager : public IUpdate {
public:
    static constexpr const char* kProfileName = "TimerManager";

    // Installs the clock and empties the table and the run list; ids keep counting.
    static void Init(std::shared_ptr<ILocalTime> localTimeHandler);
    // Forgets the clock and the server time, empties everything and restarts the ids.
    static void Dispose();

    // The server time is `serverTime` now and runs on with the local clock.
    static void SetSeverTime(std::int64_t serverTime);
    // 0 without a clock.
    static std::int64_t GetServerNow();
    static std::int64_t GetLocalNow();
    // The engine's real time since start-up, in milliseconds.
    static float GetRealtime();

    // Each returns the new timer's id, or the invalid id without a clock.
    static TimerID AddClock(int totalTime, bool useFrame, TimerTick tick, TimerComplete complete, int interval,
                            bool autoStart);
    static TimerID AddClockWithServer(int totalTime, bool useFrame, TimerTick tick, TimerComplete complete,
                                      int interval, bool autoStart);
    static TimerID AddRepeatClock(int totalTime, bool useFrame, int repeatTimes, TimerTick tick, TimerComplete complete,
                                  int interval, bool autoStart);
    static TimerID AddRepeatClockWithServer(int totalTime, bool useFrame, int repeatTimes, TimerTick tick,
                                            TimerComplete complete, int interval, bool autoStart);
    static TimerID AddCalllater(int waitTime, bool useFrame, TimerComplete complete, bool autoStart);
    static TimerID AddCalllater(int waitTime, bool useFrame, TimerCompleteWithContext complete, int arg1,
                                bool autoStart);
    static TimerID AddRepeatCalllater(int waitTime, bool useFrame, int repeatTimes, TimerComplete complete,
                                      bool autoStart);

    // False for an invalid, unknown or stale id, or a timer that is running or completed.
    static bool Start(TimerID id);
    // Pause with `reset`, Idle without; false for an invalid, unknown, stale or completed timer.
    static bool Stop(TimerID id, bool reset);
    // Zero progress from now, Ready; false for an invalid, unknown, stale or completed timer.
    static bool Restart(TimerID id);
    // Marks the timer finished, calling its complete handlers first when `callComplete` and it has not completed.
    static bool Remove(TimerID id, bool callComplete);

    // Advances every listed timer once.
    static void Update();

    // The timers in the table and the entries of the run list (an id may be listed more than once).
    static int Count();
    static int RunListCount();
    // A copy of a timer's record; false for an invalid, unknown, stale or removed id.
    static bool TryGetTimer(TimerID id, TimerData& data);

    // The game loop's item.
    const std::string& profileName() const override;
    bool CheckCondition() override { return true; }
    void Execute() override { Update(); }
    void Destroy() override { Dispose(); }
    int index() const { return 1; }
};

} // namespace OrbCore
