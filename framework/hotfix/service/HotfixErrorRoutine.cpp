#include "framework/hotfix/service/HotfixErrorRoutine.h"
#include "framework/hotfix/base/HotfixLogger.h"

#include <memory>
#include <string>

#include "framework/core/await/WaitForTrigger.h"
#include "framework/core/await/WaitForYesOrNo.h"
#include "framework/core/base/VorexException.h"
#include "framework/core/filesystem/OuterPackage.h"
#include "framework/core/kernel/VorexCore.h"
#include "framework/hotfix/error/HotfixException.h"
#include "framework/hotfix/model/HFPatchInfo.h"
#include "framework/hotfix/service/HotfixService.h"
#include "framework/hotfix/service/HotfixStepBase.h"
#include "framework/hotfix/version/ResVersionData.h"
#include "platform/async/Routine.h"
#include "platform/engine/Application.h"

namespace Vorex::Framework::Hotfix {

void HotfixErrorRoutine::Raise(HotfixService& service, const HotfixException& raised, bool recordFirst) {
    HotfixException e = raised;
    if (recordFirst && service.m_resVersion && service.m_resVersion->hFPatchInfo)
        e = service.m_resVersion->hFPatchInfo->TriggerError(raised);
    HotfixLogger::LogError(
        {std::string(kErrorLogPrefix) + HotfixErrorName(e.errorType()) + kErrorLogMessage + e.Message()});
    service.m_currentStep.reset();
    // The dialog waits for the player: a routine on the core's host, resumed each frame.
    Platform::StartRoutine(
        Core::VorexCore::InstancePtr(),
        [](HotfixService* self, std::shared_ptr<bool> alive, HotfixException e) -> Platform::Routine {
            const HotfixError error = e.errorType();
            bool restart = true;
            bool asConfirm = false;
            switch (error) {
            case HotfixError::NetError:
            case HotfixError::InitError:
            case HotfixError::ServerError:
            case HotfixError::HardDiskFull:
            case HotfixError::CheckFail:
            case HotfixError::UnzipError:
            case HotfixError::Exception:
            case HotfixError::NoResVersionData:
                asConfirm = true;
                break;
            case HotfixError::DownloadError:
            case HotfixError::HttpStatusCode404Error: {
                bool forced = false;
                for (const HFPatchConfigData& entry : self->m_reachedList)
                    forced = forced || entry.Type == HotFixType::Force;
                HFPatchInfo* info = self->m_resVersion ? self->m_resVersion->hFPatchInfo.get() : nullptr;
                asConfirm = forced || (info && info->HasUnFinishPatch());
                break;
            }
            case HotfixError::MulTimesSameException:
                break;
            default:
                throw Vorex::VorexException(kUnhandledErrorType + HotfixErrorName(error));
            }
            if (asConfirm) {
                auto wait = std::make_shared<Core::WaitForTrigger>();
                self->OnErrorConfirm(error, wait, e.param());
                co_yield wait;
            } else {
                auto wait = std::make_shared<Core::WaitForYesOrNo>();
                self->OnErrorChoice(error, wait, e.param());
                co_yield wait;
                if (!*alive)
                    co_return;
                if (error == HotfixError::MulTimesSameException) {
                    if (wait->IsYes()) {
                        Core::FileSystem::OuterPackage::ForceDeleteOutPackageFilesOnNextLaunch();
                        Platform::Application::Quit();
                        co_return;
                    }
                } else {
                    restart = wait->IsYes();
                }
            }
            if (!*alive)
                co_return;
            if (restart)
                self->Restart();
            else
                self->Finish();
        }(&service, service.m_alive, e));
}

} // namespace Vorex::Framework::Hotfix
