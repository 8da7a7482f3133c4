/*
 * Runs clocks and delayed calls from one process-wide state: a table of timer records and a run
 * list of the ids that Update walks. Init supplies the local clock and has to come first, since
 * adding a timer without one gives an invalid id. An added timer enters the run list when it is
 * started; each Update then works out how many ticks are due, delivers them, completes or repeats
 * the timer and drops finished records. Callbacks may add, remove or clear timers while Update
 * runs, so records are looked up again after each callback.
 */
#include "app-core/timers/TimerManager.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "app-core/util/IDTool.h"
#include "app-core/util/TimeUtils.h"
#include "native/core/containers/FastDictionary.h"
#include "platform/engine/Time.h"
#include "platform/process/ProcessReset.h"

namespace OrbCore {
namespace {

using Table = Game::structs::FastDictionary<std::int32_t, TimerData>;

constexpr int kInitialCapacity = 32;
constexpr std::int32_t kFirstIdIndex = std::numeric_limits<std::int32_t>::min();

// The table owns the records, and the run list refers to them by id and slot. A timer that was
// added but not started is in the table only.
struct State {
    std::int32_t idIndex = kFirstIdIndex;
    std::int64_t serverTimestamp = 0;
    std::int64_t localOffset = 0;
    std::shared_ptr<ILocalTime> localTime;
    Table timerDic{kInitialCapacity};
    std::vector<TimerID> runList;
    State() { runList.reserve(kInitialCapacity); }
};

// Built on first use, so the state exists whenever a function asks for it, even during static
// initialization.
State& S() {
    static State state;
    return state;
}

// A new process has no timers, no clock and the first id again.
[[maybe_unused]] const bool kResetRegistered = Platform::ProcessReset::Register(
    Platform::ProcessReset::Layer::AppCore, "TimerManager", [] { TimerManager::Dispose(); });

const std::string& ProfileName() {
    static const std::string name = TimerManager::kProfileName;
    return name;
}

// ceil(max(totalTime, interval) / stored interval) in 64 bits, then within int32 (a float quotient is off by one
// above 2^24).
std::int32_t TotalTicks(std::int32_t totalTime, std::int32_t givenInterval, std::int32_t storedInterval) {
    // A total of 1000 with interval 300 gives 1000 / 300 = 3 with 100 left over, so 4 ticks. A
    // total of 0 with interval 100 takes the interval as its span and gives 1 tick.
    const std::int64_t span = std::max<std::int64_t>(totalTime, givenInterval);
    std::int64_t ticks = span / storedInterval;
    if (span % storedInterval > 0)
        ++ticks;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(ticks, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

// Frame or time and clock or delayed call are two separate properties of a type: FrameDelayCall
// answers true both here and in IsDelayCall.
bool IsFrame(TimerType type) {
    return type == TimerType::Frame || type == TimerType::FrameDelayCall;
}

bool IsDelayCall(TimerType type) {
    return type == TimerType::TimeDelayCall || type == TimerType::FrameDelayCall;
}

std::int64_t GetNow(const TimerData& data) {
    auto& s = S();
    // Tested before syncServer, so a frame timer counts local frames even when it was added with
    // the server flag.
    if (IsFrame(data.type))
        return s.localTime ? s.localTime->NowFrame() : 0;
    if (data.syncServer)
        return TimerManager::GetServerNow();
    return s.localTime ? s.localTime->NowTime() : 0;
}

// The live record of `id`, or null for an invalid, unknown or replaced one, or one already removed (it waits in
// the run list for the update that drops it). The pointer dies at the next add.
TimerData* Find(TimerID id) {
    if (id.uid == 0)
        return nullptr;
    Table::DictionaryHelper helper;
    if (!S().timerDic.TryGetValueRef(id.uid, id.index, helper) || helper.value().disposed)
        return nullptr;
    return &helper.value();
}

// The listed flag tells Remove and Restart whether the run list already refers to this record.
void List(TimerData& data, TimerID id) {
    S().runList.push_back(id);
    data.listed = true;
}

void InternalStart(TimerData& data, TimerID id) {
    data.startTime = GetNow(data);
    if (data.state == TimerState::Idle)
        data.passTicks = 0;
    data.state = TimerState::Ready;
    List(data, id);
}

TimerID Add(TimerData data, bool autoStart) {
    auto& s = S();
    // Without a clock there is no start time to take, so nothing is stored and the default id is
    // returned.
    if (!s.localTime)
        return {};
    const std::int32_t uid = IDTool::CreateInstId(s.idIndex, kFirstIdIndex);
    data.id = uid;
    int slot = -1;
    bool exsit = false;
    // The slot found here becomes part of the TimerID, and later lookups pass both the uid and the
    // slot.
    TimerData& stored = s.timerDic.SetRef(uid, slot, exsit);
    stored = std::move(data);
    const TimerID id{uid, slot};
    // Without autoStart the record stays outside the run list, and Update does not see it until it
    // is started.
    if (autoStart)
        InternalStart(stored, id);
    return id;
}

TimerType TimeOrFrame(bool useFrame, bool delayCall) {
    if (delayCall)
        return useFrame ? TimerType::FrameDelayCall : TimerType::TimeDelayCall;
    return useFrame ? TimerType::Frame : TimerType::Time;
}

TimerID AddClockOf(int totalTime, bool useFrame, bool syncServer, int repeatTimes, bool repeating, TimerTick tick,
                   TimerComplete complete, int interval, bool autoStart) {
    const TimerType type = TimeOrFrame(useFrame, false);
    // The choice of constructor matters: the repeating one turns a count of 0 into 1, while the
    // other leaves the default count.
    TimerData data = repeating ? TimerData(0, totalTime, interval, type, syncServer, repeatTimes)
                               : TimerData(0, totalTime, interval, type, syncServer);
    data.tickHandler = std::move(tick);
    data.completeHandler = std::move(complete);
    return Add(std::move(data), autoStart);
}

// Drops run-list entry `i`, the last entry taking its place.
void DropListed(std::size_t i) {
    auto& list = S().runList;
    // The order of the list changes, and an entry not yet visited may now be at i, so Update looks
    // at the same index again after a drop.
    list[i] = list.back();
    list.pop_back();
}

} // namespace

// The stored interval is at least 1, so the divisions by it here and in Update cannot divide by
// zero. The interval as given still goes to TotalTicks, where it may be 0.
TimerData::TimerData(std::int32_t tid, std::int32_t totalTime, std::int32_t tickInterval_, TimerType type_,
                     bool syncServer_)
    : id(tid), tickInterval(std::max(1, tickInterval_)), type(type_), syncServer(syncServer_) {
    totalTicks = TotalTicks(totalTime, tickInterval_, tickInterval);
}

TimerData::TimerData(std::int32_t tid, std::int32_t totalTime, std::int32_t tickInterval_, TimerType type_,
                     bool syncServer_, std::int32_t repeateTimes_)
    : TimerData(tid, totalTime, tickInterval_, type_, syncServer_) {
    // Update uses 0 for a timer that does not repeat, so a repeating timer asked for 0 rounds gets
    // 1. Other counts, negative ones included, are kept as given.
    repeateTimes = repeateTimes_ == 0 ? 1 : repeateTimes_;
}

// Drops the timers but keeps the id counter and the server time; Dispose resets those as well.
void TimerManager::Init(std::shared_ptr<ILocalTime> localTimeHandler) {
    auto& s = S();
    s.localTime = std::move(localTimeHandler);
    s.timerDic.Clear();
    s.runList.clear();
    // From here on TimeUtils takes the server time from this manager's clock.
    TimeUtils::SetServerNowSource(&TimerManager::GetServerNow);
}

void TimerManager::Dispose() {
    auto& s = S();
    s.localTime.reset();
    s.serverTimestamp = 0;
    s.localOffset = 0;
    s.timerDic.Clear();
    s.runList.clear();
    // Ids start over, so an id kept from before Dispose may equal that of a later timer.
    s.idIndex = kFirstIdIndex;
}

void TimerManager::SetSeverTime(std::int64_t serverTime) {
    auto& s = S();
    s.serverTimestamp = serverTime;
    // Remembers the local time at which the server time was set. With server time 5000 set at
    // local 200, GetServerNow at local 350 gives 350 + 5000 - 200 = 5150.
    s.localOffset = GetLocalNow();
}

std::int64_t TimerManager::GetServerNow() {
    auto& s = S();
    if (!s.localTime)
        return 0;
    return s.localTime->NowTime() + s.serverTimestamp - s.localOffset;
}

std::int64_t TimerManager::GetLocalNow() {
    auto& s = S();
    return s.localTime ? s.localTime->NowTime() : 0;
}

float TimerManager::GetRealtime() {
    // Seconds to milliseconds, taken from the engine and not from the clock given to Init, so it
    // also works before Init.
    return static_cast<float>(Platform::Time::RealtimeSinceStartup() * 1000.0);
}

TimerID TimerManager::AddClock(int totalTime, bool useFrame, TimerTick tick, TimerComplete complete, int interval,
                               bool autoStart) {
    return AddClockOf(totalTime, useFrame, false, 0, false, std::move(tick), std::move(complete), interval, autoStart);
}

TimerID TimerManager::AddClockWithServer(int totalTime, bool useFrame, TimerTick tick, TimerComplete complete,
                                         int interval, bool autoStart) {
    return AddClockOf(totalTime, useFrame, true, 0, false, std::move(tick), std::move(complete), interval, autoStart);
}

TimerID TimerManager::AddRepeatClock(int totalTime, bool useFrame, int repeatTimes, TimerTick tick,
                                     TimerComplete complete, int interval, bool autoStart) {
    return AddClockOf(totalTime, useFrame, false, repeatTimes, true, std::move(tick), std::move(complete), interval,
                      autoStart);
}

TimerID TimerManager::AddRepeatClockWithServer(int totalTime, bool useFrame, int repeatTimes, TimerTick tick,
                                               TimerComplete complete, int interval, bool autoStart) {
    return AddClockOf(totalTime, useFrame, true, repeatTimes, true, std::move(tick), std::move(complete), interval,
                      autoStart);
}

TimerID TimerManager::AddCalllater(int waitTime, bool useFrame, TimerComplete complete, bool autoStart) {
    // Interval 0 is stored as 1, so the wait itself becomes the number of ticks: 500 is due once
    // 500 units have passed. A wait of 0 or less gives 0 ticks and completes in the first Update
    // that runs it.
    TimerData data(0, waitTime, 0, TimeOrFrame(useFrame, true), false);
    data.completeHandler = std::move(complete);
    return Add(std::move(data), autoStart);
}

TimerID TimerManager::AddCalllater(int waitTime, bool useFrame, TimerCompleteWithContext complete, int arg1,
                                   bool autoStart) {
    TimerData data(0, waitTime, 0, TimeOrFrame(useFrame, true), false);
    data.completeWithContextHandler = std::move(complete);
    // Kept in the record and handed to the callback when the timer completes or is removed with
    // callComplete.
    data.context = arg1;
    return Add(std::move(data), autoStart);
}

TimerID TimerManager::AddRepeatCalllater(int waitTime, bool useFrame, int repeatTimes, TimerComplete complete,
                                         bool autoStart) {
    // The wait is measured anew for each round, and the callback runs at the end of each.
    TimerData data(0, waitTime, 0, TimeOrFrame(useFrame, true), false, repeatTimes);
    data.completeHandler = std::move(complete);
    return Add(std::move(data), autoStart);
}

bool TimerManager::Start(TimerID id) {
    TimerData* data = Find(id);
    if (!data || data->state == TimerState::Running || data->state == TimerState::Completed)
        return false;
    InternalStart(*data, id);
    return true;
}

// Only the state changes: the record and its run-list entry stay, and Update steps over them until
// the timer is started again.
bool TimerManager::Stop(TimerID id, bool reset) {
    TimerData* data = Find(id);
    if (!data || data->state == TimerState::Completed)
        return false;
    data->state = reset ? TimerState::Pause : TimerState::Idle;
    return true;
}

bool TimerManager::Restart(TimerID id) {
    TimerData* data = Find(id);
    if (!data || data->state == TimerState::Completed)
        return false;
    // The ticks already delivered are forgotten and time counts from now, so a clock begins again
    // at its first tick.
    data->passTicks = 0;
    data->startTime = GetNow(*data);
    data->state = TimerState::Ready;
    if (!data->listed) // else marked Ready but never run
        List(*data, id);
    return true;
}

bool TimerManager::Remove(TimerID id, bool callComplete) {
    TimerData* data = Find(id);
    if (!data)
        return false;
    // Set before any callback runs, so Find no longer returns this timer and a callback that
    // removes it again gets false.
    data->disposed = true;
    const bool call = callComplete && data->state != TimerState::Completed;
    // The handlers and the context are copied because the record may leave the table below, before
    // they are called.
    TimerComplete complete = call ? data->completeHandler : TimerComplete{};
    TimerCompleteWithContext completeWithContext = call ? data->completeWithContextHandler : nullptr;
    const int context = data->context;
    // A listed record is left for Update, which takes it out of the table and the run list
    // together.
    if (!data->listed) // no update will find it: dropped now, not kept until Dispose
        S().timerDic.Remove(id.uid, id.index);
    if (complete)
        complete();
    if (completeWithContext)
        completeWithContext(context);
    return true;
}

void TimerManager::Update() {
    auto& s = S();
    std::size_t i = 0;
    // Walks by index and reads the size each time, because callbacks may grow or clear the list.
    // Timers started by a callback land at the end and are reached in the same pass.
    while (i < s.runList.size()) {
        const TimerID id = s.runList[i];
        Table::DictionaryHelper helper;
        const bool found = s.timerDic.TryGetValueRef(id.uid, id.index, helper);
        if (!found || helper.value().disposed) {
            if (found)
                s.timerDic.Remove(id.uid, id.index);
            // No step forward: the last entry now sits at i and still needs its turn.
            DropListed(i);
            continue;
        }
        TimerData* data = &helper.value();
        if (data->state == TimerState::Idle || data->state == TimerState::Pause) {
            ++i;
            continue;
        }
        // Read once, before any callback, so the ticks and the start of a next round use the same
        // moment.
        const std::int64_t now = GetNow(*data);
        // A timer that is ready runs in this same pass, so one with 0 ticks can complete at once.
        if (data->state == TimerState::Ready)
            data->state = TimerState::Running;
        if (data->state == TimerState::Running) {
            const std::int32_t elapsed = static_cast<std::int32_t>(now - data->startTime);
            // With interval 300, 4 ticks in all and 700 elapsed, c and reached are 2. After 5000
            // elapsed c is 16, but reached stays at 4.
            const std::int32_t c = elapsed / data->tickInterval;
            const std::int32_t reached = std::min(c, data->totalTicks);
            // A delayed call delivers no ticks; it only waits until enough intervals have passed.
            if (IsDelayCall(data->type)) {
                data->passTicks = reached;
                if (c >= data->totalTicks)
                    data->state = TimerState::Completed;
            } else if (data->passTicks < reached) {
                // Copies: a callback may add timers (the table moves) or clear the table.
                const TimerTick tick = data->tickHandler;
                const TimerTickWithContext tickWithContext = data->tickWithContextHandler;
                // Catches up one tick at a time after a slow frame: with 1 tick delivered and 4
                // reached, it delivers 2, 3 and 4 in this pass.
                while (true) {
                    data = &helper.value();
                    // The previous tick may have stopped, restarted or removed this timer; the
                    // remaining ticks are then not delivered.
                    if (data->disposed || data->state != TimerState::Running)
                        break;
                    const std::int32_t k = data->passTicks + 1;
                    if (k > reached) {
                        // Completion waits until the last due tick is out, so the complete
                        // callback comes after all ticks.
                        if (reached == data->totalTicks)
                            data->state = TimerState::Completed;
                        break;
                    }
                    data->passTicks = k; // a tick that throws counts as delivered
                    // The nominal time of the tick, not the measured one. With total 1000 and
                    // interval 300 the fourth tick reports 1200, past the total.
                    const int value = data->tickInterval * k;
                    const int context = data->context;
                    if (tick)
                        tick(value);
                    if (tickWithContext)
                        tickWithContext(value, context);
                    // The lookup also refreshes helper, since a tick that added timers may have
                    // moved the record. The run list is checked first, to be sure entry i is still
                    // this timer.
                    if (i >= s.runList.size() || !(s.runList[i] == id) ||
                        !s.timerDic.TryGetValueRef(id.uid, id.index, helper))
                        break; // the table was cleared under us
                }
            } else if (reached == data->totalTicks) {
                // Nothing left to deliver and the end is reached, as with a clock of 0 ticks,
                // which completes without a tick.
                data->state = TimerState::Completed;
            }
        }
        // The index is not advanced: if the list changed, entry i may be another timer, and if
        // only the record is gone, the top of the loop drops the entry.
        if (i >= s.runList.size() || !(s.runList[i] == id) || !s.timerDic.TryGetValueRef(id.uid, id.index, helper))
            continue;
        data = &helper.value();
        if (!data->disposed && data->state == TimerState::Completed) {
            // Marked before the complete callback runs, so inside that callback the timer's id is
            // already unknown to Start, Stop and Remove.
            if (data->repeateTimes == 0) {
                data->disposed = true;
            } else if (++data->hasRepeated != data->repeateTimes) {
                data->passTicks = 0;
                // The new round starts at this update and not at the moment the last one was due.
                // With a total of 1000, a round completed at 1010 is followed by one due at 2010,
                // so lateness adds up.
                data->startTime = now;
                data->state = TimerState::Running;
            } else {
                data->disposed = true;
            }
            // Copied after the state is settled: the callback may add timers and move the record,
            // or stop or remove a repeating timer, and that change must last.
            const TimerComplete complete = data->completeHandler;
            const TimerCompleteWithContext completeWithContext = data->completeWithContextHandler;
            const int context = data->context;
            if (complete)
                complete();
            if (completeWithContext)
                completeWithContext(context);
        }
        // The complete callback may have cleared the run list, and then index i no longer belongs
        // to this timer.
        if (i >= s.runList.size() || !(s.runList[i] == id))
            continue;
        // A finished timer, or one its own callback removed, leaves the table and the run list in
        // this same pass.
        if (!s.timerDic.TryGetValueRef(id.uid, id.index, helper) || helper.value().disposed) {
            s.timerDic.Remove(id.uid, id.index);
            DropListed(i);
            continue;
        }
        ++i;
    }
}

int TimerManager::Count() {
    // Includes timers that were never started and removed ones still waiting for the next Update
    // to drop them.
    return S().timerDic.Count();
}

int TimerManager::RunListCount() {
    // Includes stopped timers, which keep their entries.
    return static_cast<int>(S().runList.size());
}

bool TimerManager::TryGetTimer(TimerID id, TimerData& data) {
    const TimerData* found = Find(id);
    if (!found)
        return false;
    // A copy: changing it does not affect the timer. When the id is not found, the caller's data
    // is left as it was.
    data = *found;
    return true;
}

const std::string& TimerManager::profileName() const {
    return ProfileName();
}

} // namespace OrbCore
