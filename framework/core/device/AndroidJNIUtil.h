// framework/core/device/AndroidJNIUtil.h
//
// AndroidJNIUtil — keeps worker threads attached to the Java virtual machine while they need it.
// Attach and detach nest per thread: only the first attach attaches and only the matching last detach
// detaches. Calls on the main thread, or before the main thread is known, do nothing.
// Threads: called by worker threads; each thread changes only its own entry.
#pragma once
#include <cstdint>

namespace Vorex::Core {

class AndroidJNIUtil {
public:
    static constexpr std::int32_t kUnknownThreadId = INT32_MIN;

    static void AttachCurrentThread();
    static void DetachCurrentThread();

    // Outstanding attach requests of the calling thread. For tests.
    static int CountOfCurrentThread();
    // Forgets the main thread id and every count. Tests only.
    static void ResetForTests();
};

} // namespace Vorex::Core
