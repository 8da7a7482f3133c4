/*
 * Reads the clock, steps timers by mode and formats times. A timer in mode Delta refreshes its own
 * mCurTime in Run, and the other running modes copy the shared timer's, so the shared timer has to
 * be run first in a frame for the rest to see that frame's time. The start methods that need a
 * starting point read the clock directly. mDeltaTime changes meaning with the mode: a measured
 * delta, a countdown's length or the wait before an action.
 */
#include "client/shell/foundation/QmTimer.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>

#include "client/shell/desktop/Win32Time.h"
#include "framework/core/utility/TimeUtil.h"
#include "platform/process/ProcessReset.h"

namespace QmFoundation {

namespace {

// Hands out the pointer itself, so that the reset can destroy the timer and Inst can make another
// in the same place.
std::unique_ptr<QmTimer>& Shared() {
    static std::unique_ptr<QmTimer> inst;
    return inst;
}

[[maybe_unused]] const bool kResetRegistered =
    Platform::ProcessReset::Register(Platform::ProcessReset::Layer::Client, "QmTimer", [] {
        // References obtained earlier from Inst() end here; the next call makes a new timer.
        Shared().reset();
        QmTimer::firstObj = true;
        QmTimer::ExceptionOccured = false;
    });

// Universal now in ticks, or none once the clock has failed (the first failure switches for good).
std::optional<std::int64_t> UniversalTicks() {
    // Staying on the fallback after one failure keeps later readings from jumping between two
    // origins.
    if (QmTimer::ExceptionOccured)
        return std::nullopt;
    try {
        return DateTime::UtcNow().Ticks();
    } catch (const std::exception&) {
        QmTimer::ExceptionOccured = true;
        return std::nullopt;
    }
}

} // namespace

QmTimer& QmTimer::Inst() {
    auto& inst = Shared();
    if (!inst)
        inst = std::make_unique<QmTimer>();
    return *inst;
}

std::int64_t QmTimer::CurTime() {
    if (auto ticks = UniversalTicks())
        return (*ticks - DateTime::UnixEpochTicks) / 10000;
    return Vorex::Shell::Win32Time::CurTime();
}

std::int64_t QmTimer::CurTime2() {
    if (auto ticks = UniversalTicks())
        return (*ticks - DateTime::UnixEpochTicks) / 10;
    return Vorex::Shell::Win32Time::CurTime();
}

std::int64_t QmTimer::Ticks() {
    if (auto ticks = UniversalTicks())
        return *ticks;
    return Vorex::Shell::Win32Time::Ticks();
}

std::int64_t QmTimer::ConvertToUniversalTime(std::int64_t t) {
    return DateTime(t, DateTimeKind::Local).ToUniversalTime().Ticks();
}

QmTimer::QmTimer() {
    mStartTime = mCurTime = CurTime();
    // The exchange gives true to a single constructor until the next process reset, and that timer
    // takes its start from a second reading.
    if (firstObj.exchange(false))
        mStartTime = mCurTime = CurTime();
}

void QmTimer::Start() {
    // Zero marks that no frame has been measured yet, so the first Run returns a delta of 0.
    // mStartTime and mFrame carry on unchanged.
    mLastTime = 0;
    mDeltaTime = 0;
    mType = EType::Delta;
}

void QmTimer::StartTimeCount() {
    mLastTime = CurTime();
    mType = EType::TimeCount;
}

void QmTimer::StartTimeCountDown(std::int64_t time) {
    mLastTime = CurTime();
    // Holds the full length of the countdown: started at 1000 with 500, Run gives 300 at 1200 and
    // -100 at 1600.
    mDeltaTime = time;
    mType = EType::TimeCountDown;
}

void QmTimer::Start(std::function<void()> act, std::int64_t delay) {
    StartRepeat(std::move(act), delay, 0, 0);
}

void QmTimer::StartRepeat(std::function<void()> act, std::int64_t delay, std::int64_t repeat, std::int64_t lifeTime) {
    mRepeatAct = std::move(act);
    mLastTime = CurTime();
    mDeltaTime = delay;
    mRepeat = repeat;
    // Compared with the time since construction, because no start method moves mStartTime.
    mLifeTime = lifeTime;
    mType = EType::Repeat;
}

void QmTimer::Stop() {
    // Only the mode changes; a stored action stays held until it is replaced or the timer is
    // destroyed.
    mType = EType::None;
}

std::int64_t QmTimer::Run() {
    if (mType == EType::None)
        return 0;
    if (mType == EType::Delta) {
        mCurTime = CurTime();
        mTimeSinceStart = mCurTime - mStartTime;
        mFrame += 1;
    } else {
        // The shared timer must stay in mode Delta: in another running mode it would copy its own
        // mCurTime here and its time would stand still.
        mCurTime = Inst().mCurTime;
        mTimeSinceStart = mCurTime - mStartTime;
    }
    const std::int64_t cur = mCurTime;
    switch (mType) {
    case EType::TimeCount:
        return cur - mLastTime;
    case EType::TimeCountDown:
        return mDeltaTime + mLastTime - cur;
    case EType::Delta:
        if (mLastTime == 0)
            mLastTime = cur;
        mDeltaTime = cur - mLastTime;
        mLastTime = cur;
        return mDeltaTime;
    case EType::Repeat: {
        // Checked before the due time, so an action that falls due in the step where the lifetime
        // ends is released without running.
        if (mLifeTime > 0 && mTimeSinceStart >= mLifeTime) {
            mRepeatAct = nullptr;
            return 0;
        }
        if (!mRepeatAct)
            return 0;
        const std::int64_t remaining = mDeltaTime + mLastTime - cur;
        if (remaining > 0)
            return 0;
        // Cleared before the call so that a non-zero value afterwards shows that the action has
        // re-armed the timer.
        mDeltaTime = 0;
        // The action may re-arm this timer (replacing mRepeatAct), so it runs from a copy.
        const std::function<void()> act = mRepeatAct;
        try {
            act();
        } catch (...) {
            // an action's error is dropped; the timer goes on
        }
        if (mRepeat > 0) {
            mLastTime = mCurTime;
            // With delay 100 from time 0 and repeat 50, a Run at 120 has remaining -20 and sets
            // 30, so the next firing is due at 150. When the lateness exceeds the interval the sum
            // is negative and the next Run fires again, one firing per Run until it has caught up.
            mDeltaTime = remaining + mRepeat; // a late firing shortens the next interval by its lateness
        } else if (mDeltaTime == 0) {
            mRepeatAct = nullptr; // fired once and not re-armed
        }
        return 0;
    }
    case EType::None:
        break;
    }
    return 0;
}

std::int64_t QmTimer::DeltaTime() const {
    // In the other modes mDeltaTime holds a length or a wait, which must not pass for a frame
    // delta.
    if (mType != EType::Delta)
        throw std::runtime_error(kNotDeltaMode);
    return mDeltaTime;
}

std::string QmTimer::GetDateTime(bool surround, bool bYear) {
    // One reading supplies all fields, so they cannot straddle a change of second or day.
    const DateTime now = DateTime::Now();
    char text[48];
    if (bYear)
        std::snprintf(text, sizeof text,
                      surround ? "[%04d/%02d/%02d %02d:%02d:%02d %03d] " : "%04d/%02d/%02d %02d:%02d:%02d %03d",
                      now.Year(), now.Month(), now.Day(), now.Hour(), now.Minute(), now.Second(), now.Millisecond());
    else
        std::snprintf(text, sizeof text,
                      surround ? "[%02d/%02d %02d:%02d:%02d %03d] " : "%02d/%02d %02d:%02d:%02d %03d", now.Month(),
                      now.Day(), now.Hour(), now.Minute(), now.Second(), now.Millisecond());
    return text;
}

std::string QmTimer::GetHMS(std::int64_t ms) {
    const std::int64_t hours = ms / 3600000;
    // Seconds left within the hour: 3723000 gives 3723 - 3600 = 123, hence 02:03. Hours do not
    // wrap at 24, so 90000000 gives "25:00:00".
    const std::int64_t rest = ms / 1000 - hours * 3600;
    char text[48];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", static_cast<long long>(hours),
                  static_cast<long long>(rest / 60), static_cast<long long>(rest % 60));
    return text;
}

QmTimer::HMS QmTimer::GetHMS2(std::int64_t seconds) {
    if (seconds < 0)
        return {};
    return {seconds / 3600, seconds % 3600 / 60, seconds % 60};
}

QmTimer::MS QmTimer::GetMS(std::int64_t seconds) {
    if (seconds < 0)
        return {};
    // Minutes are not folded into hours: 3723 gives 62 and 3.
    return {seconds / 60, seconds % 60};
}

} // namespace QmFoundation
