/*
 * Follows published control documents from version to version and collects them for the later
 * steps. Run checks the preconditions and resets the state, Request builds a requester for one
 * version, and OnDone takes its answer and either calls Request again or ends the step. The walk
 * is therefore a loop spread over callbacks, with m_visited and the service's document list as its
 * memory between answers. One requester is active at a time, and the one that has just answered
 * must outlive its own callback.
 */
#include "framework/hotfix/steps/HotFixRequestPatchData.h"

#include <string>
#include <utility>

#include "framework/core/kernel/VorexCore.h"
#include "framework/hotfix/service/HotfixService.h"
#include "framework/hotfix/version/ResVersionData.h"

namespace Vorex::Framework::Hotfix {

// The last argument is the retry count: 0 here, where the unzip steps pass 1 and the version step
// passes 3.
HotFixRequestPatchData::HotFixRequestPatchData(HotfixService& service_)
    : HotfixStepBase(service_, HotfixStep::RequestPatchData, 0) {}

void HotFixRequestPatchData::Run() {
    ResVersionData* data = service.ResVersion();
    if (!data) {
        Fail(HotfixError::NoResVersionData, kNoResVersionData);
        return;
    }
    // With hotfix switched off, or the wanted version already installed, the pipeline ends here
    // without a request, and the document list is left as it was.
    if (!service.LocalConfig().openHotfix || service.CustomTargetVersion() == data->ResVersion) {
        FinishAll();
        return;
    }
    ReportProgress(0, 1);
    service.HFControlDataList().clear();
    // Without this a second run would find its starting version already visited and fail on its
    // first request.
    m_visited.clear();
    Request(data->ResVersion);
}

void HotFixRequestPatchData::Request(const std::string& version) {
    const std::vector<std::string> urls = service.ControlDataUrls();
    if (urls.empty()) {
        Fail(HotfixError::InitError, kNoControlDataUrls);
        return;
    }
    // A chain that names a version again, or never ends, is broken data: stop instead of looping.
    if (!m_visited.insert(version).second) {
        // A walk 1.0, 1.1, 1.0 stops here, because the third insert finds 1.0 in the set; a
        // document that names its own version stops at the second request.
        Fail(HotfixError::InitError, kChainRepeats + version);
        return;
    }
    // The current version is already counted, so the 64th document is still requested and a 65th
    // distinct version fails.
    if (m_visited.size() > kMaxDocuments) {
        Fail(HotfixError::InitError, kChainTooLong);
        return;
    }
    m_requester = std::make_unique<ControlDataRequester>(
        urls, service.LocalConfig(), version,
        [this](const HFControlData* document, DateTime date, HotfixError error, const std::string& message) {
            OnDone(document, date, error, message);
        },
        service.UrlRefreshParam());
    m_requester->Fetch();
}

void HotFixRequestPatchData::OnDone(const HFControlData* document, DateTime serverDate, HotfixError error,
                                    const std::string& message) {
    // The requester that calls here is on the stack: this step (and so the requester) lives until the next frame.
    Core::VorexCore::Instance().AddMainThreadTask([keep = shared_from_this()] {});
    if (!document || error != HotfixError::Null) {
        // With this setting a 404 counts as the end of the chain: the documents gathered so far
        // are handed over, which may be none, and the remaining steps are skipped.
        if (error == HotfixError::HttpStatusCode404Error && service.LocalConfig().ignoreInit404Error) {
            service.InvokeOnRequestPatchData(service.HFControlDataList());
            FinishAll();
            return;
        }
        Fail(error, message);
        return;
    }
    service.SetServerDate(serverDate);
    std::string next;
    const HFPatchConfigData& testing = document->TestingData.PatchConfigData;
    // The first matching branch decides: a valid test target goes before the regular entry, and
    // that before the recommended one. If the chosen entry has an empty target the walk ends, and
    // later branches are not tried.
    if (testing.Type != HotFixType::None && !testing.TargetVersion.empty() && service.IsTestMarkerValid())
        next = testing.TargetVersion;
    else if (HFPatchConfigData::HasEntry(document->PatchConfigData))
        next = document->PatchConfigData.TargetVersion;
    else if (HFPatchConfigData::HasEntry(document->AppRecommendPatchConfigData))
        next = document->AppRecommendPatchConfigData.TargetVersion;
    if (!next.empty()) {
        // Copied into the list before the requester is moved and replaced, so the list does not
        // depend on the lifetime of the answer.
        service.HFControlDataList().push_back(*document);
        m_previousRequester = std::move(m_requester); // still on the stack; released with the next answer
        Request(next);
        return;
    }
    service.InvokeOnRequestPatchData(service.HFControlDataList());
    ReportProgress(1, 1);
    Succeed();
}

} // namespace Vorex::Framework::Hotfix
