// platform/testing/WaitUntil.h
//
// Waiting in tests for work done elsewhere (pool threads, later frames): poll a condition under a generous
// wall-clock deadline instead of sleeping.
#pragma once
#include <chrono>
#include <functional>
#include <thread>

namespace Vorex::Testing {

// Long enough for a loaded machine; a wait whose condition comes true returns at once, so only a failing wait
// runs this long.
inline constexpr std::chrono::seconds kWaitDeadline{30};

// Polls `condition` until it holds (true) or `timeout` has passed (false), calling `step` (a frame, say)
// between polls when given.
inline bool WaitUntil(const std::function<bool()>& condition,
                      std::chrono::steady_clock::duration timeout = kWaitDeadline,
                      const std::function<void()>& step = {}) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        if (step)
            step();
        std::this_thread::yield();
    }
    return true;
}

} // namespace Vorex::Testing
