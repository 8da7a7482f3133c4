/*
 * Passes keep-alive requests from native code to a Java manager object over JNI. Calls that need
 * the object go through WithManager, which opens a JavaCall bracket, takes the state lock, creates
 * the class handle if it is absent and fetches the instance anew. The handle is shared by all
 * callers, may be dropped at any time by a dispose or a process reset, and comes back on the next
 * use. Whether turning off is permitted is a separate atomic flag, read without the lock.
 */
#include "framework/http/manager/MobilePlatformKeepAlive.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <mutex>
#include <optional>

#include "framework/http/downloader/HttpDownloadLog.h"
#include "framework/http/downloader/bridge/AndroidJNIUtilBridge.h"
#include "platform/android/AndroidJavaClass.h"
#include "platform/android/AndroidJavaObject.h"
#include "platform/process/ProcessReset.h"

namespace Vorex::Framework::KeepAlive {
namespace {

using Http::HttpDownloader::HttpDownloadLog;
using Http::HttpDownloader::Bridge::JavaCall;

struct State {
    // Recursive, so a call that comes back into this class on the same thread does not deadlock.
    std::recursive_mutex lock;                           // the class handle and its use
    std::optional<Platform::AndroidJavaClass> javaClass; // under lock
    std::atomic<bool> allowTurnOff{true};
};

// Built on first call, so it is ready even when used during static initialization.
State& GetState() {
    static State state;
    return state;
}

// Drops the class handle without a Java call: the thread-attach bridge may already be reset.
[[maybe_unused]] const bool kResetRegistered =
    Platform::ProcessReset::Register(Platform::ProcessReset::Layer::FrameworkHttp, "MobilePlatformKeepAlive", [] {
        auto& s = GetState();
        std::lock_guard lock(s.lock);
        s.javaClass.reset();
        // Back to the initial value, so a ban on turning off does not outlive the reset.
        s.allowTurnOff = true;
    });

// Under State::lock.
Platform::AndroidJavaClass& EnsureClass(State& s) {
    // The returned reference is good only while the lock is held, since another thread may reset
    // the handle afterwards.
    if (!s.javaClass)
        s.javaClass.emplace(MobilePlatformKeepAlive::kKeepAliveManagerClass);
    return *s.javaClass;
}

// Runs `fn(managerObject)` in one Java call bracket.
template <class R, class F> R WithManager(R fallback, F&& fn) {
    return JavaCall(std::move(fallback), [&]() -> R {
        auto& s = GetState();
        // Taken inside the Java bracket, the same order as in the other methods here that use
        // both.
        std::lock_guard lock(s.lock);
        auto manager = EnsureClass(s).CallStatic<Platform::AndroidJavaObject>("getInstance");
        return fn(manager);
    });
}

std::string ShortestText(float value) {
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "Infinity" : "-Infinity";
    // to_chars writes the shortest text that reads back as the same float, so 1.5f gives "1.5",
    // and 32 characters are ample for that.
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof(buffer), value);
    return ec == std::errc() ? std::string(buffer, end) : std::string();
}

} // namespace

// Creates the handle ahead of time; calling it is optional, as the other methods create it on
// demand.
void MobilePlatformKeepAlive::GenAndroidJavaClass() {
    JavaCall([] {
        auto& s = GetState();
        std::lock_guard lock(s.lock);
        EnsureClass(s);
    });
}

void MobilePlatformKeepAlive::DisposeAndroidJavaClass() {
    JavaCall([] {
        auto& s = GetState();
        std::lock_guard lock(s.lock);
        s.javaClass.reset();
    });
}

bool MobilePlatformKeepAlive::HasJavaClass() {
    auto& s = GetState();
    std::lock_guard lock(s.lock);
    return s.javaClass.has_value();
}

void MobilePlatformKeepAlive::TurnOn(const std::string& notificationStr) {
    WithManager(0, [&](Platform::AndroidJavaObject& manager) {
        manager.Call("TurnOn", notificationStr);
        return 0;
    });
}

void MobilePlatformKeepAlive::TurnOff() {
    // A refused request is not remembered: allowing it later only stores the flag, so TurnOff has
    // to be called again.
    if (!GetState().allowTurnOff.load())
        return;
    WithManager(0, [](Platform::AndroidJavaObject& manager) {
        manager.Call("TurnOff");
        return 0;
    });
}

bool MobilePlatformKeepAlive::IsTurnOn() {
    return WithManager(false, [](Platform::AndroidJavaObject& manager) { return manager.Call<bool>("IsOn"); });
}

std::int32_t MobilePlatformKeepAlive::GetKeepAliveNotificationId() {
    // A static Java method, so no manager instance is fetched.
    return JavaCall(std::int32_t{0}, [] {
        auto& s = GetState();
        std::lock_guard lock(s.lock);
        return EnsureClass(s).CallStatic<std::int32_t>("GetKeepAliveNotificationId");
    });
}

void MobilePlatformKeepAlive::SetNotificationSmallIcon(const std::string& name, const std::string& type, std::int32_t r,
                                                       std::int32_t g, std::int32_t b) {
    // Colour parts outside the range are pulled to its edge: 300 becomes 255 and -5 becomes 0.
    r = std::clamp(r, 0, 255);
    g = std::clamp(g, 0, 255);
    b = std::clamp(b, 0, 255);
    WithManager(0, [&](Platform::AndroidJavaObject& manager) {
        manager.Call("SetNotificationSmallIcon", name, type, r, g, b);
        return 0;
    });
}

void MobilePlatformKeepAlive::SetAllowTurnOff(bool allow) {
    GetState().allowTurnOff = allow;
}

bool MobilePlatformKeepAlive::AllowTurnOff() {
    return GetState().allowTurnOff.load();
}

void MobilePlatformKeepAlive::SetMusicVolume(float volum) {
    // NaN fails both comparisons and is therefore logged like 1.5 or -0.1, while 0 and 1
    // themselves are accepted.
    if (volum >= 0.0f && volum <= 1.0f)
        return;
    HttpDownloadLog::LogErrorMsg(std::string(kMusicVolumeMessage) + ShortestText(volum));
}

void MobilePlatformKeepAlive::SetCustomMusicClips(const std::string&) {}

} // namespace Vorex::Framework::KeepAlive
