// framework/core/kernel/SystemMessageQueue.h
//
// SystemMessageQueue — the locked first-in first-out queue of internal messages that carries finished work
// steps from thread-pool threads to the main thread.
// Threads: Offer and Poll from any thread (under the queue's lock); GetCount reads without the lock, so it may
// be stale, which only delays or repeats an empty check because Poll checks again under the lock.
#pragma once
#include <atomic>
#include <deque>
#include <memory>
#include <mutex>

#include "framework/core/base/Singleton.h"
#include "framework/core/kernel/IInternalMessage.h"

namespace Vorex::Core {

class SystemMessageQueue : public Vorex::Singleton<SystemMessageQueue> {
public:
    void Offer(std::shared_ptr<IInternalMessage> internalMessage);
    // The oldest message, or null when the queue is empty.
    std::shared_ptr<IInternalMessage> Poll();
    int GetCount() const { return m_count.load(std::memory_order_acquire); }

    // Drops every queued message. Tests only.
    void ClearForTests();

private:
    std::mutex m_lock;
    std::deque<std::shared_ptr<IInternalMessage>> _messageQueue; // guarded by m_lock
    std::atomic<int> m_count{0};                                 // written under m_lock
};

} // namespace Vorex::Core
