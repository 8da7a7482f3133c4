// engine/core/MainThreadCheck.h
//
// MainThreadCheck — the assertion that engine-object work (materials, renderers, copies, destruction, asset
// proxies) runs on the engine's main thread. A call elsewhere, while an engine exists, is counted and logged as an
// error naming the call, and stops a debug build; tests read the count to prove no such call happened.
// Threads: any.
#pragma once
#include <atomic>
#include <cassert>
#include <string>
#include <thread>

#include "platform/engine/MainThread.h"
#include "platform/log/Log.h"

namespace ElvoraEngine {

class MainThreadCheck {
public:
    static void Assert(const char* what) {
        if (Platform::IsMainThread() || Platform::MainThreadId() == std::thread::id())
            return;
        s_Violations.fetch_add(1, std::memory_order_relaxed);
        Platform::Log::Error(std::string(what) + " can only be called from the main thread");
        assert(!"engine-object work off the main thread");
    }
    static int Violations() { return s_Violations.load(std::memory_order_relaxed); }

private:
    static inline std::atomic<int> s_Violations{0};
};

} // namespace ElvoraEngine
