// framework/hotfix/service/HotfixStepBase.h
//
// HotfixStepBase — one step of the update pipeline. The service starts a step with Prepare() then Run(); the step
// ends with Succeed (the pipeline goes on), FinishAll (the whole update ends at once) or Fail (with retries left
// the step runs again at once, else the error goes to the service's error routine). Tick() runs every frame while
// the step is current.
// Threads: main thread. A step may end from inside its own Run: the service keeps it alive until that returns.
#pragma once
#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "framework/hotfix/HotfixFwd.h"
#include "framework/hotfix/error/HotfixEnums.h"

namespace Vorex::Framework::Hotfix {

class HotfixStepBase : public std::enable_shared_from_this<HotfixStepBase> {
public:
    HotfixStepBase(HotfixService& service, HotfixStep step, std::int32_t retryCount)
        : service(service), step(step), retryCount(retryCount) {}
    virtual ~HotfixStepBase() = default;

    virtual void Prepare() {}
    virtual void Run() = 0;
    virtual void OnEnd(bool /*success*/) {}
    virtual void Tick() {}

    HotfixStep GetStep() const { return step; }
    std::int32_t RetryCount() const { return retryCount; }

protected:
    void Succeed();
    void FinishAll();
    // Runs again when a retry is left (and uses it up); false otherwise.
    bool Retry();
    void ReportProgress(std::int64_t current, std::int64_t total);
    // A missing param is handed on as a 64-bit 0.
    void AskChoice(HotfixTips tips, std::shared_ptr<Core::WaitForYesOrNo> wait, std::any param = {});
    void AskConfirm(HotfixTips tips, std::shared_ptr<Core::WaitForTrigger> wait, std::any param = {});
    // A full disk: asks (HardDiskFull with `need` bytes) until more than `need` bytes are free, then `then`.
    // A routine on the core's host; the step stays alive until it has ended.
    void WaitForFreeSpace(std::int64_t need, std::function<void()> then);
    // With retries left: uses one and runs again. Otherwise OnEnd(false) and the error routine.
    void Fail(HotfixError error, const std::string& message, std::any param = {});

    HotfixService& service;
    HotfixStep step;
    std::int32_t retryCount;
};

} // namespace Vorex::Framework::Hotfix
