// framework/core/device/AndroidJNIUtilBridge.h
//
// AndroidJNIUtilBridge — thread attach and detach around the Java calls of the download and subpackage
// subsystems, filled with AndroidJNIUtil's operations when either registers (both fill the same slots with the
// same operations). The core operations count nested attaches per thread, so brackets may nest. An empty slot
// raises plain VorexException with its message and calls nothing; what the target throws passes through.
// Threads: any thread; slots are filled at start-up (a copy is taken under the slot's lock, the call is made
// outside it).
#pragma once
#include <functional>

namespace Vorex::Core {

class AndroidJNIUtilBridge {
public:
    static constexpr const char* kNoAttachCurrentThread = "Init AttachCurrentThread First.";
    static constexpr const char* kNoDetachCurrentThread = "Init DetachCurrentThread First.";

    static void SetAttachCurrentThread(std::function<void()> attachThread);
    static void AttachCurrentThread();
    static void SetDetachCurrentThread(std::function<void()> detachThread);
    static void DetachCurrentThread();
};

} // namespace Vorex::Core
