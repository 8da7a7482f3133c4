// framework/core/kernel/IAsyncTask.h
//
// IAsyncTask — a task the asynchronous task manager runs in steps: the before step on the caller's thread,
// the work step on the thread pool, the after step back on the main thread. Each step returns the state to
// continue with; a step that asks for its own state again is an error.
#pragma once
#include <cstdint>

namespace Vorex::Core {

enum class AsyncState : std::int32_t {
    Before = 0, // run the before step
    Doing = 1,  // run the work step on the thread pool
    After = 2,  // run the after step on the main thread
    Done = 3,   // finished
};

class IAsyncTask {
public:
    virtual ~IAsyncTask() = default;
    virtual AsyncState BeforeAsyncTask() = 0;
    // Runs on a thread-pool thread.
    virtual AsyncState DoAsyncTask() = 0;
    // Runs on the main thread, in a frame of the application root.
    virtual AsyncState AfterAsyncTask() = 0;
};

} // namespace Vorex::Core
