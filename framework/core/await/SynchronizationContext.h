// framework/core/await/SynchronizationContext.h
//
// SynchronizationContext — a place where work can be sent to run: Post(callback) queues the callback there and
// returns at once. Each thread may have a current context (Current()); while a context runs a posted callback it
// is the current context of that thread.
//  - SynchronizationContext itself (the plain context) runs its posts on the engine's thread pool.
//  - EngineSynchronizationContext runs its posts on the main thread, in the framework hub's next frame drain.
//
// Threads: Post, Current and SetSynchronizationContext may be called from any thread.
#pragma once
#include <functional>
#include <memory>

namespace Vorex::Core {

class SynchronizationContext : public std::enable_shared_from_this<SynchronizationContext> {
public:
    using Callback = std::function<void()>;

    SynchronizationContext() = default;
    SynchronizationContext(const SynchronizationContext&) = delete;
    SynchronizationContext& operator=(const SynchronizationContext&) = delete;
    virtual ~SynchronizationContext() = default;

    // Queues `callback` (hand-off: the caller's thread -> a thread-pool worker). An empty callback is ignored.
    virtual void Post(Callback callback);

    // The calling thread's current context, or null.
    static std::shared_ptr<SynchronizationContext> Current();
    static void SetSynchronizationContext(std::shared_ptr<SynchronizationContext> context);

protected:
    // Runs `callback` with this context current on the calling thread (restoring the previous one after).
    void RunAsCurrent(const Callback& callback);
};

class EngineSynchronizationContext : public SynchronizationContext {
public:
    static constexpr const char* kDroppedMessage =
        "EngineSynchronizationContext: the framework hub is gone, a posted callback was dropped";

    // Queues `callback` for the main thread (hand-off: any thread -> the hub's main-thread task queue). With no
    // live hub it is dropped with a warning; on the main thread the hub is created when missing.
    void Post(Callback callback) override;
};

} // namespace Vorex::Core
