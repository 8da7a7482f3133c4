#include "platform/natives/archive/ArchiveLog.h"

#include <atomic>

namespace Platform::Natives::Archive {
namespace {

std::atomic<VxArchiveLogFn> s_callback{nullptr};
std::atomic<bool> s_detail{false};
std::atomic<bool> s_allowed{true};
// Set while this thread is inside the log callback: a line logged from there is dropped, not recursed into.
thread_local bool t_inCallback = false;

} // namespace

void ArchiveLog::SetCallback(VxArchiveLogFn callback) {
    s_callback.store(callback);
}
void ArchiveLog::SetDetail(bool on) {
    s_detail.store(on);
}
void ArchiveLog::SetCallbacksAllowed(bool on) {
    s_allowed.store(on);
}
bool ArchiveLog::Detail() {
    return s_detail.load();
}
bool ArchiveLog::CallbacksAllowed() {
    return s_allowed.load();
}

void ArchiveLog::Info(const std::string& message) {
    Write(VXA_LOG_INFO, message);
}
void ArchiveLog::Warning(const std::string& message) {
    Write(VXA_LOG_WARNING, message);
}
void ArchiveLog::Error(const std::string& message) {
    Write(VXA_LOG_ERROR, message);
}

void ArchiveLog::Detailed(const std::string& message) {
    if (Detail())
        Write(VXA_LOG_INFO, message);
}

void ArchiveLog::Write(VxArchiveLogLevel level, const std::string& message) {
    VxArchiveLogFn callback = s_callback.load();
    if (!callback || !CallbacksAllowed() || t_inCallback)
        return;
    t_inCallback = true;
    callback(static_cast<std::int32_t>(level), message.c_str());
    t_inCallback = false;
}

} // namespace Platform::Natives::Archive
