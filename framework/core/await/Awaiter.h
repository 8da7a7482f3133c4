// framework/core/await/Awaiter.h
//
// Awaiter — base of the framework's awaiters: something that completes once and then runs the continuations
// given to it. It can be waited on two ways:
//   co_await awaiter;   in a Platform::Task (awaiter is a std::shared_ptr to an Awaiter type); the task resumes
//                       inside the completion, on the thread that completes it (the main thread)
//   co_yield awaiter;   in a Platform::Routine (an awaiter is a custom yield instruction polled once per frame)
//
// The cache holds one awaiter per awaited object while it is pending: derived types store themselves under a key
// naming what they wait on (the awaited object's identity, or a scene path) and leave the cache when they
// complete, so a finished awaiter is never handed out for a new wait and nothing piles up.
//
// Threads: main thread only; the cache is not synchronised.
#pragma once
#include <concepts>
#include <coroutine>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "platform/async/Routine.h"

namespace Vorex::Core {

class Awaiter : public Platform::CustomYieldInstruction, public std::enable_shared_from_this<Awaiter> {
public:
    using Continuation = std::function<void()>;
    // What an awaiter waits on: an object's address (its identity, never its hash) or a scene path.
    using CacheKey = std::variant<const void*, std::string>;

    Awaiter(const Awaiter&) = delete;
    Awaiter& operator=(const Awaiter&) = delete;
    ~Awaiter() override = default;

    bool IsCompleted() const { return m_IsCompleted; }
    // Pending: remembers `continuation` (run in the order given, at completion). Completed: runs it now.
    // An empty continuation is ignored.
    void OnCompleted(Continuation continuation);

    bool KeepWaiting() override { return !m_IsCompleted; }

    // Empties the cache (the awaiters themselves go on working for whoever holds them).
    static void Dispose();
    // Number of cached (pending) awaiters.
    static std::size_t CacheCount();
    // The cached awaiter under `key`, or null.
    static std::shared_ptr<Awaiter> FindCached(const CacheKey& key);

protected:
    Awaiter() = default;

    // Stores this awaiter under `key`, replacing any earlier entry. A completed awaiter is not stored.
    void StoreInCache(CacheKey key);
    // Marks the work completed: leaves the cache, then runs the continuations given so far, unguarded (an
    // exception goes to whoever raised the completion). A second call does nothing.
    void NotifyCompleted();
    // Marks it completed without running anything: for work found done at construction.
    void MarkCompletedAtOnce() { m_IsCompleted = true; }
    // Starts waiting on work stored under `key`: work already `done` completes the awaiter at once (not stored);
    // else the awaiter is stored and `subscribe` gets the completion to register with the work. The completion
    // holds the awaiter weakly: a pending awaiter lives in the cache or with its waiters, not in the work's
    // callbacks.
    void StartWaiting(const CacheKey& key, bool done, const std::function<void(std::function<void()>)>& subscribe);

private:
    std::vector<Continuation> m_Continuation;
    bool m_IsCompleted = false;
    std::optional<CacheKey> m_cacheKey; // set while stored
};

namespace detail {

// Adapts a shared awaiter to co_await; holds it for the length of the wait.
template <class A> class SharedAwaiterAwaitable {
public:
    explicit SharedAwaiterAwaitable(std::shared_ptr<A> awaiter) : m_awaiter(std::move(awaiter)) {}
    bool await_ready() const { return !m_awaiter || m_awaiter->IsCompleted(); }
    bool await_suspend(std::coroutine_handle<> frame) const {
        if (m_awaiter->IsCompleted())
            return false;
        m_awaiter->OnCompleted([frame] { frame.resume(); });
        return true;
    }
    // A null awaiter (nothing to wait on) gives the empty result.
    auto await_resume() const -> std::remove_cvref_t<decltype(std::declval<A&>().GetResult())> {
        using Result = std::remove_cvref_t<decltype(std::declval<A&>().GetResult())>;
        if (!m_awaiter) {
            if constexpr (std::is_void_v<Result>)
                return;
            else
                return Result{};
        }
        return m_awaiter->GetResult();
    }

private:
    std::shared_ptr<A> m_awaiter;
};

} // namespace detail

// `co_await awaiter` for any Awaiter type with a GetResult().
template <class A>
requires std::derived_from<A, Awaiter> detail::SharedAwaiterAwaitable<A>
operator co_await(std::shared_ptr<A> awaiter) {
    return detail::SharedAwaiterAwaitable<A>(std::move(awaiter));
}

} // namespace Vorex::Core
