// platform/sdk/PushMessaging.h
//
// PushMessaging — the recording push-messaging SDK: the dependency check, the token and message events, and
// deleting and fetching the device's push token, each asynchronous. Every call is recorded in the Journal
// (kJournalFacility, the call's name); its continuation runs on a thread-pool worker, never on the caller's
// thread, with the answer set for it (SetDependencyStatus, SetToken, SetTokenFails). Pending() counts the calls
// whose continuation has not finished, so a test waits on it.
// Threads: any thread.
#pragma once
#include <functional>
#include <optional>
#include <string>

namespace Platform {

class PushMessaging {
public:
    static constexpr const char* kJournalFacility = "PushMessaging";
    static constexpr const char* kAvailable = "Available";

    // `done` receives the status text (kAvailable, or another status such as "UnavailableMissing").
    static void CheckAndFixDependenciesAsync(std::function<void(const std::string& status)> done);
    static void SubscribeTokenReceived(std::function<void(const std::string& token)> handler);
    static void SubscribeMessageReceived(std::function<void(const std::string& message)> handler);
    // `done` runs once the deletion has ended, whatever its outcome.
    static void DeleteTokenAsync(std::function<void()> done);
    // `done` receives the token, or none when the request failed.
    static void GetTokenAsync(std::function<void(const std::optional<std::string>& token)> done);

    static int Pending();

    // Answers, for tests (reset by the process reset: available, token "push-token", no failure).
    static void SetDependencyStatus(const std::string& status);
    static void SetToken(const std::string& token);
    static void SetTokenFails(bool fails);
};

} // namespace Platform
