// framework/core/await/AsyncOperationAwaiter.h
//
// AsyncOperationAwaiter<T> — an awaiter over one engine asynchronous operation (Platform::AsyncOperation or a
// type derived from it). GetAwaiter hands out one awaiter per pending operation: asking twice for the same
// operation gives the same awaiter, keyed by the operation's identity, and the awaiter leaves the cache when the
// operation completes.
//
//   auto op = Platform::SceneManager::LoadSceneAsync("Battle");
//   auto loaded = co_await AwaiterExtensions::GetAwaiter(op);   // in a Platform::Task: `loaded` is `op`
//
// Threads: main thread only (the operation's completion callbacks run there).
#pragma once
#include <concepts>
#include <memory>

#include "framework/core/await/Awaiter.h"
#include "platform/async/AsyncOperation.h"

namespace Vorex::Core {

template <class T>
requires std::derived_from<T, Platform::AsyncOperation>
class AsyncOperationAwaiter : public Awaiter {
public:
    // The cached awaiter of `operation` or a new one; null for a null operation. An operation already done gives
    // a completed awaiter (not cached).
    static std::shared_ptr<AsyncOperationAwaiter> GetAwaiter(const std::shared_ptr<T>& operation) {
        if (!operation)
            return nullptr;
        const CacheKey key = static_cast<const void*>(operation.get());
        // Another awaiter type under the same object is replaced below.
        if (auto same = std::dynamic_pointer_cast<AsyncOperationAwaiter>(FindCached(key)))
            return same;
        auto awaiter = std::shared_ptr<AsyncOperationAwaiter>(new AsyncOperationAwaiter(operation));
        awaiter->Start(key);
        return awaiter;
    }

    const std::shared_ptr<T>& Result() const { return m_Result; }
    const std::shared_ptr<T>& GetResult() const { return m_Result; }
    std::shared_ptr<AsyncOperationAwaiter> GetAwaiter() {
        return std::static_pointer_cast<AsyncOperationAwaiter>(shared_from_this());
    }

private:
    explicit AsyncOperationAwaiter(std::shared_ptr<T> operation) : m_Result(std::move(operation)) {}

    void Start(const CacheKey& key) {
        StartWaiting(key, m_Result->IsDone(), [this](std::function<void()> completed) {
            m_Result->OnCompleted([completed = std::move(completed)](Platform::AsyncOperation&) { completed(); });
        });
    }

    std::shared_ptr<T> m_Result;
};

} // namespace Vorex::Core
