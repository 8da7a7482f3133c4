// framework/core/await/WaitForYesOrNo.h
//
// WaitForYesOrNo — a waitable object a routine yields on until a yes-or-no answer arrives through YesOrNo(yes);
// IsYes() then tells which (the latest answer given). Once answered it stays released: it cannot be reset.
//   auto answer = std::make_shared<WaitForYesOrNo>();
//   ShowChoice([answer](bool yes) { answer->YesOrNo(yes); });
//   co_yield answer;
//   if (answer->IsYes()) ...
// Threads: meant for the main thread; YesOrNo may also be called from another thread.
#pragma once
#include <atomic>

#include "platform/async/Routine.h"

namespace Vorex::Core {

class WaitForYesOrNo : public Platform::CustomYieldInstruction {
public:
    void YesOrNo(bool yes) {
        m_isYes.store(yes, std::memory_order_relaxed);
        m_answered.store(true, std::memory_order_release); // publishes the answer with the release
    }
    // The answer; false until answered.
    bool IsYes() const { return m_isYes.load(std::memory_order_acquire); }
    bool KeepWaiting() override { return !m_answered.load(std::memory_order_acquire); }

private:
    std::atomic<bool> m_answered{false};
    std::atomic<bool> m_isYes{false};
};

} // namespace Vorex::Core
