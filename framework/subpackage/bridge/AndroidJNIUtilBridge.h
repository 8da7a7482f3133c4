// framework/subpackage/bridge/AndroidJNIUtilBridge.h
//
// AndroidJNIUtilBridge — thread attach and detach around the subpackage side's calls into the Java runtime,
// filled with AndroidJNIUtil's operations at registration. The core operations count nested attaches per thread,
// so brackets may nest. An empty slot raises plain VorexException with its message.
// Threads: any thread.
#pragma once
#include <functional>

namespace Vorex::Framework::Asset::Subpackage::Bridge {

class AndroidJNIUtilBridge {
public:
    static constexpr const char* kNoAttachCurrentThread = "Init AttachCurrentThread First.";
    static constexpr const char* kNoDetachCurrentThread = "Init DetachCurrentThread First.";

    static void SetAttachCurrentThread(std::function<void()> attachThread);
    static void AttachCurrentThread();
    static void SetDetachCurrentThread(std::function<void()> detachThread);
    static void DetachCurrentThread();
};

} // namespace Vorex::Framework::Asset::Subpackage::Bridge
