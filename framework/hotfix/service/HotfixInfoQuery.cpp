/*
 * Answers whether a patch is waiting without running the update itself. Run settles what it can
 * from the local configuration, the process flag and the installed version, and only then sends
 * one control-data request. The rest of the decision sits in the requester's callback, which works
 * on values captured by copy because Run has returned by the time a later answer arrives. An entry
 * that is not open yet may be handed to the shared HotFixPreDownload manager, so a query can start
 * a download as a side effect.
 */
#include "framework/hotfix/service/HotfixInfoQuery.h"
#include "framework/hotfix/base/HotfixLogger.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "framework/core/kernel/VorexCore.h"
#include "framework/core/utility/TimeUtil.h"
#include "framework/hotfix/base/HotfixFlags.h"
#include "framework/hotfix/control/HFControlData.h"
#include "framework/hotfix/predownload/HotFixPreDownload.h"
#include "framework/hotfix/request/ControlDataRequester.h"
#include "framework/hotfix/service/HotfixService.h"
#include "framework/hotfix/version/HotfixLocalConfig.h"
#include "framework/hotfix/version/ResVersionData.h"

namespace Vorex::Framework::Hotfix {

void HotfixInfoQuery::Run(QuerySuccess success, QueryFail fail, const std::string& serverUrls,
                          const std::string& customTargetVersion, const std::string& controlDataUrls) {
    if (!success)
        return;
    const HotfixLocalConfig config = HotfixLocalConfigHelper::LoadLocalConfig();
    // These addresses are needed even when the control documents come from elsewhere, because a
    // pre-download started below fetches its archives from them.
    const std::vector<std::string> servers =
        serverUrls.empty() ? config.serverUrls : HotfixLocalConfigHelper::SplitUrls(serverUrls);
    std::vector<std::string> controls = servers;
    // Without independent control addresses the document is requested from the patch servers, and
    // the controlDataUrls argument has no effect.
    if (config.independentControlDataUrl)
        controls =
            controlDataUrls.empty() ? config.controlDataUrls : HotfixLocalConfigHelper::SplitUrls(controlDataUrls);
    if (!config.openHotfix) {
        HotfixLogger::LogWarning({kQueryClosed});
        success(HotFixType::None, 0, false);
        return;
    }
    // HotfixService::Finish sets this flag, also for a run that ended at once because openHotfix
    // was off.
    if (!HotfixFlags::HotfixCompletedOnce()) {
        HotfixLogger::LogError({kQueryTooEarly});
        success(HotFixType::None, 0, false);
        return;
    }
    const std::unique_ptr<ResVersionData> data = ResVersionData::Load();
    if (!data) {
        if (fail)
            fail(HotfixError::NoResVersionData);
        return;
    }
    // An empty target does not match a non-empty installed version, so the request is then made.
    if (customTargetVersion == data->ResVersion) {
        success(HotFixType::None, 0, false);
        return;
    }
    // The requester lives until its answer has been handled, then one frame more (it is on the stack then).
    auto holder = std::make_shared<std::unique_ptr<ControlDataRequester>>();
    *holder = std::make_unique<ControlDataRequester>(
        controls, config, data->ResVersion,
        [holder, success, fail, config, servers](const HFControlData* document, DateTime date, HotfixError error,
                                                 const std::string&) {
            // The holder owns the requester, whose callback holds the holder, so this reset also
            // breaks the ring that would otherwise keep all three alive. It is queued first so
            // that each return below is covered.
            Core::VorexCore::Instance().AddMainThreadTask([holder] { holder->reset(); });
            if (!document || error != HotfixError::Null) {
                if (error == HotfixError::HttpStatusCode404Error && config.ignoreInit404Error)
                    success(HotFixType::None, 0, false);
                else if (fail)
                    fail(error);
                return;
            }
            const HFPatchConfigData& entry = document->PatchConfigData;
            if (!HFPatchConfigData::HasEntry(entry)) {
                success(HotFixType::None, 0, false);
                return;
            }
            const double size = static_cast<double>(entry.GetPatchSize());
            // A time that cannot be parsed leaves openAt empty, and the entry then counts as not
            // open yet. The bound is inclusive: with an open time of 10:00, an answer dated 10:00
            // is open and one dated 09:59 goes on to the pre-download cases.
            const std::optional<DateTime> openAt =
                entry.OpenTime.empty() ? std::optional<DateTime>() : TimeUtil::ParseTimeStr(entry.OpenTime);
            if (entry.OpenTime.empty() || (openAt && !(date < *openAt))) {
                success(entry.Type, size, false);
                return;
            }
            HotFixPreDownload& manager = HotFixPreDownload::Instance();
            const std::vector<std::string> pending = manager.GetDownloadingVersions();
            if (entry.Type == HotFixType::AppStore ||
                std::find(pending.begin(), pending.end(), entry.TargetVersion) != pending.end()) {
                success(HotFixType::None, 0, false);
                return;
            }
            if (!config.autoPreDownload) {
                success(entry.Type, size, true);
                return;
            }
            if (entry.Type == HotFixType::Force || entry.Type == HotFixType::Recommend) {
                if (manager.IsDownloading()) {
                    const bool wasPaused = !manager.IsPause();
                    if (!wasPaused)
                        manager.PauseDownload();
                    manager.Add({entry});
                    manager.ResumeDownload();
                } else {
                    // The manager gets the patch servers here, not the control addresses. The
                    // result of Run is not looked at, so the caller hears None whether or not the
                    // download began.
                    manager.Init({entry}, config, servers);
                    manager.Run();
                }
            }
            success(HotFixType::None, 0, false);
        },
        HotfixService::UrlRefreshParamFor(config, customTargetVersion));
    (*holder)->Fetch();
}

} // namespace Vorex::Framework::Hotfix
