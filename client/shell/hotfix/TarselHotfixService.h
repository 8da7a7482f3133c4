// client/shell/hotfix/TarselHotfixService.h
//
// TarselHotfixService — the game's update service: the framework's HotfixService whose six user-interface
// callbacks become registrable lists for the patch screen, with an analytics event for each download and unpack
// milestone, and the bundle catalogues re-initialised at finish when this run unpacked anything. Its pass-through
// operations serve the hot-loaded game.
// Threads: main thread; the pipeline calls back from VorexCore's per-frame update.
#pragma once
#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/hotfix/service/HotfixEvent.h"
#include "framework/hotfix/service/HotfixService.h"

namespace Vorex::Shell {

class TarselHotfixService : public Framework::Hotfix::HotfixService {
public:
    using HotfixStep = Framework::Hotfix::HotfixStep;
    using HotfixTips = Framework::Hotfix::HotfixTips;
    using HotfixError = Framework::Hotfix::HotfixError;
    using YesOrNo = std::shared_ptr<Core::WaitForYesOrNo>;
    using Trigger = std::shared_ptr<Core::WaitForTrigger>;

    // Analytics event names and message texts ({n}: the handler's arguments).
    static constexpr const char* kEventAssetBegin = "gameUpdateAssetBegin";
    static constexpr const char* kEventAssetSuccess = "gameUpdateAssetSuccess";
    static constexpr const char* kEventAssetError = "gameUpdateAssetError";
    static constexpr const char* kEventResDecBegin = "gameResDecBegin";
    static constexpr const char* kEventResDecSuccess = "gameResDecSuccess";
    static constexpr const char* kEventResDecError = "gameResDecError";
    static constexpr const char* kEventLoadingComplete = "loadingComplete";
    static constexpr const char* kEventHotUpdateComplete = "hotUpdateComplete";
    static constexpr const char* kMsgDownloadStart = "OnDownloadStart";
    static constexpr const char* kMsgDownloadSuc = "OnDownloadSuc, {0}";
    static constexpr const char* kMsgDownloadFail = "OnDownloadFail, {0}, {1}, {2}";
    static constexpr const char* kMsgUnzipStart = "OnUnzipStart, ";
    static constexpr const char* kMsgUnzipSuc = "OnUnzipSuc, {0}, {1}";
    static constexpr const char* kMsgUnzipFail = "OnUnzipFail, {0}, {1}, {2}, {3}";
    static constexpr const char* kPropUrl = "url";
    static constexpr const char* kPropMsg = "msg";
    static constexpr const char* kPropLoadingDuration = "loading_duration";

    using ProcessHandler = Framework::Hotfix::HotfixEvent<HotfixStep, std::int64_t, std::int64_t>::Handler;
    using ChoiceHandler = Framework::Hotfix::HotfixEvent<HotfixTips, YesOrNo, std::any>::Handler;
    using ConfirmHandler = Framework::Hotfix::HotfixEvent<HotfixTips, Trigger, std::any>::Handler;
    using ErrorConfirmHandler = Framework::Hotfix::HotfixEvent<HotfixError, Trigger, std::any>::Handler;
    using ErrorChoiceHandler = Framework::Hotfix::HotfixEvent<HotfixError, YesOrNo, std::any>::Handler;
    using FinishHandler = Framework::Hotfix::HotfixEvent<>::Handler;

    TarselHotfixService() = default;
    ~TarselHotfixService() override;

    void RegistOnProcess(const ProcessHandler& handler) { onProcess.Regist(handler); }
    void UnregistOnProcess(const ProcessHandler& handler) { onProcess.Unregist(handler); }
    void RegistOnChoice(const ChoiceHandler& handler) { onChoice.Regist(handler); }
    void UnregistOnChoice(const ChoiceHandler& handler) { onChoice.Unregist(handler); }
    void RegistOnConfirm(const ConfirmHandler& handler) { onConfirm.Regist(handler); }
    void UnregistOnConfirm(const ConfirmHandler& handler) { onConfirm.Unregist(handler); }
    void RegistOnErrorConfirm(const ErrorConfirmHandler& handler) { onErrorConfirm.Regist(handler); }
    void UnregistOnErrorConfirm(const ErrorConfirmHandler& handler) { onErrorConfirm.Unregist(handler); }
    void RegistOnErrorChoice(const ErrorChoiceHandler& handler) { onErrorChoice.Regist(handler); }
    void UnregistOnErrorChoice(const ErrorChoiceHandler& handler) { onErrorChoice.Unregist(handler); }
    void RegistOnFinish(const FinishHandler& handler) { onFinish.Regist(handler); }
    void UnregistOnFinish(const FinishHandler& handler) { onFinish.Unregist(handler); }

    // Registers the thirteen lifecycle handlers, then runs the pipeline (on VorexCore's frames, so it outlives
    // the patch screen).
    void StartHotfix();
    // Told of each service as its run starts, before its first step: a host without a player (the headless
    // client) follows the run from there and answers its questions. Empty: nobody is told.
    static inline std::function<void(TarselHotfixService&)> onStarting;

    void OnProcess(HotfixStep step, std::int64_t current, std::int64_t target) override;
    void OnChoice(HotfixTips tips, YesOrNo yesOrNo, std::any param) override;
    void OnConfirm(HotfixTips tips, Trigger trigger, std::any param) override;
    void OnErrorConfirm(HotfixError error, Trigger trigger, std::any param) override;
    void OnErrorChoice(HotfixError error, YesOrNo yesOrNo, std::any param) override;
    // Unregisters the handlers, runs the finish list, re-initialises the catalogues when an unpack succeeded
    // ("loadingComplete"), then records "hotUpdateComplete".
    void OnFinish() override;

    // The version's files are in place and not committed yet: `versionCheck` (the patch screen's check of the
    // signed code) decides; none set accepts. The catalogues are re-initialised at finish after a check, since it
    // reads the new ones and a refusal puts the old ones back.
    bool AcceptVersion(const std::string& version) override;
    std::function<bool(const std::string& version)> versionCheck;

    void SetNeedReload(bool value) { needReload = value; }
    bool NeedReload() const { return needReload; }
    // Whether a list has handlers (an empty list is none).
    bool HasFinishHandlers() const { return !onFinish.Empty(); }

    bool TryStartPreDownload() { return StartPreDownload(); }
    bool CheckIsPreDownloading() { return IsPreDownloading(); }
    bool CheckIsPreDownloadPause() { return IsPreDownloadPause(); }
    void TryPausePreDownload() { PausePreDownload(); }
    void TryResumePreDownload() { ResumePreDownload(); }
    void TryStopPreDownload() { StopPreDownLoad(); }
    std::vector<std::string> TryGetPredDownloadingVersion() { return GetPredDownloadingVersions(); }
    static void CustomQueryHotfixInfo(QuerySuccess success, QueryFail fail, const std::string& serverUrls,
                                      const std::string& customTargetVersion, const std::string& controlDataUrls) {
        QueryHotfixInfo(std::move(success), std::move(fail), serverUrls, customTargetVersion, controlDataUrls);
    }

    // The thirteen handlers on the base service's lifecycle events, added or removed in one order.
    void RegistCallbacks();
    void UnregistCallbacks();

private:
    void HandleInit(Framework::Hotfix::HotFixType, std::string) {}
    void HandleCheckStart(std::string) {}
    void HandleCheckSuc(std::string, std::int32_t) {}
    void HandleCheckFail(std::string, std::string, std::int32_t) {}
    void HandleDownloadStart(std::vector<std::string> urls);
    void HandleDownloadSuc(std::vector<std::string> urls, std::int32_t time);
    void HandleDownloadFail(std::vector<std::string> urls, double size, std::string error, std::int32_t time);
    void HandleUnzipStart(std::string resVersion);
    void HandleUnzipSuc(std::string resVersion, std::int32_t time);
    void HandleUnzipFail(std::string resVersion, std::string name, std::string error, std::int32_t time);
    void HandlePatchStart(std::string) {}
    void HandlePatchSuc(std::string, std::int32_t) {}
    void HandlePatchFail(std::string, std::string, std::int32_t) {}

    bool needReload = false;
    Framework::Hotfix::HotfixEvent<HotfixStep, std::int64_t, std::int64_t> onProcess;
    Framework::Hotfix::HotfixEvent<HotfixTips, YesOrNo, std::any> onChoice;
    Framework::Hotfix::HotfixEvent<HotfixTips, Trigger, std::any> onConfirm;
    Framework::Hotfix::HotfixEvent<HotfixError, Trigger, std::any> onErrorConfirm;
    Framework::Hotfix::HotfixEvent<HotfixError, YesOrNo, std::any> onErrorChoice;
    Framework::Hotfix::HotfixEvent<> onFinish;
};

} // namespace Vorex::Shell
