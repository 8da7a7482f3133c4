#include "framework/core/await/AsyncAwaitUtil.h"

#include <atomic>
#include <exception>
#include <mutex>

#include "framework/core/base/ManagedThread.h"
#include "framework/core/kernel/VorexCore.h"
#include "platform/log/Log.h"
#include "platform/process/ProcessReset.h"

namespace Vorex::Core {
namespace {

std::atomic<std::int32_t> s_engineThreadId{0}; // 0: not initialised (managed ids start at 1)
std::mutex s_contextsMutex;
std::shared_ptr<SynchronizationContext> s_engineSyncContext;     // under s_contextsMutex
std::shared_ptr<SynchronizationContext> s_backgroundSyncContext; // under s_contextsMutex

// Back to "not initialised" (AsyncUtilityInitlize not called yet).
[[maybe_unused]] const bool kResetRegistered =
    Platform::ProcessReset::Register(Platform::ProcessReset::Layer::FrameworkCore, "AsyncAwaitUtil", [] {
        s_engineThreadId.store(0);
        std::lock_guard lock(s_contextsMutex);
        s_engineSyncContext.reset();
        s_backgroundSyncContext.reset();
    });

} // namespace

void AsyncAwaitUtil::AsyncUtilityInitlize() {
    s_engineThreadId.store(CurrentManagedThreadId());
    // Posts from worker threads reach the main thread through the hub, which only the main thread can create.
    try {
        VorexCore::Instance();
    } catch (const std::exception& e) {
        Platform::Log::Warning(e.what()); // quitting: posts to the engine context are dropped from now on
    }
    auto engine = SynchronizationContext::Current();
    if (!engine) {
        engine = std::make_shared<EngineSynchronizationContext>();
        SynchronizationContext::SetSynchronizationContext(engine);
    }
    std::lock_guard lock(s_contextsMutex);
    s_engineSyncContext = std::move(engine);
    s_backgroundSyncContext = std::make_shared<SynchronizationContext>();
}

bool AsyncAwaitUtil::IsInEngineThread() {
    auto id = s_engineThreadId.load();
    return id != 0 && id == CurrentManagedThreadId();
}

std::shared_ptr<SynchronizationContext> AsyncAwaitUtil::EngineSyncContext() {
    std::lock_guard lock(s_contextsMutex);
    return s_engineSyncContext;
}

void AsyncAwaitUtil::SetEngineSyncContext(std::shared_ptr<SynchronizationContext> context) {
    std::lock_guard lock(s_contextsMutex);
    s_engineSyncContext = std::move(context);
}

std::shared_ptr<SynchronizationContext> AsyncAwaitUtil::BackgroundSyncContext() {
    std::lock_guard lock(s_contextsMutex);
    return s_backgroundSyncContext;
}

void AsyncAwaitUtil::SetBackgroundSyncContext(std::shared_ptr<SynchronizationContext> context) {
    std::lock_guard lock(s_contextsMutex);
    s_backgroundSyncContext = std::move(context);
}

} // namespace Vorex::Core
