// The slots of the thread attach bridge; see AndroidJNIUtilBridge.h.
#include "framework/core/device/AndroidJNIUtilBridge.h"

#include <utility>

#include "framework/core/base/BridgeSlot.h"
#include "framework/core/base/VorexException.h"

namespace Vorex::Core {
namespace {
// The same reset layer under which AndroidJNIUtil registers its own reset.
constexpr auto kLayer = Platform::ProcessReset::Layer::FrameworkCore;
BridgeSlot<void()> s_attachCurrentThread(kLayer, "AndroidJNIUtilBridge.AttachCurrentThread");
BridgeSlot<void()> s_detachCurrentThread(kLayer, "AndroidJNIUtilBridge.DetachCurrentThread");
} // namespace

void AndroidJNIUtilBridge::SetAttachCurrentThread(std::function<void()> attachThread) {
    s_attachCurrentThread.Set(std::move(attachThread));
}

void AndroidJNIUtilBridge::AttachCurrentThread() {
    // Take throws on an empty slot; otherwise the final parentheses call the target it returned.
    s_attachCurrentThread.Take<VorexException>(kNoAttachCurrentThread)();
}

void AndroidJNIUtilBridge::SetDetachCurrentThread(std::function<void()> detachThread) {
    // Each direction has a slot of its own: filling just the attach slot leaves
    // DetachCurrentThread throwing with kNoDetachCurrentThread.
    s_detachCurrentThread.Set(std::move(detachThread));
}

void AndroidJNIUtilBridge::DetachCurrentThread() {
    s_detachCurrentThread.Take<VorexException>(kNoDetachCurrentThread)();
}

} // namespace Vorex::Core
