/*
 * Answers the asynchronous push calls from settable values held in one static state behind a
 * mutex. The dependency check and the token request copy the answer set at that moment; they and
 * the deletion hand their continuation to Later, which counts it and queues it on the thread pool.
 * The worker runs the continuation and then lowers the count that Pending() reads. The setters and
 * the process reset change the answers for later calls.
 */
#include "platform/sdk/PushMessaging.h"

#include <atomic>
#include <mutex>

#include "platform/journal/Journal.h"
#include "platform/process/ProcessReset.h"
#include "platform/threading/ThreadPool.h"

namespace Platform {
namespace {

constexpr const char* kDefaultToken = "push-token";

struct PushState {
    std::mutex mutex;
    std::string status = PushMessaging::kAvailable; // under mutex
    std::string token = kDefaultToken;              // under mutex
    bool tokenFails = false;                        // under mutex
    std::atomic<int> pending{0};
};

PushState& State() {
    static PushState state;
    return state;
}

[[maybe_unused]] const bool kResetRegistered =
    ProcessReset::Register(ProcessReset::Layer::Platform, "PushMessaging", [] {
        // The pending count is left alone: continuations already queued still lower it when they
        // end, so zeroing it here would take it below zero.
        auto& s = State();
        std::lock_guard lock(s.mutex);
        s.status = PushMessaging::kAvailable;
        s.token = kDefaultToken;
        s.tokenFails = false;
    });

// Hand-off: the caller's thread -> a pool worker, which runs the continuation.
void Later(std::function<void()> continuation) {
    auto& s = State();
    // Counted before it is queued, so Pending() cannot read zero while this continuation still
    // waits for a worker.
    ++s.pending;
    ThreadPool::QueueUserWorkItem([continuation = std::move(continuation)] {
        try {
            continuation();
        } catch (...) {
            // a continuation's error ends there, as in the SDK's task continuations
        }
        // Placed after the catch, so a continuation that throws is counted down too.
        --State().pending;
    });
}

} // namespace

void PushMessaging::CheckAndFixDependenciesAsync(std::function<void(const std::string&)> done) {
    Journal::Record(kJournalFacility, "CheckAndFixDependenciesAsync");
    // Copied under the lock and passed on after it is released, so a later SetDependencyStatus
    // does not change this answer.
    std::string status;
    {
        auto& s = State();
        std::lock_guard lock(s.mutex);
        status = s.status;
    }
    Later([done = std::move(done), status] { done(status); });
}

void PushMessaging::SubscribeTokenReceived(std::function<void(const std::string&)>) {
    Journal::Record(kJournalFacility, "SubscribeTokenReceived");
}

void PushMessaging::SubscribeMessageReceived(std::function<void(const std::string&)>) {
    Journal::Record(kJournalFacility, "SubscribeMessageReceived");
}

void PushMessaging::DeleteTokenAsync(std::function<void()> done) {
    Journal::Record(kJournalFacility, "DeleteTokenAsync");
    Later(std::move(done));
}

void PushMessaging::GetTokenAsync(std::function<void(const std::optional<std::string>&)> done) {
    Journal::Record(kJournalFacility, "GetTokenAsync");
    std::optional<std::string> token;
    {
        auto& s = State();
        std::lock_guard lock(s.mutex);
        if (!s.tokenFails)
            token = s.token;
    }
    Later([done = std::move(done), token] { done(token); });
}

int PushMessaging::Pending() {
    return State().pending.load();
}

void PushMessaging::SetDependencyStatus(const std::string& status) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.status = status;
}

void PushMessaging::SetToken(const std::string& token) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.token = token;
}

void PushMessaging::SetTokenFails(bool fails) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.tokenFails = fails;
}

} // namespace Platform
