/*
 * Guards a deque with one mutex and mirrors its size into an atomic, so a reader can look for work
 * without locking. Offer appends at the back and Poll takes from the front, each refreshing the
 * mirror. A hook registered at start-up empties the queue on a process reset.
 */
#include "framework/core/kernel/SystemMessageQueue.h"

#include "platform/process/ProcessReset.h"

namespace Vorex::Core {

namespace {
[[maybe_unused]] const bool kResetRegistered =
    Platform::ProcessReset::Register(Platform::ProcessReset::Layer::FrameworkCore, "SystemMessageQueue", [] {
        if (auto* queue = SystemMessageQueue::Existing())
            queue->ClearForTests();
    });
} // namespace

void SystemMessageQueue::Offer(std::shared_ptr<IInternalMessage> internalMessage) {
    std::lock_guard lock(m_lock);
    _messageQueue.push_back(std::move(internalMessage)); // hand-off: any thread -> the main thread's Poll
    // Stored while the lock is still held, so counts are published in the same order as the
    // changes they describe.
    m_count.store(static_cast<int>(_messageQueue.size()), std::memory_order_release);
}

std::shared_ptr<IInternalMessage> SystemMessageQueue::Poll() {
    std::lock_guard lock(m_lock);
    if (_messageQueue.empty())
        return nullptr;
    auto message = std::move(_messageQueue.front());
    _messageQueue.pop_front();
    m_count.store(static_cast<int>(_messageQueue.size()), std::memory_order_release);
    return message;
}

void SystemMessageQueue::ClearForTests() {
    std::lock_guard lock(m_lock);
    _messageQueue.clear();
    m_count.store(0, std::memory_order_release);
}

} // namespace Vorex::Core
