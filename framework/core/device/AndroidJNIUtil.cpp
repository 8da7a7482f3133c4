/*
 * Counts attach requests per managed thread, so that nested brackets on a worker reach the Java
 * virtual machine once at the start and once at the end. Both operations first compare the caller
 * with the main thread's id, which is read from the hub and then cached. The counts live in one
 * map under a mutex, and the platform calls are made after the lock is released.
 */
#include "framework/core/device/AndroidJNIUtil.h"

#include <atomic>
#include <mutex>
#include <unordered_map>

#include "framework/core/base/ManagedThread.h"
#include "framework/core/kernel/VorexCore.h"
#include "platform/android/AndroidJNI.h"
#include "platform/process/ProcessReset.h"

namespace Vorex::Core {
namespace {

std::atomic<std::int32_t> s_mainThreadId{AndroidJNIUtil::kUnknownThreadId};
std::mutex s_countsMutex;
std::unordered_map<std::int32_t, int> s_counts; // managed thread id -> outstanding attaches; under s_countsMutex

[[maybe_unused]] const bool kResetRegistered = Platform::ProcessReset::Register(
    Platform::ProcessReset::Layer::FrameworkCore, "AndroidJNIUtil", [] { AndroidJNIUtil::ResetForTests(); });

// The main thread is learnt from the hub once it exists; until then every call is a no-op.
std::int32_t MainThreadId() {
    auto id = s_mainThreadId.load();
    if (id != AndroidJNIUtil::kUnknownThreadId)
        return id;
    try {
        auto hub = VorexCore::InstancePtr();
        // An id of 0 means the hub has not recorded its main thread yet; it is not cached, so the
        // next call asks again.
        if (hub && hub->MainThreadID() != 0)
            s_mainThreadId.store(id = hub->MainThreadID());
    } catch (const std::exception&) {
        // no hub reachable from here yet
    }
    return id;
}

// False while the main thread is unknown, which turns attach and detach into no-ops.
bool IsWorkerThread(std::int32_t current) {
    auto main = MainThreadId();
    return main != AndroidJNIUtil::kUnknownThreadId && main != current;
}

} // namespace

void AndroidJNIUtil::AttachCurrentThread() {
    auto current = CurrentManagedThreadId();
    if (!IsWorkerThread(current))
        return;
    bool attach = false;
    {
        std::lock_guard lock(s_countsMutex);
        // operator[] makes a new entry with 0, so a thread's first request sees count <= 0 and
        // attaches. Two attaches and two detaches go 1, 2, 1, erased, with platform calls at the
        // first and last step.
        int& count = s_counts[current];
        attach = count <= 0;
        count = attach ? 1 : count + 1;
    }
    if (attach)
        Platform::AndroidJNI::AttachCurrentThread();
}

void AndroidJNIUtil::DetachCurrentThread() {
    auto current = CurrentManagedThreadId();
    if (!IsWorkerThread(current))
        return;
    bool detach = false;
    {
        std::lock_guard lock(s_countsMutex);
        auto it = s_counts.find(current);
        // No entry means no counted attach, for example when the attach came before the main
        // thread was known; there is nothing to undo.
        if (it == s_counts.end())
            return;
        if (--it->second <= 0) {
            // Erasing rather than keeping a zero stops the map from growing with threads that have
            // finished.
            s_counts.erase(it);
            detach = true;
        }
    }
    if (detach)
        Platform::AndroidJNI::DetachCurrentThread();
}

int AndroidJNIUtil::CountOfCurrentThread() {
    std::lock_guard lock(s_countsMutex);
    auto it = s_counts.find(CurrentManagedThreadId());
    return it == s_counts.end() ? 0 : it->second;
}

void AndroidJNIUtil::ResetForTests() {
    s_mainThreadId.store(kUnknownThreadId);
    std::lock_guard lock(s_countsMutex);
    s_counts.clear();
}

} // namespace Vorex::Core
