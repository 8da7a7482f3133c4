/*
 * Keeps six replaceable functions in one process-wide set and forwards each public call to its
 * own. An Init method moves the given function into its slot, replacing an earlier one, and the
 * matching call passes its arguments through unchanged. There is no lock, so installing must be
 * finished before other threads call.
 */
#include "framework/core/service/HttpBridge.h"

#include <utility>

#include "framework/core/service/RequireSlot.h"
#include "platform/process/ProcessReset.h"

namespace Vorex::Core::Service {
namespace {

struct Hooks {
    std::function<std::int64_t(const std::string&, std::int64_t)> calcRealDownloadSize;
    std::function<void(const std::string&)> setNetworkStatusObseverUrls;
    std::function<void(bool)> setInvokeCallback;
    std::function<void(std::int64_t)> setLimitSpeed;
    std::function<void()> genAndroidJavaClass;
    std::function<void()> disposeAndroidJavaClass;
};

// The set is built on first use, so it is ready even for code that runs during static
// initialisation, whatever the order of the source files.
Hooks& H() {
    static Hooks hooks;
    return hooks;
}

// Initialised for its side effect: a process reset then empties all six slots at once, and calls
// fail with their "Init ... First." message until the hooks are installed again.
[[maybe_unused]] const bool kResetRegistered =
    Platform::ProcessReset::Register(Platform::ProcessReset::Layer::FrameworkCore, "HttpBridge", [] { H() = Hooks{}; });

} // namespace

void HttpBridge::InitCalcRealDownloadSize(std::function<std::int64_t(const std::string&, std::int64_t)> hook) {
    H().calcRealDownloadSize = std::move(hook);
}
std::int64_t HttpBridge::CalcRealDownloadSize(const std::string& destPath, std::int64_t targetSize) {
    // The slot is checked on each call, so a hook installed later is picked up at once.
    return RequireSlot(H().calcRealDownloadSize, kNoCalcRealDownloadSize)(destPath, targetSize);
}

void HttpBridge::InitSetNetworkStatusObseverUrls(std::function<void(const std::string&)> hook) {
    H().setNetworkStatusObseverUrls = std::move(hook);
}
void HttpBridge::SetNetworkStatusObseverUrls(const std::string& urls) {
    RequireSlot(H().setNetworkStatusObseverUrls, kNoSetNetworkStatusObseverUrls)(urls);
}

void HttpBridge::InitSetInvokeCallback(std::function<void(bool)> hook) {
    H().setInvokeCallback = std::move(hook);
}
void HttpBridge::SetInvokeCallback(bool invoke) {
    RequireSlot(H().setInvokeCallback, kNoSetInvokeCallback)(invoke);
}

void HttpBridge::InitSetLimitSpeed(std::function<void(std::int64_t)> hook) {
    H().setLimitSpeed = std::move(hook);
}
void HttpBridge::SetLimitSpeed(std::int64_t speed) {
    RequireSlot(H().setLimitSpeed, kNoSetLimitSpeed)(speed);
}

void HttpBridge::InitGenAndroidJavaClass(std::function<void()> hook) {
    H().genAndroidJavaClass = std::move(hook);
}
void HttpBridge::GenAndroidJavaClass() {
    RequireSlot(H().genAndroidJavaClass, kNoGenAndroidJavaClass)();
}

void HttpBridge::InitDisposeAndroidJavaClass(std::function<void()> hook) {
    H().disposeAndroidJavaClass = std::move(hook);
}
void HttpBridge::DisposeAndroidJavaClass() {
    // Runs the hook but leaves all slots filled, so GenAndroidJavaClass can be called again
    // without a new Init.
    RequireSlot(H().disposeAndroidJavaClass, kNoDisposeAndroidJavaClass)();
}

} // namespace Vorex::Core::Service
