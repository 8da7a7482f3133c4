/*
 * Keeps a nesting count in thread-local state beside process-wide atomic totals. Attach and detach
 * move the count of attached threads only when a thread's own count leaves or returns to zero, so
 * nested pairs change just the call totals. When a thread ends, the destructor of its state
 * settles a count that was left open.
 */
#include "platform/android/AndroidJNI.h"

#include <atomic>

#include "platform/log/Log.h"
#include "platform/process/ProcessReset.h"

namespace Platform {

namespace {

std::atomic<std::int64_t> g_attaches{0};
std::atomic<std::int64_t> g_detaches{0};
std::atomic<std::int64_t> g_refused{0};
std::atomic<std::int64_t> g_endedAttached{0};
std::atomic<int> g_attachedThreads{0};

// The totals since start; attach counts belong to live threads and stay.
[[maybe_unused]] const bool kResetRegistered =
    ProcessReset::Register(ProcessReset::Layer::Platform, "AndroidJNI", [] { AndroidJNI::ResetTotalsForTests(); });

struct ThreadAttachState {
    int count = 0;
    // Runs at thread exit. However deep the nesting, the thread leaves the live count once, since
    // it entered once.
    ~ThreadAttachState() {
        if (count > 0) {
            g_attachedThreads.fetch_sub(1);
            g_endedAttached.fetch_add(1);
            Log::Warning(AndroidJNI::kThreadEndedAttachedMessage);
        }
    }
};

thread_local ThreadAttachState t_state;

} // namespace

int AndroidJNI::AttachCurrentThread() {
    // Tests the count before the increment: two attaches and two detaches give thread counts of 1,
    // 1, 1, 0.
    if (t_state.count++ == 0)
        g_attachedThreads.fetch_add(1);
    g_attaches.fetch_add(1);
    return kOk;
}

int AndroidJNI::DetachCurrentThread() {
    if (t_state.count == 0) {
        g_refused.fetch_add(1);
        Log::Error(kDetachWithoutAttachMessage);
        return kError;
    }
    if (--t_state.count == 0)
        g_attachedThreads.fetch_sub(1);
    g_detaches.fetch_add(1);
    return kOk;
}

int AndroidJNI::AttachCount() {
    return t_state.count;
}
std::int64_t AndroidJNI::TotalAttaches() {
    return g_attaches.load();
}
std::int64_t AndroidJNI::TotalDetaches() {
    return g_detaches.load();
}
std::int64_t AndroidJNI::RefusedDetaches() {
    return g_refused.load();
}
int AndroidJNI::AttachedThreads() {
    return g_attachedThreads.load();
}
std::int64_t AndroidJNI::ThreadsEndedAttached() {
    return g_endedAttached.load();
}

// Leaves g_attachedThreads alone, because a later detach by a still attached thread would take it
// below zero.
void AndroidJNI::ResetTotalsForTests() {
    g_attaches = 0;
    g_detaches = 0;
    g_refused = 0;
    g_endedAttached = 0;
}

} // namespace Platform
