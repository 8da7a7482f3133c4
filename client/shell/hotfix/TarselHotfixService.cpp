#include "client/shell/hotfix/TarselHotfixService.h"

#include <map>
#include <sstream>

#include "client/shell/record/QMRecord.h"
#include "framework/asset/manager/AssetManager.h"
#include "framework/core/base/TextFormat.h"
#include "platform/engine/Time.h"

namespace Vorex::Shell {
namespace {

using Properties = std::map<std::string, nlohmann::json>;

std::string First(const std::vector<std::string>& urls) {
    return urls.empty() ? std::string() : urls.front();
}

// A double in its shortest round-trip text, as the event's size is written.
std::string DoubleText(double value) {
    std::ostringstream out;
    out.precision(17);
    out << value;
    double back = 0;
    for (int digits = 1; digits <= 17; ++digits) {
        std::ostringstream shorter;
        shorter.precision(digits);
        shorter << value;
        std::istringstream(shorter.str()) >> back;
        if (back == value)
            return shorter.str();
    }
    return out.str();
}

} // namespace

TarselHotfixService::~TarselHotfixService() = default;

void TarselHotfixService::StartHotfix() {
    if (onStarting)
        onStarting(*this);
    RegistCallbacks();
    // The run is driven by VorexCore's per-frame update (the framework's host), not by the patch screen.
    Execute();
}

// The thirteen lifecycle handlers, registered and unregistered as one list in one order.
#define VOREX_TARSEL_HANDLERS(X)                                                                                       \
    X(OnInit, HandleInit, Framework::Hotfix::HotFixType, std::string)                                                  \
    X(OnCheckAndFinishLastHotfixStart, HandleCheckStart, std::string)                                                  \
    X(OnCheckAndFinishLastHotfixSuc, HandleCheckSuc, std::string, std::int32_t)                                        \
    X(OnCheckAndFinishLastHotfixFail, HandleCheckFail, std::string, std::string, std::int32_t)                         \
    X(OnDownloadStart, HandleDownloadStart, std::vector<std::string>)                                                  \
    X(OnDownloadSuc, HandleDownloadSuc, std::vector<std::string>, std::int32_t)                                        \
    X(OnDownloadFail, HandleDownloadFail, std::vector<std::string>, double, std::string, std::int32_t)                 \
    X(OnUnzipStart, HandleUnzipStart, std::string)                                                                     \
    X(OnUnzipSuc, HandleUnzipSuc, std::string, std::int32_t)                                                           \
    X(OnUnzipFail, HandleUnzipFail, std::string, std::string, std::string, std::int32_t)                               \
    X(OnPatchStart, HandlePatchStart, std::string)                                                                     \
    X(OnPatchSuc, HandlePatchSuc, std::string, std::int32_t)                                                           \
    X(OnPatchFail, HandlePatchFail, std::string, std::string, std::int32_t)

void TarselHotfixService::RegistCallbacks() {
#define VOREX_REGIST(Event, Method, ...)                                                                               \
    Regist##Event(Core::Delegate<void(__VA_ARGS__)>::From(this, &TarselHotfixService::Method));
    VOREX_TARSEL_HANDLERS(VOREX_REGIST)
#undef VOREX_REGIST
}

void TarselHotfixService::UnregistCallbacks() {
#define VOREX_UNREGIST(Event, Method, ...)                                                                             \
    Unregist##Event(Core::Delegate<void(__VA_ARGS__)>::From(this, &TarselHotfixService::Method));
    VOREX_TARSEL_HANDLERS(VOREX_UNREGIST)
#undef VOREX_UNREGIST
}

#undef VOREX_TARSEL_HANDLERS

void TarselHotfixService::HandleDownloadStart(std::vector<std::string> urls) {
    QMRecord::RecordTDEvent(kEventAssetBegin, Properties{{kPropUrl, First(urls)}, {kPropMsg, kMsgDownloadStart}});
}

void TarselHotfixService::HandleDownloadSuc(std::vector<std::string> urls, std::int32_t time) {
    QMRecord::RecordTDEvent(
        kEventAssetSuccess,
        Properties{{kPropUrl, First(urls)}, {kPropMsg, Core::FormatNumbered(kMsgDownloadSuc, {std::to_string(time)})}});
}

void TarselHotfixService::HandleDownloadFail(std::vector<std::string> urls, double size, std::string error,
                                             std::int32_t time) {
    QMRecord::RecordTDEvent(kEventAssetError,
                            Properties{{kPropUrl, First(urls)},
                                       {kPropMsg, Core::FormatNumbered(kMsgDownloadFail, {DoubleText(size), error,
                                                                                          std::to_string(time)})}});
}

void TarselHotfixService::HandleUnzipStart(std::string resVersion) {
    QMRecord::RecordTDEvent(kEventResDecBegin, Properties{{kPropMsg, kMsgUnzipStart + resVersion}});
}

void TarselHotfixService::HandleUnzipSuc(std::string resVersion, std::int32_t time) {
    QMRecord::RecordTDEvent(
        kEventResDecSuccess,
        Properties{{kPropMsg, Core::FormatNumbered(kMsgUnzipSuc, {resVersion, std::to_string(time)})}});
    needReload = true;
}

void TarselHotfixService::HandleUnzipFail(std::string resVersion, std::string name, std::string error,
                                          std::int32_t time) {
    QMRecord::RecordTDEvent(
        kEventResDecError,
        Properties{{kPropMsg, Core::FormatNumbered(kMsgUnzipFail, {resVersion, name, error, std::to_string(time)})}});
}

void TarselHotfixService::OnProcess(HotfixStep step, std::int64_t current, std::int64_t target) {
    onProcess.Invoke(step, current, target);
}

void TarselHotfixService::OnChoice(HotfixTips tips, YesOrNo yesOrNo, std::any param) {
    onChoice.Invoke(tips, std::move(yesOrNo), std::move(param));
}

void TarselHotfixService::OnConfirm(HotfixTips tips, Trigger trigger, std::any param) {
    onConfirm.Invoke(tips, std::move(trigger), std::move(param));
}

void TarselHotfixService::OnErrorConfirm(HotfixError error, Trigger trigger, std::any param) {
    onErrorConfirm.Invoke(error, std::move(trigger), std::move(param));
}

void TarselHotfixService::OnErrorChoice(HotfixError error, YesOrNo yesOrNo, std::any param) {
    onErrorChoice.Invoke(error, std::move(yesOrNo), std::move(param));
}

bool TarselHotfixService::AcceptVersion(const std::string& version) {
    if (!versionCheck)
        return true;
    needReload = true;
    return versionCheck(version);
}

void TarselHotfixService::OnFinish() {
    UnregistCallbacks();
    onFinish.Invoke();
    if (needReload) {
        const double start = Platform::Time::RealtimeSinceStartup();
        Framework::Asset::AssetManager::UnloadBundleAndReInit();
        const auto seconds = static_cast<float>(Platform::Time::RealtimeSinceStartup() - start);
        QMRecord::RecordTDEvent(kEventLoadingComplete, Properties{{kPropLoadingDuration, seconds}});
    }
    QMRecord::RecordTDEvent(kEventHotUpdateComplete, nlohmann::json(""));
}

} // namespace Vorex::Shell
