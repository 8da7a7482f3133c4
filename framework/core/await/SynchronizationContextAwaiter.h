// framework/core/await/SynchronizationContextAwaiter.h
//
// SynchronizationContextAwaiter — moves the rest of a coroutine onto a synchronization context:
//   co_await AsyncAwaitUtil::BackgroundSyncContext();   // go on on a thread-pool worker
//   co_await AsyncAwaitUtil::EngineSyncContext();       // come back to the main thread
// It goes on at once when the context is already the calling thread's current one (or is null: there is
// nowhere to go); otherwise it posts the continuation to the context.
//
// Threads: any.
#pragma once
#include <coroutine>
#include <memory>

#include "framework/core/await/SynchronizationContext.h"

namespace Vorex::Core {

class SynchronizationContextAwaiter {
public:
    using Continuation = SynchronizationContext::Callback;

    explicit SynchronizationContextAwaiter(std::shared_ptr<SynchronizationContext> context)
        : _context(std::move(context)) {}

    bool IsCompleted() const;
    // Posts `continuation` to the context, so it runs there.
    void OnCompleted(Continuation continuation) const;
    void GetResult() const {}

    bool await_ready() const { return IsCompleted(); }
    void await_suspend(std::coroutine_handle<> frame) const {
        OnCompleted([frame] { frame.resume(); });
    }
    void await_resume() const {}

private:
    // The one post callback every awaiter shares: runs the continuation it is given.
    static void _postCallback(const Continuation& continuation) { continuation(); }

    std::shared_ptr<SynchronizationContext> _context;
};

// `co_await context` for a std::shared_ptr to a context.
inline SynchronizationContextAwaiter operator co_await(std::shared_ptr<SynchronizationContext> context) {
    return SynchronizationContextAwaiter(std::move(context));
}

namespace SynchronizationContextExtensions {
inline SynchronizationContextAwaiter GetAwaiter(std::shared_ptr<SynchronizationContext> context) {
    return SynchronizationContextAwaiter(std::move(context));
}
} // namespace SynchronizationContextExtensions

} // namespace Vorex::Core
