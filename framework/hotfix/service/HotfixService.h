// framework/hotfix/service/HotfixService.h
//
// HotfixService — the update service. Execute() runs the rows of the step table (HotfixStepTable): first what an
// earlier run left half done (from the progress record), then the control documents are requested, the decision
// made, the archives downloaded and unpacked, the patch applied, the new resource version stored and the run
// reported; failures go through one error routine (HotfixErrorRoutine) that shows them through the callbacks.
// The game derives from the service and overrides the six callbacks; every wait object handed to a callback holds
// the pipeline until it is answered.
//
// What is not the run lives in types of its own, and the service repeats their names under the same spelling for
// its callers: the process-wide names and flags in HotfixPaths and HotfixFlags on the library's ground floor (the
// work folders and record files of the writable package, the package names of the patch archives, whether an
// update run has ever finished on this installation), and QueryHotfixInfo in HotfixInfoQuery.
//
// Threads: main thread; the per-frame update comes from VorexCore, the error routine runs on the core's host.
#pragma once
#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/utility/TimeUtil.h"
#include "framework/hotfix/HotfixFwd.h"
#include "framework/hotfix/base/HotfixFlags.h"
#include "framework/hotfix/base/HotfixPaths.h"
#include "framework/hotfix/control/HFControlData.h"
#include "framework/hotfix/error/HotfixEnums.h"
#include "framework/hotfix/error/HotfixException.h"
#include "framework/hotfix/service/HotfixErrorRoutine.h"
#include "framework/hotfix/service/HotfixEvent.h"
#include "framework/hotfix/service/HotfixInfoQuery.h"
#include "framework/hotfix/version/HotfixLocalConfig.h"

namespace Vorex::Framework::Hotfix {

// RegistName / UnregistName / InvokeName over one HotfixEvent.
#define VOREX_HOTFIX_EVENT(Name, ...)                                                                                  \
public:                                                                                                                \
    void Regist##Name(const HotfixEvent<__VA_ARGS__>::Handler& handler) {                                              \
        m_##Name.Regist(handler);                                                                                      \
    }                                                                                                                  \
    void Unregist##Name(const HotfixEvent<__VA_ARGS__>::Handler& handler) {                                            \
        m_##Name.Unregist(handler);                                                                                    \
    }                                                                                                                  \
    template <class... A> void Invoke##Name(A&&... args) {                                                             \
        m_##Name.Invoke(std::forward<A>(args)...);                                                                     \
    }                                                                                                                  \
                                                                                                                       \
private:                                                                                                               \
    HotfixEvent<__VA_ARGS__> m_##Name;

class HotfixService {
public:
    // The names in the writable package (HotfixPaths).
    static constexpr const char* HotfixTempFolder = HotfixPaths::HotfixTempFolder;
    static constexpr const char* UnzipTempFolder = HotfixPaths::UnzipTempFolder;
    static constexpr const char* PatchTempFolder = HotfixPaths::PatchTempFolder;
    static constexpr const char* DownloadTempFolder = HotfixPaths::DownloadTempFolder;
    static constexpr const char* LocalVerDataFile = HotfixPaths::LocalVerDataFile;
    static constexpr const char* PatchProgressRecordFile = HotfixPaths::PatchProgressRecordFile;
    static constexpr const char* TempFileSuffix = HotfixPaths::TempFileSuffix;
    static constexpr const char* FirstPackageName = HotfixPaths::FirstPackageName;
    static constexpr const char* FullPackageName = HotfixPaths::FullPackageName;
    static constexpr const char* TestMarkerFile = HotfixPaths::TestMarkerFile;
    static constexpr const char* kNoWritablePackage = HotfixPaths::kNoWritablePackage;

    // Log and error texts.
    static constexpr const char* kResVersionLoadFail = "resVersion Load Fail,Please Retry";
    // The error routine's texts (HotfixErrorRoutine).
    static constexpr const char* kErrorLogPrefix = HotfixErrorRoutine::kErrorLogPrefix;
    static constexpr const char* kErrorLogMessage = HotfixErrorRoutine::kErrorLogMessage;
    static constexpr const char* kUnhandledErrorType = HotfixErrorRoutine::kUnhandledErrorType;
    static constexpr const char* kCustomUrlsEmpty = "[HotfixService] CustomUrls Fail,urls is empty or null.";
    static constexpr const char* kCustomUrlsNoConfig = "[HotfixService] CustomUrls Fail,can't load local config.";
    static constexpr const char* kCustomControlUrlsEmpty =
        "[HotfixService] SetCustomIndependentControlDataUrls Fail,urls is empty or null.";
    static constexpr const char* kCustomControlUrlsNoConfig =
        "[HotfixService] SetCustomIndependentControlDataUrls Fail,can't load local config.";
    static constexpr const char* kEmptyCustomIdentifier = "not support empty customIdentifier";
    // Followed by the version: a backward jump that found the unfinished patch exactly as the jump before.
    static constexpr const char* kNoProgress = "the unfinished patch made no progress, version:";

    // ---- Process-wide (HotfixPaths, HotfixFlags) ----
    static std::string WritableRoot() { return HotfixPaths::WritableRoot(); }
    static std::string WritableRealPath(const std::string& virtualPath) {
        return HotfixPaths::WritableRealPath(virtualPath);
    }
    static std::string PatchProgressRecordPath() { return HotfixPaths::PatchProgressRecordPath(); }
    static bool HasLaunchedGame() { return HotfixFlags::HasLaunchedGame(); }
    static void SetHasLaunchedGame(bool value) { HotfixFlags::SetHasLaunchedGame(value); }
    static void ReadHasLaunchedGame() { HotfixFlags::ReadHasLaunchedGame(); }
    static void ClearLaunchedGameFlag() { HotfixFlags::ClearLaunchedGameFlag(); }
    static bool HotfixCompletedOnce() { return HotfixFlags::HotfixCompletedOnce(); }
    static std::string TestMarkerDigest() { return HotfixFlags::TestMarkerDigest(); }
    static void SetTestMarkerDigestForTests(const std::string& digest) {
        HotfixFlags::SetTestMarkerDigestForTests(digest);
    }

    // ---- The service ----
    HotfixService();
    virtual ~HotfixService();
    HotfixService(const HotfixService&) = delete;
    HotfixService& operator=(const HotfixService&) = delete;

    // Starts a run; the returned wait is triggered when it has finished.
    std::shared_ptr<Core::WaitForTrigger> Execute();

    // The six callbacks. Defaults: nothing, yes, trigger, trigger, yes, nothing.
    virtual void OnProcess(HotfixStep step, std::int64_t current, std::int64_t target);
    virtual void OnChoice(HotfixTips tips, std::shared_ptr<Core::WaitForYesOrNo> wait, std::any param);
    virtual void OnConfirm(HotfixTips tips, std::shared_ptr<Core::WaitForTrigger> wait, std::any param);
    virtual void OnErrorConfirm(HotfixError error, std::shared_ptr<Core::WaitForTrigger> wait, std::any param);
    virtual void OnErrorChoice(HotfixError error, std::shared_ptr<Core::WaitForYesOrNo> wait, std::any param);
    virtual void OnFinish();
    // Asked by the version update once every file of `version` is in place and before it is committed: false
    // refuses the version (the step puts the old version's files back and drops the pending versions). This
    // service accepts every version; the shell checks the code a version brings here.
    virtual bool AcceptVersion(const std::string& version);
    // The version this run refused at its end; empty when none was.
    const std::string& RefusedVersion() const { return m_refusedVersion; }
    void SetRefusedVersion(const std::string& version) { m_refusedVersion = version; }

    // Loaded on first use.
    const HotfixLocalConfig& LocalConfig();
    // Loaded on first use; null when the load failed (the failure went to the error routine).
    ResVersionData* ResVersion();
    HFPatchInfo* HFProgressInfo();
    std::string CurVersion();
    // The target of the store entry, else of the store offer, else of the last reached patch, else of the first
    // unreached one; empty when there is none.
    std::string TargetVersion() const;
    std::vector<HFControlData>& HFControlDataList() { return m_controlDataList; }
    std::vector<HFPatchConfigData>& HFPatchDataList() { return m_patchDataList; }
    std::vector<HFPatchConfigData>& ReachOpenTimeHFPatchDataList() { return m_reachedList; }
    std::vector<HFPatchConfigData>& UnReachOpenTimeHFPatchDataList() { return m_unreachedList; }
    std::vector<HFPatchConfigData>& PreDownloadHFPatchDataList() { return m_preDownloadList; }
    // The store entries the decision chose; none when there is none.
    std::optional<HFPatchConfigData>& AppStoreHFPatchData() { return m_appStore; }
    std::optional<HFPatchConfigData>& AppStoreRecommendHFPatchData() { return m_appStoreRecommend; }
    // Starts the pre-download of PreDownloadHFPatchDataList (entries that are not Force or Recommend dropped; a
    // running pre-download is stopped first). False when nothing is left or the archives do not fit.
    bool StartPreDownload();
    // The pre-download manager's operations (HotFixPreDownload::Instance()).
    bool IsPreDownloading();
    void StopPreDownLoad();
    bool IsPreDownloadPause();
    void PausePreDownload();
    void ResumePreDownload();
    std::vector<std::string> GetPredDownloadingVersions();
    // The last answer's date, advanced by the real time since it was set.
    DateTime ServerDate() const;
    void SetServerDate(const DateTime& date);

    std::vector<std::string> ControlDataUrls();
    std::vector<std::string> PatchDownloadUrls();
    // The cache-busting query of the control-data request.
    std::string UrlRefreshParam() { return UrlRefreshParamFor(LocalConfig(), m_customTargetVersion); }
    static std::string UrlRefreshParamFor(const HotfixLocalConfig& config, const std::string& customTargetVersion);
    // The test marker counts: testMode Testing, or Default with the marker file's MD5 equal to TestMarkerDigest.
    bool IsTestMarkerValid() { return IsTestMarkerValidFor(LocalConfig()); }
    static bool IsTestMarkerValidFor(const HotfixLocalConfig& config);

    // For hot-loaded code after the update: whether a patch is waiting on the servers for the installed version.
    // success(type, patch size, pre-download offered) or fail(error); see the decision table of HotfixInfoQuery.
    using QuerySuccess = HotfixInfoQuery::QuerySuccess;
    using QueryFail = HotfixInfoQuery::QueryFail;
    static void QueryHotfixInfo(QuerySuccess success, QueryFail fail, const std::string& serverUrls,
                                const std::string& customTargetVersion, const std::string& controlDataUrls);
    static constexpr const char* kQueryClosed = HotfixInfoQuery::kQueryClosed;
    static constexpr const char* kQueryTooEarly = HotfixInfoQuery::kQueryTooEarly;

    void SetCustomUrls(const std::string& urls);
    void SetCustomIndependentControlDataUrls(const std::string& urls);
    void SetCustomChannel(const std::string& channel);
    void SetCustomTargetVersion(const std::string& target) { m_customTargetVersion = target; }
    const std::string& CustomTargetVersion() const { return m_customTargetVersion; }
    const std::vector<std::string>& CustomUrls() const { return m_customUrls; }
    const std::vector<std::string>& CustomIndependentControlDataUrls() const { return m_customControlUrls; }
    void SetCustomAppIdentifier(const std::string& id);
    std::string CustomAppIdentifier() const;
    bool CanAllowOpenAppStoreURL() const { return m_canAllowOpenAppStoreURL; }
    void SetCanAllowOpenAppStoreURL(bool value) { m_canAllowOpenAppStoreURL = value; }
    // The running step, or null.
    HotfixStepBase* CurrentStep() const { return m_currentStep.get(); }

    // ---- Used by the steps ----
    void RunNextStep();
    void Finish();
    void Restart();
    // The error routine (HotfixErrorRoutine): the error (after TriggerError when there is version data) is logged
    // and shown.
    void RaiseError(const HotfixException& e, bool recordFirst = true);

    VOREX_HOTFIX_EVENT(OnCheckAndFinishLastHotfixStart, std::string)
    VOREX_HOTFIX_EVENT(OnCheckAndFinishLastHotfixSuc, std::string, std::int32_t)
    VOREX_HOTFIX_EVENT(OnCheckAndFinishLastHotfixFail, std::string, std::string, std::int32_t)
    VOREX_HOTFIX_EVENT(OnInit, HotFixType, std::string)
    VOREX_HOTFIX_EVENT(OnRequestPatchData, std::vector<HFControlData>)
    VOREX_HOTFIX_EVENT(OnDownloadStart, std::vector<std::string>)
    VOREX_HOTFIX_EVENT(OnDownloadSuc, std::vector<std::string>, std::int32_t)
    VOREX_HOTFIX_EVENT(OnDownloadFail, std::vector<std::string>, double, std::string, std::int32_t)
    VOREX_HOTFIX_EVENT(OnUnzipStart, std::string)
    VOREX_HOTFIX_EVENT(OnUnzipSuc, std::string, std::int32_t)
    VOREX_HOTFIX_EVENT(OnUnzipFail, std::string, std::string, std::string, std::int32_t)
    VOREX_HOTFIX_EVENT(OnPatchStart, std::string)
    VOREX_HOTFIX_EVENT(OnPatchSuc, std::string, std::int32_t)
    VOREX_HOTFIX_EVENT(OnPatchFail, std::string, std::string, std::int32_t)

private:
    void Update();
    void Start(std::shared_ptr<HotfixStepBase> step);
    // The backward jump of a resume point (HotfixStepTable) to the row `resumeRow`; false when the table goes on.
    bool JumpBackForUnfinishedPatch(std::size_t resumeRow);
    // The error routine reads the version data as it is (never loading it) and drops the running step.
    friend class HotfixErrorRoutine;

    std::optional<HotfixLocalConfig> m_localConfig;
    std::unique_ptr<ResVersionData> m_resVersion;
    bool m_resVersionLoaded = false;
    std::vector<HFControlData> m_controlDataList;
    std::vector<HFPatchConfigData> m_patchDataList;
    std::vector<HFPatchConfigData> m_reachedList;
    std::vector<HFPatchConfigData> m_unreachedList;
    std::vector<HFPatchConfigData> m_preDownloadList;
    std::optional<HFPatchConfigData> m_appStore;
    std::optional<HFPatchConfigData> m_appStoreRecommend;
    DateTime m_serverDate;
    double m_serverDateSetAt = 0;
    bool m_updateRegistered = false;
    std::shared_ptr<Core::WaitForTrigger> m_executeWait;
    std::shared_ptr<HotfixStepBase> m_currentStep;
    std::size_t m_stepIndex = 0;
    std::string m_customTargetVersion;
    std::vector<std::string> m_customUrls;
    std::vector<std::string> m_customControlUrls;
    std::string m_customAppIdentifier;
    bool m_canAllowOpenAppStoreURL = true;
    // What the last backward jump found: version, sub-step and the three counts.
    std::optional<std::string> m_lastJump;
    std::string m_refusedVersion;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

#undef VOREX_HOTFIX_EVENT

} // namespace Vorex::Framework::Hotfix
