// Download notifications: the background progress notification with its speed text, the one-shot percent
// notifications of chosen tags, and the focus tracking that keeps them going from a pool thread while the game
// has no focus.
#include "framework/subpackage/service/DownloadNotifications.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>

#include "framework/subpackage/bridge/CoreBridge.h"
#include "framework/subpackage/service/BatchPlanner.h"
#include "framework/subpackage/service/DownloadRecords.h"
#include "framework/subpackage/service/DownloadServiceConstants.h"
#include "platform/log/Log.h"
#include "platform/threading/Sleeper.h"
#include "platform/threading/ThreadPool.h"

namespace Vorex::Framework::Asset::Subpackage {

using Bridge::CoreBridge;
using HttpState = Core::Service::Http::State;
using Core::Service::Http::PauseStateReason;

namespace {

using Constants = DownloadServiceConstants;
using SubpackageState = DownloadNotifications::SubpackageState;

// The states in which a changed setting starts focus tracking at once; in other states the setting
// is only stored.
bool InTransfer(SubpackageState state) {
    return state == SubpackageState::Downloading || state == SubpackageState::WaitLocalAreaNetwork;
}

std::string TwoDecimals(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

} // namespace

// The focus action calls back into this object through a captured pointer, which is why the object
// is neither copied nor moved. No loop owns the notifications until the focus is first lost.
DownloadNotifications::DownloadNotifications(BatchPlanner& planner, DownloadRecords& records,
                                             Core::Service::Http::IDefaultHttpDownloadService& httpService, Owner owner)
    : planner(planner), records(records), httpService(httpService), owner(std::move(owner)),
      notifyThreadId(Constants::kNoNotifyLoop), focusAction(this, [this](bool hasFocus) { OnFocus(hasFocus); }) {}

DownloadNotifications::~DownloadNotifications() {
    // OnFocus replaces notifySleeper under the same lock. Loops older than the newest were already
    // woken when they were replaced.
    std::lock_guard lock(notifyLock);
    if (notifySleeper)
        notifySleeper->Wake();
}

// Units step by 1024. Below 1024 the fraction is cut off, so 1023.9 gives 1023; above it two
// decimals are rounded, so 1536 gives 1.50 kilobytes. A value just below 1048576 still uses
// kilobytes and can read 1024.00.
std::string DownloadNotifications::SpeedText(double bytesPerSecond) {
    if (bytesPerSecond < 1024)
        return std::to_string(static_cast<std::int64_t>(bytesPerSecond)) + Constants::kSpeedBytes;
    if (bytesPerSecond < 1048576)
        return TwoDecimals(bytesPerSecond / 1024) + Constants::kSpeedKiloBytes;
    return TwoDecimals(bytesPerSecond / 1048576) + Constants::kSpeedMegaBytes;
}

// --- settings (main thread) ---

void DownloadNotifications::AddPercentNotification(const std::string& tag, std::int32_t percent,
                                                   const std::string& notificationStr) {
    // Despite the name the value is in thousandths: UpdatePercentNotifications compares it with a
    // per-mille progress, so 250 stands for a quarter of the batch. 1000, the finished batch, is
    // refused.
    if (percent < 1 || percent > 999) {
        Platform::Log::Error(std::string(Constants::kInvalidPercent) + std::to_string(percent));
        return;
    }
    if (tag.empty()) {
        Platform::Log::Error(Constants::kInvalidNotificationTag);
        return;
    }
    if (notificationStr.empty()) {
        Platform::Log::Error(Constants::kInvalidNotificationStr);
        return;
    }
    // A tag that is already whole has no progress left to announce. The deep check may read
    // records and look for files, so it runs before percentLock is taken.
    if (records.ReadyCheck(tag, true))
        return;
    {
        std::lock_guard lock(percentLock);
        // Both maps get their key for the tag together and lose it together. The entry itself is
        // shared between them, so a text replaced through one map is seen through the other.
        auto& byValue = percentByValue[tag];
        auto& sorted = percentSorted[tag];
        auto& entry = byValue[percent];
        if (!entry) {
            entry = std::make_shared<PercentNotification>();
            entry->percent = percent;
            sorted.push_back(entry);
            // Highest first keeps the next one due at the back, where it can be popped cheaply:
            // adding 200 to 500, 100 gives 500, 200, 100.
            std::sort(sorted.begin(), sorted.end(),
                      [](const PercentPtr& a, const PercentPtr& b) { return a->percent > b->percent; });
        }
        // A repeated percent replaces the text.
        entry->text = notificationStr;
    }
    // RegisterFocus takes percentLock itself, so the block above has to end first.
    if (InTransfer(owner.state()))
        RegisterFocus();
}

void DownloadNotifications::ClearPercentNotification(const std::string& tag) {
    std::lock_guard lock(percentLock);
    percentByValue.erase(tag);
    percentSorted.erase(tag);
}

void DownloadNotifications::ClearPercentNotification() {
    std::lock_guard lock(percentLock);
    percentByValue.clear();
    percentSorted.clear();
}

void DownloadNotifications::SetShowBackgroundDownloadProgress(bool show, const std::string& downloadingText,
                                                              const std::string& carrierText,
                                                              bool appendDownloadSpeed) {
    {
        std::lock_guard lock(notifyLock);
        // Only a change counts: turning it on again keeps the first texts.
        if (show == showBackgroundProgress)
            return;
        // Switching off clears the texts but cancels nothing here. The next
        // UpdateProgressNotification finds the flag off and removes what was shown.
        showBackgroundProgress = show;
        downloadingNotificationStr = show ? downloadingText : std::string();
        carrierNotificationStr = show ? carrierText : std::string();
        appendSpeed = show && appendDownloadSpeed;
    }
    if (show && InTransfer(owner.state()))
        RegisterFocus();
}

// --- focus (main thread) ---

void DownloadNotifications::RegisterFocus() {
    bool anyPercent = false;
    {
        std::lock_guard lock(percentLock);
        anyPercent = !percentByValue.empty();
    }
    bool showProgress = false;
    {
        std::lock_guard lock(notifyLock);
        showProgress = showBackgroundProgress;
    }
    if (!(showProgress || anyPercent) || focusRegistered)
        return;
    focusRegistered = true;
    // The game counts as being in the foreground until the first focus call says otherwise.
    inForeground.store(true);
    CoreBridge::VorexCore::RegisterOnApplicationFocus(focusAction);
}

void DownloadNotifications::UnregisterFocus() {
    if (!focusRegistered)
        return;
    focusRegistered = false;
    CoreBridge::VorexCore::UnRegisterOnApplicationFocus(focusAction);
}

// Losing the focus starts a new background loop and regaining it ends the current one. Ownership
// goes by number: if the focus is reported lost twice, loop 2 takes over and loop 1 leaves on its
// next turn because notifyThreadId no longer holds 1.
void DownloadNotifications::OnFocus(bool hasFocus) {
    inForeground.store(hasFocus);
    std::lock_guard lock(notifyLock);
    // The owner changes before the old loop is woken, so that the turn the wake gives it sees the change.
    const std::shared_ptr<Platform::Sleeper> older = std::move(notifySleeper);
    notifySleeper.reset();
    if (hasFocus) {
        notifyThreadId.store(Constants::kNoNotifyLoop);
        if (older)
            older->Wake();
        // The values shown last stay as they are. The next UpdateProgressNotification in the
        // foreground resets them, so that a later stay in the background can show the same
        // progress again.
        httpService.CancelNotification();
        return;
    }
    const std::int64_t loopId = notifyLoopCounter.fetch_add(1) + 1;
    notifyThreadId.store(loopId);
    if (older)
        older->Wake();
    // A sleeper for each loop, so that waking the old loop does not cut short the first wait of
    // the new one.
    notifySleeper = std::make_shared<Platform::Sleeper>();
    // Counted before queueing, so a loop still waiting for a pool thread is included.
    backgroundLoops.fetch_add(1);
    // Hand-off to a pool thread: the loop holds the service only for each turn.
    Platform::ThreadPool::QueueUserWorkItem([this, lifetime = owner.lifetime(), sleeper = notifySleeper, loopId] {
        BackgroundLoop(this, lifetime, sleeper, loopId);
    });
}

// The raw self pointer may be used only after lifetime has been locked in the same turn. The
// strong reference ends with the turn, so the service is not kept alive during the wait.
void DownloadNotifications::BackgroundLoop(DownloadNotifications* self, std::weak_ptr<void> lifetime,
                                           std::shared_ptr<Platform::Sleeper> sleeper, std::int64_t loopId) {
    auto wait = Constants::kNotifyFirstWait;
    while (true) {
        sleeper->WaitFor(wait);
        const auto alive = lifetime.lock();
        // The count is left alone here because it belongs to the object that is gone.
        if (!alive)
            return;
        // Checked after the wait, since a wake usually means that one of these two has changed.
        if (self->inForeground.load() || self->notifyThreadId.load() != loopId) {
            self->backgroundLoops.fetch_sub(1);
            return;
        }
        self->UpdateProgressNotification();
        self->UpdatePercentNotifications();
        wait = Constants::kNotifyInterval;
    }
}

// --- updates (any thread) ---

void DownloadNotifications::UpdateSpeedText(std::int64_t completed) {
    const auto now = Platform::WaitClock::Now();
    // The first call has nothing to compare with: it only stores the starting point and a fixed
    // text.
    if (!speedTextTime) {
        speedTextTime = now;
        speedTextSize = completed;
        speedText = Constants::kSpeedFirstText;
        return;
    }
    const auto elapsed = std::chrono::duration<double, std::milli>(now - *speedTextTime).count();
    // Within the interval the old text and the old starting point stay, so frequent calls do not
    // shrink the measured span.
    if (elapsed <= static_cast<double>(Constants::kNotifyInterval.count()))
        return;
    // Elapsed time is in milliseconds: 1048576 bytes more after 2000 ms give 524288 per second,
    // shown as 512.00 kilobytes. A completed size that went down gives 0 instead of a negative
    // speed.
    const double bytesPerSecond = std::max(0.0, static_cast<double>(completed - speedTextSize) * 1000 / elapsed);
    speedText = SpeedText(bytesPerSecond);
    speedTextTime = now;
    speedTextSize = completed;
}

// Called by the frame as well as the background loop, so the whole update runs under notifyLock
// and the comparison with the last shown values cannot interleave with another call. The speed is
// measured even when nothing is shown, which keeps its starting point recent.
void DownloadNotifications::UpdateProgressNotification() {
    try {
        std::lock_guard lock(notifyLock);
        const std::int64_t total = planner.TotalSize();
        const std::int64_t completed = planner.CompletedSize(httpService.CompleteSize());
        if (appendSpeed)
            UpdateSpeedText(completed);
        // A total of 0 or below (an empty batch, or one just completed) has no progress to show.
        if (showBackgroundProgress && !inForeground.load() && total > 0 && completed < total && !httpService.IsDone() &&
            httpService.IsInBackground()) {
            // State and reason are read once, so that the text chosen, the comparison and the
            // stored values agree with each other.
            const HttpState httpState = httpService.CurState();
            const PauseStateReason reason = httpService.PauseReason();
            std::string text;
            if (httpState == HttpState::Running) {
                text = downloadingNotificationStr + (appendSpeed ? speedText : std::string());
            } else if (httpState == HttpState::Pause &&
                       (static_cast<std::int32_t>(reason) &
                        static_cast<std::int32_t>(PauseStateReason::NotAllowCarrierDataNetwork)) != 0) {
                text = carrierNotificationStr;
            } else if (httpState == HttpState::Abort && lastHttpState != HttpState::Abort) {
                // Storing Abort makes the cancel happen once. The text stays empty, so the method
                // returns just below.
                lastHttpState = httpState;
                lastPauseReason = reason;
                httpService.CancelNotification();
            }
            // A pause for another reason also ends here and leaves the notification on display as
            // it is.
            if (text.empty())
                return;
            // Progress is in ten-thousandths, rounded up: 1 of 3 gives 3334. Rounding up can reach
            // 10000 shortly before the end, and the clamp also covers a negative completed size.
            const double exact = std::ceil(static_cast<double>(completed) * 10000 / static_cast<double>(total));
            const auto progress = static_cast<std::int32_t>(std::clamp(exact, 0.0, 10000.0));
            // The speed is not part of the comparison, so a new speed text appears only together
            // with a change of progress, state or reason.
            if (progress == lastProgress && httpState == lastHttpState && reason == lastPauseReason)
                return;
            httpService.ShowProgressNotification(text, std::string(), 10000, progress, false);
            lastProgress = progress;
            lastHttpState = httpState;
            lastPauseReason = reason;
        } else if (lastProgress != 0 || lastHttpState != HttpState::None || lastPauseReason != PauseStateReason::None) {
            // Back to the initial values, so the cancel is sent once and not on each later call
            // with nothing to show. All three are tested because progress can be 0 while a
            // notification is up.
            lastProgress = 0;
            lastHttpState = HttpState::None;
            lastPauseReason = PauseStateReason::None;
            httpService.CancelNotification();
        }
    } catch (const std::exception& e) {
        Platform::Log::Exception(e);
    }
}

// Takes the percents that the batch has passed off the lists and shows at most one of them. With a
// start of 300, 520 done and the list 600, 500, 400, 200, the 200 goes silently, 400 and 500 are
// taken, only the text of 500 is shown, and 600 stays.
void DownloadNotifications::UpdatePercentNotifications() {
    const auto now = Platform::WaitClock::Now();
    const auto tags = planner.CurrentTags();
    std::lock_guard lock(percentLock);
    // On the first call the difference is zero, so the first real check comes one interval later.
    if (!lastPercentCheck)
        lastPercentCheck = now;
    if (now - *lastPercentCheck <= Constants::kNotifyInterval)
        return;
    try {
        const std::int64_t total = planner.TotalSize();
        // A total of 0 or below has no per-mille: nothing is reached, nothing is dropped.
        if (!tags.empty() && total > 0) {
            // Integer division rounds down: 2499 of 10000 gives 249, so an entry for 250 waits.
            const std::int64_t permilleDone = planner.CompletedSize(httpService.CompleteSize()) * 1000 / total;
            const std::int32_t passedAtPlan = planner.StartPermille();
            PercentPtr candidate;
            for (const auto& tag : tags) {
                // A lookup rather than operator[], since an empty entry left behind would make
                // RegisterFocus believe that a percent notification is wanted.
                const auto sorted = percentSorted.find(tag);
                if (sorted == percentSorted.end() || sorted->second.empty())
                    continue;
                auto& list = sorted->second;
                auto& byValue = percentByValue[tag];
                // From the lowest percent upwards; the first one not reached ends the walk.
                while (!list.empty()) {
                    // A copy of the pointer, because the two removals below give up the references
                    // the maps hold.
                    const PercentPtr entry = list.back();
                    if (entry->percent > passedAtPlan && entry->percent > permilleDone)
                        break;
                    list.pop_back();
                    byValue.erase(entry->percent);
                    // What the batch had already passed when it was planned is dropped but does
                    // not become a candidate.
                    if (entry->percent > passedAtPlan && (!candidate || entry->percent > candidate->percent))
                        candidate = entry;
                }
                // Emptied tags leave both maps. The references list and byValue are invalid from
                // here on and are not used again.
                if (list.empty()) {
                    percentSorted.erase(sorted);
                    percentByValue.erase(tag);
                }
            }
            // The entries are already off the lists, so a percent reached in the foreground is
            // used up without being shown later.
            if (candidate && !inForeground.load() && owner.state() == SubpackageState::Downloading &&
                httpService.IsInBackground())
                httpService.ShowNotification(candidate->text);
        }
    } catch (const std::exception& e) {
        Platform::Log::Exception(e);
    }
    // Set after a caught exception too, so a failing check is retried after an interval and not on
    // the next call.
    lastPercentCheck = now;
}

} // namespace Vorex::Framework::Asset::Subpackage
