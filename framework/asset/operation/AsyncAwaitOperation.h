// framework/asset/operation/AsyncAwaitOperation.h
//
// AsyncAwaitOperation — base of the operations an asynchronous function awaits (AwaiterExtensions::GetAwaiter,
// AsyncAwaitOperationAwaiter.h): it becomes done once, and then Completed runs.
// Threads: main thread only, except Completed's Add and Remove (any thread).
#pragma once
#include <memory>

#include "framework/core/collections/ObservableEvent.h"

namespace Vorex::Framework::Asset {

class AsyncAwaitOperation : public std::enable_shared_from_this<AsyncAwaitOperation> {
public:
    AsyncAwaitOperation(const AsyncAwaitOperation&) = delete;
    AsyncAwaitOperation& operator=(const AsyncAwaitOperation&) = delete;
    virtual ~AsyncAwaitOperation() = default;

    bool IsDone() const { return _isDone; }

    Core::Collections::ObservableEvent<AsyncAwaitOperation> Completed;

protected:
    AsyncAwaitOperation() = default;

    // Marks the operation done, then runs Completed.
    void InvokeComplete() {
        _isDone = true;
        Completed.Raise();
    }

    bool _isDone = false;
};

} // namespace Vorex::Framework::Asset
