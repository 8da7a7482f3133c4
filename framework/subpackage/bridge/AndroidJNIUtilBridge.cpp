// The slots of the thread attach bridge; see AndroidJNIUtilBridge.h.
#include "framework/subpackage/bridge/AndroidJNIUtilBridge.h"

#include <utility>

#include "framework/subpackage/VorexAssetException.h"
#include "framework/subpackage/bridge/detail/BridgeSlot.h"

namespace Vorex::Framework::Asset::Subpackage::Bridge {
namespace {
// The two slots are filled independently: setting the attach function does not provide a detach
// function.
detail::BridgeSlot<void()> s_attachCurrentThread("AndroidJNIUtilBridge.AttachCurrentThread");
detail::BridgeSlot<void()> s_detachCurrentThread("AndroidJNIUtilBridge.DetachCurrentThread");
} // namespace

void AndroidJNIUtilBridge::SetAttachCurrentThread(std::function<void()> attachThread) {
    s_attachCurrentThread.Set(std::move(attachThread));
}

void AndroidJNIUtilBridge::AttachCurrentThread() {
    // Asks for VorexException, the base of VorexAssetException, so a handler that catches only the
    // asset error does not catch an empty slot here.
    s_attachCurrentThread.Take<VorexException>(kNoAttachCurrentThread)();
}

void AndroidJNIUtilBridge::SetDetachCurrentThread(std::function<void()> detachThread) {
    s_detachCurrentThread.Set(std::move(detachThread));
}

void AndroidJNIUtilBridge::DetachCurrentThread() {
    // Same error type as for attaching, with its own message to tell which function was not set.
    s_detachCurrentThread.Take<VorexException>(kNoDetachCurrentThread)();
}

} // namespace Vorex::Framework::Asset::Subpackage::Bridge
