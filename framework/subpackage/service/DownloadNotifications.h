// framework/subpackage/service/DownloadNotifications.h
//
// DownloadNotifications — the download service's notifications: the background progress notification with its
// speed text, the one-shot percent notifications of chosen tags, and the focus tracking that keeps them going
// from a pool thread while the game has no focus. It reads the batch's progress from the planner and shows
// through the HTTP service.
// Threads: the settings and the focus calls run on the main thread; the updates run on any thread (the frame, a
// file callback, the background loop). The percent maps and lastPercentCheck are under `percentLock`, the
// progress settings and what was shown last under `notifyLock`; both are leaves of the service's lock order. A
// newer background loop ends an older one at its next turn; each turn holds the service through Owner::lifetime.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/core/base/Delegate.h"
#include "framework/core/service/IDefaultSubpackageDownloadService.h"
#include "framework/core/service/http/IDefaultHttpDownloadService.h"
#include "platform/threading/WaitClock.h"

namespace Platform {
class Sleeper;
}

namespace Vorex::Framework::Asset::Subpackage {

class BatchPlanner;
class DownloadRecords;

class DownloadNotifications {
public:
    using SubpackageState = Vorex::Core::Service::Asset::SubpackageState;

    // What the notifications ask of the service that owns them.
    struct Owner {
        // Where the service's batch stands.
        std::function<SubpackageState()> state;
        // The service itself, weakly: a background loop's turn runs only while it lives.
        std::function<std::weak_ptr<void>()> lifetime;
    };

    DownloadNotifications(BatchPlanner& planner, DownloadRecords& records,
                          Vorex::Core::Service::Http::IDefaultHttpDownloadService& httpService, Owner owner);
    // Wakes the newest background loop, which then finds the service gone.
    ~DownloadNotifications();
    DownloadNotifications(const DownloadNotifications&) = delete;
    DownloadNotifications& operator=(const DownloadNotifications&) = delete;

    // The speed text of `bytesPerSecond`: "1023B/S", "1.50KB/S", "2.00MB/S".
    static std::string SpeedText(double bytesPerSecond);

    // --- settings (main thread) ---
    void AddPercentNotification(const std::string& tag, std::int32_t percent, const std::string& notificationStr);
    void ClearPercentNotification(const std::string& tag);
    void ClearPercentNotification();
    void SetShowBackgroundDownloadProgress(bool show, const std::string& downloadingNotificationStr,
                                           const std::string& carrierDataNetworkNotificationStr,
                                           bool appendDownloadSpeed);

    // --- focus (main thread) ---
    // Follows the focus while a progress notification or a percent notification is asked for.
    void RegisterFocus();
    void UnregisterFocus();

    // --- updates (any thread) ---
    void UpdateProgressNotification();
    void UpdatePercentNotifications();

    // Background notification loops running now.
    std::int32_t BackgroundLoopCount() const { return backgroundLoops.load(); }

private:
    struct PercentNotification {
        std::int32_t percent = 0;
        std::string text;
    };
    using PercentPtr = std::shared_ptr<PercentNotification>;

    void UpdateSpeedText(std::int64_t completed);
    void OnFocus(bool hasFocus);
    static void BackgroundLoop(DownloadNotifications* self, std::weak_ptr<void> lifetime,
                               std::shared_ptr<Platform::Sleeper> sleeper, std::int64_t loopId);

    BatchPlanner& planner;
    DownloadRecords& records;
    Vorex::Core::Service::Http::IDefaultHttpDownloadService& httpService;
    Owner owner;

    // Percent notifications by tag: by percent, and the same ones highest first. lastPercentCheck is also
    // under percentLock.
    std::mutex percentLock;
    std::unordered_map<std::string, std::map<std::int32_t, PercentPtr>> percentByValue;
    std::unordered_map<std::string, std::vector<PercentPtr>> percentSorted;
    std::optional<Platform::WaitClock::TimePoint> lastPercentCheck;
    // The background progress settings and what was shown last, written by the frame and the background loop.
    std::mutex notifyLock;
    bool showBackgroundProgress = false; // under notifyLock
    std::string downloadingNotificationStr;
    std::string carrierNotificationStr;
    bool appendSpeed = false;
    std::optional<Platform::WaitClock::TimePoint> speedTextTime;
    std::int64_t speedTextSize = 0;
    std::string speedText;
    std::int32_t lastProgress = 0;
    Vorex::Core::Service::Http::State lastHttpState = Vorex::Core::Service::Http::State::None;
    Vorex::Core::Service::Http::PauseStateReason lastPauseReason = Vorex::Core::Service::Http::PauseStateReason::None;
    std::shared_ptr<Platform::Sleeper> notifySleeper; // the newest loop's, under notifyLock
    bool focusRegistered = false;                     // main thread
    std::atomic<bool> inForeground{true};
    // The loop that owns the background notifications (each loop gets its own number when queued).
    std::atomic<std::int64_t> notifyThreadId;
    std::atomic<std::int64_t> notifyLoopCounter{0};
    std::atomic<std::int32_t> backgroundLoops{0};
    Vorex::Core::ActionOf<bool> focusAction;
};

} // namespace Vorex::Framework::Asset::Subpackage
