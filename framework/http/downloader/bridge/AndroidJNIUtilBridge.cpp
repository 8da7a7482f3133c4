/*
 * Holds the process-wide attach and detach callbacks and runs them on the calling thread. Both
 * calls go through one helper that copies the callback under the mutex or throws when it is unset.
 */
#include "framework/http/downloader/bridge/AndroidJNIUtilBridge.h"

#include <mutex>

#include "framework/core/base/VorexException.h"
#include "platform/process/ProcessReset.h"

namespace Vorex::Framework::Http::HttpDownloader::Bridge {
namespace {
std::mutex s_mutex;
std::function<void()> s_attach; // under s_mutex
std::function<void()> s_detach; // under s_mutex

// The constant exists for its initializer, which registers the reset at static initialization;
// after a reset both calls throw until the slots are set again.
[[maybe_unused]] const bool kResetRegistered =
    Platform::ProcessReset::Register(Platform::ProcessReset::Layer::FrameworkHttp, "AndroidJNIUtilBridge", [] {
        std::lock_guard lock(s_mutex);
        s_attach = nullptr;
        s_detach = nullptr;
    });

// Takes the slot by reference so that it is read only under the lock. The caller runs the copy
// unlocked, so a callback may replace its own slot.
std::function<void()> Slot(const std::function<void()>& slot, const char* message) {
    std::function<void()> copy;
    {
        std::lock_guard lock(s_mutex);
        copy = slot;
    }
    if (!copy)
        throw VorexException(message);
    return copy;
}
} // namespace

void AndroidJNIUtilBridge::SetAttachCurrentThread(std::function<void()> attachThread) {
    std::lock_guard lock(s_mutex);
    s_attach = std::move(attachThread);
}

void AndroidJNIUtilBridge::AttachCurrentThread() {
    Slot(s_attach, kNoAttachCurrentThread)();
}

void AndroidJNIUtilBridge::SetDetachCurrentThread(std::function<void()> detachThread) {
    std::lock_guard lock(s_mutex);
    s_detach = std::move(detachThread);
}

void AndroidJNIUtilBridge::DetachCurrentThread() {
    Slot(s_detach, kNoDetachCurrentThread)();
}

} // namespace Vorex::Framework::Http::HttpDownloader::Bridge
