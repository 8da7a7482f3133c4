// framework/core/await/WaitForTrigger.h
//
// WaitForTrigger — a waitable object a routine yields on until some code calls Trigger() (a dialog's button, for
// example). Released once, it stays released.
//   auto wait = std::make_shared<WaitForTrigger>();
//   ShowDialog([wait] { wait->Trigger(); });
//   co_yield wait;
// Threads: meant for the main thread; Trigger may also be called from another thread.
#pragma once
#include <atomic>

#include "platform/async/Routine.h"

namespace Vorex::Core {

class WaitForTrigger : public Platform::CustomYieldInstruction {
public:
    void Trigger() { m_triggered.store(true, std::memory_order_release); }
    bool KeepWaiting() override { return !m_triggered.load(std::memory_order_acquire); }

private:
    std::atomic<bool> m_triggered{false};
};

} // namespace Vorex::Core
