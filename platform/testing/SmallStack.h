// platform/testing/SmallStack.h
//
// RunOnSmallStack — runs a piece of work on a thread of its own whose stack is small (256 KiB by default, 2 MiB in
// the address build; set through the thread attributes), and waits for it. Code that recurses once per byte or per
// nesting level of outside input overflows such a stack at once on a long input, where the main thread's 8 MiB
// would hide it: a test of "no recursion proportional to the input" runs the input here. An exception the work throws
// is carried back and thrown again on the calling thread; a stack overflow ends the process (that is the failure
// shown).
#pragma once
#include <pthread.h>

#include <cstddef>
#include <exception>
#include <functional>
#include <stdexcept>
#include <string>

namespace Vorex::Testing {

// AddressSanitizer's red zones make every frame several times larger, so the address build gives the thread eight
// times the stack: still far below what recursion per level of a long input needs.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr std::size_t kSmallStack = 8 * 256 * 1024;
#else
inline constexpr std::size_t kSmallStack = 256 * 1024;
#endif

inline void RunOnSmallStack(const std::function<void()>& work, std::size_t stackBytes = kSmallStack) {
    struct Job {
        const std::function<void()>* work;
        std::exception_ptr error;
    } job{&work, nullptr};
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    const int sized = pthread_attr_setstacksize(&attributes, stackBytes);
    pthread_t thread;
    const int started = sized != 0 ? sized
                                   : pthread_create(
                                         &thread, &attributes,
                                         [](void* arg) -> void* {
                                             auto* j = static_cast<Job*>(arg);
                                             try {
                                                 (*j->work)();
                                             } catch (...) {
                                                 j->error = std::current_exception();
                                             }
                                             return nullptr;
                                         },
                                         &job);
    pthread_attr_destroy(&attributes);
    if (started != 0)
        throw std::runtime_error("no small-stack thread: error " + std::to_string(started));
    pthread_join(thread, nullptr); // the join is the hand-off: `job` is read only after the thread ended
    if (job.error)
        std::rethrow_exception(job.error);
}

} // namespace Vorex::Testing
