/*
 * Drives the update by walking the rows of the step table, and holds the state that the steps
 * share. Execute registers the per-frame update and starts the first row; each RunNextStep then
 * starts the following row, goes back to a resume row when a patch is unfinished, or calls Finish
 * after the last one. Restart empties the decision lists and begins again at row 0 under the same
 * wait object. Configuration and version data are loaded on first use and kept, and custom
 * addresses go before the configured ones. The pre-download calls pass through to one shared
 * manager.
 */
#include "framework/hotfix/service/HotfixService.h"
#include "framework/hotfix/base/HotfixLogger.h"

#include <algorithm>
#include <exception>
#include <string>
#include <utility>

#include "framework/core/await/WaitForTrigger.h"
#include "framework/core/await/WaitForYesOrNo.h"
#include "framework/core/crypto/MD5Util.h"
#include "framework/core/kernel/VorexCore.h"
#include "framework/core/utility/UriUtil.h"
#include "framework/hotfix/model/HFPatchInfo.h"
#include "framework/hotfix/patch/HDiffPatch.h"
#include "framework/hotfix/predownload/HotFixPreDownload.h"
#include "framework/hotfix/request/ControlDataRequester.h"
#include "framework/hotfix/service/HotfixInfoQuery.h"
#include "framework/hotfix/service/HotfixStepBase.h"
#include "framework/hotfix/service/HotfixStepTable.h"
#include "framework/hotfix/version/ResVersionData.h"
#include "platform/engine/Application.h"
#include "platform/engine/Time.h"
#include "platform/io/FileSystem.h"
#include "platform/log/Log.h"

namespace Vorex::Framework::Hotfix {

namespace {

// The absolute path of an address without its leading "/" ("http://h/a/b" gives "a/b").
std::string PathOf(const std::string& url) {
    const std::size_t scheme = url.find("://");
    const std::size_t slash = url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
    return slash == std::string::npos ? std::string() : url.substr(slash + 1);
}

// Entries in order: the custom entries, each joined with the configured first address's path.
bool SetCustom(const std::string& urls, const std::vector<std::string>& configured, std::vector<std::string>& into) {
    into = HotfixLocalConfigHelper::SplitUrls(urls);
    if (configured.empty())
        return false;
    const std::string path = PathOf(configured.front());
    for (std::string& entry : into)
        entry = Core::UriUtil::CombineUri({entry, path});
    return true;
}

// These spellings become part of the request address in UrlRefreshParamFor, so changing one
// changes what the server is asked for.
std::string TestModeName(HotfixTestMode mode) {
    switch (mode) {
    case HotfixTestMode::Testing:
        return "Testing";
    case HotfixTestMode::OnlyNormal:
        return "OnlyNormal";
    default:
        return "Default";
    }
}

} // namespace

// ---- The service ----

HotfixService::HotfixService() {
    ReadHasLaunchedGame();
    const HotfixLocalConfig& config = LocalConfig();
    ResVersionData::InitHotfixLocalConfigSettingValue(&config);
}

HotfixService::~HotfixService() {
    *m_alive = false;
    // The step goes before the model: a patch step stops its executor, whose tasks write into the model.
    m_currentStep.reset();
    // Finish normally clears the flag, so this mostly concerns a run that was cut short. The
    // registered action captures `this` and must not outlive the service.
    if (!m_updateRegistered || Core::VorexCore::IsApplicationQuit())
        return;
    try {
        Core::VorexCore::Instance().UnRegisterUpdate(Core::Action(this, [] {}));
    } catch (const std::exception& e) {
        Platform::Log::Exception(e); // a destructor cannot pass it on
    }
}

void HotfixService::OnProcess(HotfixStep, std::int64_t, std::int64_t) {}
// The defaults answer at once, so a service without overrides runs unattended. An override takes
// over the duty to answer the wait, at once or later.
void HotfixService::OnChoice(HotfixTips, std::shared_ptr<Core::WaitForYesOrNo> wait, std::any) {
    wait->YesOrNo(true);
}
void HotfixService::OnConfirm(HotfixTips, std::shared_ptr<Core::WaitForTrigger> wait, std::any) {
    wait->Trigger();
}
void HotfixService::OnErrorConfirm(HotfixError, std::shared_ptr<Core::WaitForTrigger> wait, std::any) {
    wait->Trigger();
}
void HotfixService::OnErrorChoice(HotfixError, std::shared_ptr<Core::WaitForYesOrNo> wait, std::any) {
    wait->YesOrNo(true);
}
void HotfixService::OnFinish() {}

bool HotfixService::AcceptVersion(const std::string&) {
    return true;
}

// Filled once and not reassigned here, so the returned reference stays good for the life of the
// service. Changes to the stored configuration after that are not seen.
const HotfixLocalConfig& HotfixService::LocalConfig() {
    if (!m_localConfig)
        m_localConfig = HotfixLocalConfigHelper::LoadLocalConfig();
    return *m_localConfig;
}

ResVersionData* HotfixService::ResVersion() {
    if (!m_resVersionLoaded) {
        // Set before the load, so there is one attempt per service: a failure is raised once, and
        // a call made while that error is handled gets null instead of loading again.
        m_resVersionLoaded = true;
        m_resVersion = ResVersionData::Load();
        if (!m_resVersion)
            RaiseError(HotfixException(kResVersionLoadFail), false);
    }
    return m_resVersion.get();
}

// Null both when there is no version data and when that data has no progress record, so callers
// have to check.
HFPatchInfo* HotfixService::HFProgressInfo() {
    ResVersionData* data = ResVersion();
    return data ? data->hFPatchInfo.get() : nullptr;
}

std::string HotfixService::CurVersion() {
    ResVersionData* data = ResVersion();
    return data ? data->ResVersion : std::string();
}

std::string HotfixService::TargetVersion() const {
    if (m_appStore)
        return m_appStore->TargetVersion;
    if (m_appStoreRecommend)
        return m_appStoreRecommend->TargetVersion;
    if (!m_reachedList.empty())
        return m_reachedList.back().TargetVersion;
    if (!m_unreachedList.empty())
        return m_unreachedList.front().TargetVersion;
    return {};
}

// For example, a date set at 10.0 s of real time and read at 12.5 s comes back 2.5 s later than it
// was set.
DateTime HotfixService::ServerDate() const {
    return m_serverDate + TimeSpan::FromTicks(static_cast<std::int64_t>(
                              (Platform::Time::RealtimeSinceStartup() - m_serverDateSetAt) * DateTime::TicksPerSecond));
}

void HotfixService::SetServerDate(const DateTime& date) {
    m_serverDate = date;
    m_serverDateSetAt = Platform::Time::RealtimeSinceStartup();
}

std::vector<std::string> HotfixService::ControlDataUrls() {
    const HotfixLocalConfig& config = LocalConfig();
    // With independent control addresses the custom patch addresses are not used here, even when
    // no custom control address was set.
    if (config.independentControlDataUrl)
        return !m_customControlUrls.empty() ? m_customControlUrls : config.controlDataUrls;
    return !m_customUrls.empty() ? m_customUrls : config.serverUrls;
}

std::vector<std::string> HotfixService::PatchDownloadUrls() {
    return !m_customUrls.empty() ? m_customUrls : LocalConfig().serverUrls;
}

bool HotfixService::IsTestMarkerValidFor(const HotfixLocalConfig& config) {
    if (config.testMode == HotfixTestMode::Testing)
        return true;
    // In Default mode an empty digest rules the marker out before the file is touched.
    if (config.testMode != HotfixTestMode::Default || TestMarkerDigest().empty())
        return false;
    try {
        const std::string marker = WritableRealPath(TestMarkerFile);
        return Platform::FileSystem::Exists(marker) && MD5Util::GetMD5FromFile(marker) == TestMarkerDigest();
    } catch (const std::exception& e) {
        // A marker that cannot be read counts as not valid, so the failure does not reach the
        // caller.
        HotfixLogger::LogError({e.what()});
        return false;
    }
}

std::string HotfixService::UrlRefreshParamFor(const HotfixLocalConfig& config, const std::string& customTargetVersion) {
    const bool normal = config.testMode == HotfixTestMode::OnlyNormal ||
                        (config.testMode == HotfixTestMode::Default && !IsTestMarkerValidFor(config));
    // The query names the wanted version instead of the time: OnlyNormal with target 1.2.0 gives
    // "?version=OnlyNormal1.2.0". Testing mode, a valid marker or an empty target leads to the
    // time query below.
    if (normal && !customTargetVersion.empty())
        return "?version=" + TestModeName(config.testMode) + customTargetVersion;
    return ControlDataRequester::TimeQuery(DateTime::UtcNow(), config.urlRefreshParam);
}

void HotfixService::SetCustomUrls(const std::string& urls) {
    if (urls.empty()) {
        HotfixLogger::LogError({kCustomUrlsEmpty});
        return;
    }
    if (!SetCustom(urls, LocalConfig().serverUrls, m_customUrls))
        HotfixLogger::LogError({kCustomUrlsNoConfig});
}

void HotfixService::SetCustomIndependentControlDataUrls(const std::string& urls) {
    if (urls.empty()) {
        HotfixLogger::LogError({kCustomControlUrlsEmpty});
        return;
    }
    const HotfixLocalConfig& config = LocalConfig();
    // When independent control addresses are off, SetCustom is not called and the earlier custom
    // list stays as it was.
    if (!config.independentControlDataUrl || !SetCustom(urls, config.controlDataUrls, m_customControlUrls))
        HotfixLogger::LogError({kCustomControlUrlsNoConfig});
}

void HotfixService::SetCustomChannel(const std::string& channel) {
    HotfixLocalConfig::OverrideChannelId(channel);
}

void HotfixService::SetCustomAppIdentifier(const std::string& id) {
    if (id.empty()) {
        HotfixLogger::LogError({kEmptyCustomIdentifier});
        return;
    }
    m_customAppIdentifier = id;
}

std::string HotfixService::CustomAppIdentifier() const {
    return m_customAppIdentifier.empty() ? Platform::Application::Identifier() : m_customAppIdentifier;
}

bool HotfixService::StartPreDownload() {
    std::vector<HFPatchConfigData>& list = m_preDownloadList;
    // This edits the shared list itself, so the dropped entries are also gone for later readers of
    // PreDownloadHFPatchDataList.
    std::erase_if(list, [](const HFPatchConfigData& entry) {
        return entry.Type != HotFixType::Force && entry.Type != HotFixType::Recommend;
    });
    // Checked before the manager is touched, so an empty list leaves a running pre-download alone.
    if (list.empty())
        return false;
    HotFixPreDownload& manager = HotFixPreDownload::Instance();
    if (manager.IsDownloading())
        manager.StopDownload();
    manager.Init(list, LocalConfig(), PatchDownloadUrls());
    return manager.Run();
}

bool HotfixService::IsPreDownloading() {
    return HotFixPreDownload::Instance().IsDownloading();
}
void HotfixService::StopPreDownLoad() {
    HotFixPreDownload::Instance().StopDownload();
}
bool HotfixService::IsPreDownloadPause() {
    return HotFixPreDownload::Instance().IsPause();
}
void HotfixService::PausePreDownload() {
    HotFixPreDownload::Instance().PauseDownload();
}
void HotfixService::ResumePreDownload() {
    HotFixPreDownload::Instance().ResumeDownload();
}
std::vector<std::string> HotfixService::GetPredDownloadingVersions() {
    return HotFixPreDownload::Instance().GetDownloadingVersions();
}

void HotfixService::QueryHotfixInfo(QuerySuccess success, QueryFail fail, const std::string& serverUrls,
                                    const std::string& customTargetVersion, const std::string& controlDataUrls) {
    HotfixInfoQuery::Run(std::move(success), std::move(fail), serverUrls, customTargetVersion, controlDataUrls);
}

// ---- The run ----

std::shared_ptr<Core::WaitForTrigger> HotfixService::Execute() {
    // Each run gets a new wait. Finish can be reached before Execute returns, for instance when
    // openHotfix is off, so the caller may receive a wait that is already triggered.
    m_executeWait = std::make_shared<Core::WaitForTrigger>();
    const bool open = LocalConfig().openHotfix;
    if (HotFixPreDownload::Instance().IsDownloading())
        HotFixPreDownload::Instance().StopDownload();
    if (!m_updateRegistered) {
        // Keyed by the service, so the same key removes it.
        Core::VorexCore::Instance().RegisterUpdate(Core::Action(this, [this] { Update(); }));
        m_updateRegistered = true;
    }
    if (!open) {
        Finish();
        return m_executeWait;
    }
    m_stepIndex = 0;
    m_currentStep.reset();
    m_lastJump.reset();
    RunNextStep();
    return m_executeWait;
}

void HotfixService::Update() {
    // The local copy keeps the step alive through Tick, which may lead to RunNextStep or Finish
    // and so replace or drop m_currentStep.
    if (const std::shared_ptr<HotfixStepBase> step = m_currentStep)
        step->Tick();
}

// Taken by value for the same reason: Run may move the service on to the next step before it
// returns. m_currentStep is set before Prepare, so CurrentStep already gives the new step there.
void HotfixService::Start(std::shared_ptr<HotfixStepBase> step) {
    m_currentStep = step;
    step->Prepare();
    step->Run();
}

bool HotfixService::JumpBackForUnfinishedPatch(std::size_t resumeRow) {
    const HFPatchInfo* progress = HFProgressInfo();
    if (!progress || !progress->HasUnFinishPatch())
        return false;
    const HFPatchInfo& info = *progress;
    // Describes the state of the patch for comparison with the previous jump. If only the
    // unfinished tasks went from 3 to 2, the texts differ and another jump is allowed; if nothing
    // changed, the run stops with an error.
    const std::string seen = info.CurPatchTargetRes() + "|" + PatchSubStepName(info.GetCurPatchStep()) + "|" +
                             std::to_string(info.GetUnFinishedPatchTaskList().size()) + "|" +
                             std::to_string(info.GetFailedPatchTaskList().size()) + "|" +
                             std::to_string(info.GetUnFinishedUnzipTask().size());
    // The same entry at the same sub-step with the same work left: going back again would loop for ever.
    if (m_lastJump == seen) {
        // Forgotten before the error is raised, so a later attempt may jump back once more. The
        // result is true although no jump was made, because the caller must not start its own row
        // as well.
        m_lastJump.reset();
        RaiseError(HotfixException(kNoProgress + info.CurPatchTargetRes(), HotfixError::Exception));
        return true;
    }
    m_lastJump = seen;
    // Replaces the index that RunNextStep had already advanced: after a jump to row 2 the next
    // call takes row 3.
    m_stepIndex = resumeRow + 1;
    Start(HotfixStepTable::Rows()[resumeRow].make(*this));
    return true;
}

void HotfixService::RunNextStep() {
    const std::span<const HotfixStepRow> rows = HotfixStepTable::Rows();
    // Advanced before the step starts, because that step may call RunNextStep from inside its own
    // Run.
    const std::size_t index = m_stepIndex++;
    if (index >= rows.size())
        return Finish();
    // The check comes before the row's step is made, so a row marked as a check point does not
    // start while an unfinished patch sends the run back.
    for (const HotfixResumePoint& point : HotfixStepTable::ResumePoints)
        if (rows[index].step == point.checkAt && JumpBackForUnfinishedPatch(HotfixStepTable::RowOf(point.resumeAt)))
            return;
    Start(rows[index].make(*this));
}

void HotfixService::Finish() {
    HDiffPatch::Clear(); // the built-in files the diffs read stay open until the update ends
    m_currentStep.reset();
    m_stepIndex = 0;
    if (m_executeWait)
        m_executeWait->Trigger();
    // Clearing the flag lets a later Execute register the update again.
    if (m_updateRegistered && !Core::VorexCore::IsApplicationQuit()) {
        Core::VorexCore::Instance().UnRegisterUpdate(Core::Action(this, [] {}));
        m_updateRegistered = false;
    }
    SetHasLaunchedGame(true);
    HotfixFlags::SetHotfixCompletedOnce();
    // Reads the member instead of calling ResVersion(), which could load the data, and raise an
    // error, at the very end of a run.
    if (m_resVersion && m_resVersion->hFPatchInfo)
        m_resVersion->hFPatchInfo->ClearErrorInfo();
    OnFinish();
}

// Version data, configuration, custom settings and the update registration are kept. The wait from
// Execute also stays, so its holder is released only when the repeated run finishes.
void HotfixService::Restart() {
    m_stepIndex = 0;
    m_currentStep.reset();
    m_controlDataList.clear();
    m_patchDataList.clear();
    m_reachedList.clear();
    m_unreachedList.clear();
    m_preDownloadList.clear();
    m_appStore.reset();
    m_appStoreRecommend.reset();
    RunNextStep();
}

void HotfixService::RaiseError(const HotfixException& raised, bool recordFirst) {
    HotfixErrorRoutine::Raise(*this, raised, recordFirst);
}

} // namespace Vorex::Framework::Hotfix
