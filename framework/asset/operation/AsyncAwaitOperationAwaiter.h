// framework/asset/operation/AsyncAwaitOperationAwaiter.h
//
// AsyncAwaitOperationAwaiter<T> — the awaiter of an AsyncAwaitOperation (asset, scene and unload operations).
// GetAwaiter hands out one awaiter per pending operation: asking twice for the same operation gives the same
// awaiter, keyed by the operation's identity (never a hash), and it leaves the framework's awaiter cache when the
// operation completes. An operation already done gives a completed awaiter, so the await continues at once.
//
//     auto op = AssetManager::CreateAssetAsyncAwaitOperation("Hero.prefab", typeid(Platform::SceneObject));
//     auto done = co_await AwaiterExtensions::GetAwaiter(op);   // in a Platform::Task: `done` is `op`
//
// Threads: main thread only.
#pragma once
#include <concepts>
#include <memory>

#include "framework/asset/operation/AsyncAwaitOperation.h"
#include "framework/core/await/Awaiter.h"

namespace Vorex::Framework::Asset {

template <class T>
requires std::derived_from<T, AsyncAwaitOperation>
class AsyncAwaitOperationAwaiter : public Core::Awaiter {
public:
    // The cached awaiter of `operation` or a new one; null for a null operation.
    static std::shared_ptr<AsyncAwaitOperationAwaiter> GetAwaiter(const std::shared_ptr<T>& operation) {
        if (!operation)
            return nullptr;
        const CacheKey key = static_cast<const void*>(operation.get());
        // An awaiter of another type under the same object is replaced below.
        if (auto same = std::dynamic_pointer_cast<AsyncAwaitOperationAwaiter>(FindCached(key)))
            return same;
        auto awaiter = std::shared_ptr<AsyncAwaitOperationAwaiter>(new AsyncAwaitOperationAwaiter(operation));
        awaiter->Start(key);
        return awaiter;
    }

    const std::shared_ptr<T>& Result() const { return m_Result; }
    const std::shared_ptr<T>& GetResult() const { return m_Result; }

private:
    explicit AsyncAwaitOperationAwaiter(std::shared_ptr<T> operation) : m_Result(std::move(operation)) {}

    void Start(const CacheKey& key) {
        StartWaiting(key, m_Result->IsDone(), [this](std::function<void()> completed) {
            m_Result->Completed.Add(Core::Delegate<void()>(this, std::move(completed)));
        });
    }

    std::shared_ptr<T> m_Result;
};

namespace AwaiterExtensions {

template <class T>
requires std::derived_from<T, AsyncAwaitOperation> std::shared_ptr<AsyncAwaitOperationAwaiter<T>>
GetAwaiter(const std::shared_ptr<T>& operation) {
    return AsyncAwaitOperationAwaiter<T>::GetAwaiter(operation);
}

} // namespace AwaiterExtensions

} // namespace Vorex::Framework::Asset
