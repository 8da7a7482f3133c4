#include "framework/hotfix/service/HotfixStepBase.h"

#include <utility>

#include "framework/core/await/WaitForTrigger.h"
#include "framework/core/await/WaitForYesOrNo.h"
#include "framework/core/device/DiskUtilsBridge.h"
#include "framework/core/kernel/VorexCore.h"
#include "framework/hotfix/error/HotfixException.h"
#include "framework/hotfix/service/HotfixService.h"
#include "platform/async/Routine.h"

namespace Vorex::Framework::Hotfix {

namespace {

std::any OrZero(std::any param) {
    return param.has_value() ? std::move(param) : std::any(std::int64_t{0});
}

} // namespace

void HotfixStepBase::Succeed() {
    const auto keep = shared_from_this(); // the next step replaces this one while it still runs
    OnEnd(true);
    service.RunNextStep();
}

void HotfixStepBase::FinishAll() {
    const auto keep = shared_from_this();
    service.Finish();
}

bool HotfixStepBase::Retry() {
    if (retryCount < 1)
        return false;
    --retryCount;
    Run();
    return true;
}

void HotfixStepBase::ReportProgress(std::int64_t current, std::int64_t total) {
    service.OnProcess(step, current, total);
}

void HotfixStepBase::AskChoice(HotfixTips tips, std::shared_ptr<Core::WaitForYesOrNo> wait, std::any param) {
    service.OnChoice(tips, std::move(wait), OrZero(std::move(param)));
}

void HotfixStepBase::AskConfirm(HotfixTips tips, std::shared_ptr<Core::WaitForTrigger> wait, std::any param) {
    service.OnConfirm(tips, std::move(wait), OrZero(std::move(param)));
}

void HotfixStepBase::WaitForFreeSpace(std::int64_t need, std::function<void()> then) {
    Platform::StartRoutine(
        Core::VorexCore::InstancePtr(),
        [](std::shared_ptr<HotfixStepBase> self, std::int64_t need, std::function<void()> then) -> Platform::Routine {
            do {
                auto wait = std::make_shared<Core::WaitForTrigger>();
                self->AskConfirm(HotfixTips::HardDiskFull, wait, need);
                co_yield wait;
            } while (Vorex::Framework::DiskUtilsBridge::CheckAvailableSpaceBytes() <= need);
            then();
        }(shared_from_this(), need, std::move(then)));
}

void HotfixStepBase::Fail(HotfixError error, const std::string& message, std::any param) {
    const auto keep = shared_from_this();
    if (retryCount > 0) {
        --retryCount;
        Run();
        return;
    }
    OnEnd(false);
    service.RaiseError(HotfixException(message, error, std::move(param)));
}

} // namespace Vorex::Framework::Hotfix
