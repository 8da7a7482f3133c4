// framework/core/await/AwaiterExtensions.h
//
// GetAwaiter for what framework code awaits:
//   co_await AwaiterExtensions::GetAwaiter(operation);   an engine asynchronous operation (the cached awaiter)
//   co_await AwaiterExtensions::GetAwaiter(500ms);       a time span of engine (scaled game) time
// Threads: main thread only.
#pragma once
#include <chrono>
#include <concepts>
#include <memory>

#include "framework/core/await/AsyncOperationAwaiter.h"
#include "platform/async/Task.h"

namespace Vorex::Core::AwaiterExtensions {

template <class T>
requires std::derived_from<T, Platform::AsyncOperation> std::shared_ptr<AsyncOperationAwaiter<T>>
GetAwaiter(const std::shared_ptr<T>& operation) {
    return AsyncOperationAwaiter<T>::GetAwaiter(operation);
}

// Completes once `timeSpan` has passed (zero or less: at once). Throws std::invalid_argument for NaN.
template <class Rep, class Period> Platform::DelayAwaiter GetAwaiter(std::chrono::duration<Rep, Period> timeSpan) {
    return Platform::Delay(std::chrono::duration<double>(timeSpan).count());
}

} // namespace Vorex::Core::AwaiterExtensions
