#include "framework/core/await/SynchronizationContext.h"

#include <exception>
#include <utility>

#include "framework/core/kernel/VorexCore.h"
#include "platform/log/Log.h"
#include "platform/process/ProcessReset.h"
#include "platform/threading/ThreadPool.h"

namespace Vorex::Core {
namespace {
thread_local std::shared_ptr<SynchronizationContext> t_current;

// The context of the thread that resets: the main thread, where a test's engine context was installed.
[[maybe_unused]] const bool kResetRegistered = Platform::ProcessReset::Register(
    Platform::ProcessReset::Layer::FrameworkCore, "SynchronizationContext", [] { t_current.reset(); });
} // namespace

std::shared_ptr<SynchronizationContext> SynchronizationContext::Current() {
    return t_current;
}

void SynchronizationContext::SetSynchronizationContext(std::shared_ptr<SynchronizationContext> context) {
    t_current = std::move(context);
}

void SynchronizationContext::RunAsCurrent(const Callback& callback) {
    struct Restore {
        std::shared_ptr<SynchronizationContext> previous;
        ~Restore() { t_current = std::move(previous); }
    } restore{std::exchange(t_current, shared_from_this())};
    callback();
}

void SynchronizationContext::Post(Callback callback) {
    if (!callback)
        return;
    // Hand-off: from the posting thread to a thread-pool worker; the work item keeps the context alive.
    Platform::ThreadPool::QueueUserWorkItem(
        [self = shared_from_this(), callback = std::move(callback)] { self->RunAsCurrent(callback); });
}

void EngineSynchronizationContext::Post(Callback callback) {
    if (!callback)
        return;
    std::shared_ptr<VorexCore> hub;
    try {
        hub = VorexCore::InstancePtr(); // off the main thread this only finds a live hub
    } catch (const std::exception&) {
        Platform::Log::Warning(kDroppedMessage);
        return;
    }
    // Hand-off: from the posting thread to the hub's main-thread queue, drained in its next frame update.
    auto self = std::static_pointer_cast<EngineSynchronizationContext>(shared_from_this());
    hub->AddMainThreadTask([self, callback = std::move(callback)] { self->RunAsCurrent(callback); });
}

} // namespace Vorex::Core
