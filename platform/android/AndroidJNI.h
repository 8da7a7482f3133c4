// platform/android/AndroidJNI.h
//
// AndroidJNI — thread attach and detach as native code does it around Java calls, with a nesting
// count per thread so that attach/detach discipline is testable:
// - AttachCurrentThread() adds one to the calling thread's count and returns kOk.
// - DetachCurrentThread() takes one off; with the count at zero it is refused: logged at error level
//   (kDetachWithoutAttachMessage) and kError returned, the count staying at zero.
// - A thread that ends while attached is logged as a warning (kThreadEndedAttachedMessage) and
//   counted in ThreadsEndedAttached().
// Threads: any thread; the counts of the calling thread are its own, the totals are shared atomics.
#pragma once
#include <cstdint>

namespace Platform {

class AndroidJNI {
public:
    static constexpr int kOk = 0;
    static constexpr int kError = -1;
    static constexpr const char* kDetachWithoutAttachMessage =
        "AndroidJNI.DetachCurrentThread: the thread is not attached";
    static constexpr const char* kThreadEndedAttachedMessage = "AndroidJNI: a thread ended while still attached";

    static int AttachCurrentThread();
    static int DetachCurrentThread();
    // The calling thread's nesting count.
    static int AttachCount();

    // Totals over all threads since start (or the last ResetTotalsForTests).
    static std::int64_t TotalAttaches();
    static std::int64_t TotalDetaches();
    static std::int64_t RefusedDetaches();
    // Threads whose count is above zero right now.
    static int AttachedThreads();
    static std::int64_t ThreadsEndedAttached();
    // Zeroes the totals (not the per-thread counts or AttachedThreads).
    static void ResetTotalsForTests();
};

} // namespace Platform
