// framework/core/await/AsyncAwaitUtil.h
//
// AsyncAwaitUtil — records the main thread and the two synchronization contexts coroutines move between:
// EngineSyncContext (the main thread) and BackgroundSyncContext (the thread pool). Call AsyncUtilityInitlize()
// once on the main thread at start-up (after the engine exists): it makes sure the framework hub exists (the
// engine context posts through it) and installs an engine context as the main thread's current context when the
// thread has none.
//
// Threads: AsyncUtilityInitlize on the main thread; the getters and setters from any thread.
#pragma once
#include <cstdint>
#include <memory>

#include "framework/core/await/SynchronizationContext.h"

namespace Vorex::Core {

class AsyncAwaitUtil {
public:
    static void AsyncUtilityInitlize();
    // True on the thread that called AsyncUtilityInitlize (false before it was called).
    static bool IsInEngineThread();

    static std::shared_ptr<SynchronizationContext> EngineSyncContext();
    static void SetEngineSyncContext(std::shared_ptr<SynchronizationContext> context);
    static std::shared_ptr<SynchronizationContext> BackgroundSyncContext();
    static void SetBackgroundSyncContext(std::shared_ptr<SynchronizationContext> context);
};

} // namespace Vorex::Core
