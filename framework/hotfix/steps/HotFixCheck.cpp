#include "framework/hotfix/steps/HotFixCheck.h"
#include "framework/hotfix/base/HotfixLogger.h"

#include <memory>
#include <string>
#include <vector>

#include "framework/core/await/WaitForTrigger.h"
#include "framework/core/await/WaitForYesOrNo.h"
#include "framework/core/device/DiskUtilsBridge.h"
#include "framework/core/kernel/VorexCore.h"
#include "framework/core/utility/TimeUtil.h"
#include "framework/hotfix/control/HFControlData.h"
#include "framework/hotfix/service/HotfixService.h"
#include "platform/async/Routine.h"
#include "platform/engine/Application.h"

namespace Vorex::Framework::Hotfix {

namespace {

using Core::WaitForTrigger;
using Core::WaitForYesOrNo;

bool IsPatchType(HotFixType type) {
    return type == HotFixType::Force || type == HotFixType::Recommend;
}

std::int64_t NeedDownloadSize(const std::vector<HFPatchConfigData>& list) {
    std::int64_t total = 0;
    for (const HFPatchConfigData& entry : list)
        total += entry.GetNeedDownloadSize();
    return total;
}

// Free space equal to the total is not enough.
bool EnoughSpace(std::int64_t total) {
    return total < Vorex::Framework::DiskUtilsBridge::CheckAvailableSpaceBytes();
}

} // namespace

bool HotFixCheck::IsOpen(HotfixService& service, const HFPatchConfigData* entry) {
    if (!entry || entry->OpenTime.empty())
        return true;
    const std::optional<DateTime> openAt = TimeUtil::ParseTimeStr(entry->OpenTime);
    return openAt && !(service.ServerDate() < *openAt);
}

bool HotFixCheck::IsUsable(HotfixService& service, const HFPatchConfigData& entry) {
    return !entry.GetAppStoreUrl(service.CustomAppIdentifier()).empty() ||
           !service.LocalConfig().ignoreEmptyAppStoreUrl;
}

void HotFixCheck::OpenStore(HotfixService& service, const std::string& url) {
    if (!service.CanAllowOpenAppStoreURL())
        return;
    // The address comes from the server's document: only store pages and secure web pages are opened.
    if (url.rfind("market:", 0) != 0 && url.rfind("https:", 0) != 0) {
        HotfixLogger::LogError({kStoreUrlRefused + url});
        return;
    }
    Platform::Application::OpenURL(url);
}

void HotFixCheck::Run() {
    ReportProgress(0, 1);
    service.HFPatchDataList().clear();
    service.AppStoreHFPatchData().reset();
    service.AppStoreRecommendHFPatchData().reset();
    testMarkerValid = service.IsTestMarkerValid();
    Classify();
    StartPatchRoutine();
}

void HotFixCheck::Classify() {
    auto& patches = service.HFPatchDataList();
    auto& store = service.AppStoreHFPatchData();
    auto& storeRecommend = service.AppStoreRecommendHFPatchData();
    auto takeStoreRecommend = [&](HFPatchConfigData entry) {
        if (store) {
            entry.Type = HotFixType::AppStore; // a later offer replaces the required store update
            store = std::move(entry);
        } else {
            storeRecommend = std::move(entry);
        }
    };
    const auto& documents = service.HFControlDataList();
    for (std::size_t i = 0; i < documents.size(); ++i) {
        const HFControlData& document = documents[i];
        const HFPatchConfigData& testing = document.TestingData.PatchConfigData;
        if (i + 1 == documents.size() && testMarkerValid && HFPatchConfigData::HasEntry(testing)) {
            if (IsPatchType(testing.Type) && testing.SourceVersion == service.CurVersion()) {
                patches.push_back(testing);
                continue;
            }
            if (testing.Type == HotFixType::AppStoreRecommend && IsOpen(service, &testing) &&
                IsUsable(service, testing)) {
                takeStoreRecommend(testing);
                continue;
            }
            if (testing.Type == HotFixType::AppStore && IsOpen(service, &testing) && IsUsable(service, testing)) {
                store = testing;
                continue;
            }
        }
        const HFPatchConfigData& main = document.PatchConfigData;
        if (IsPatchType(main.Type))
            patches.push_back(main);
        else if (main.Type == HotFixType::AppStore && IsOpen(service, &main) && IsUsable(service, main))
            store = main;
        const HFPatchConfigData& offer = document.AppRecommendPatchConfigData;
        if (offer.Type == HotFixType::AppStoreRecommend && IsOpen(service, &offer) && IsUsable(service, offer))
            takeStoreRecommend(offer);
    }
}

void HotFixCheck::StartPatchRoutine() {
    auto self = std::static_pointer_cast<HotFixCheck>(shared_from_this());
    Platform::StartRoutine(Core::VorexCore::InstancePtr(), [](std::shared_ptr<HotFixCheck> self) -> Platform::Routine {
        HotfixService& s = self->service;
        if (s.AppStoreHFPatchData()) {
            const HFPatchConfigData entry = *s.AppStoreHFPatchData();
            s.InvokeOnInit(entry.Type, entry.TargetVersion);
            const std::string url = entry.GetAppStoreUrl(s.CustomAppIdentifier());
            while (true) { // the store update is required: the pipeline does not go on
                auto wait = std::make_shared<WaitForTrigger>();
                self->AskConfirm(HotfixTips::AppStoreDownload, wait, std::int64_t{0});
                co_yield wait;
                OpenStore(s, url);
            }
        }
        if (s.AppStoreRecommendHFPatchData()) {
            const HFPatchConfigData entry = *s.AppStoreRecommendHFPatchData();
            s.InvokeOnInit(entry.Type, entry.TargetVersion);
            const std::string url = entry.GetAppStoreUrl(s.CustomAppIdentifier());
            while (true) {
                auto wait = std::make_shared<WaitForYesOrNo>();
                self->AskChoice(HotfixTips::AppStoreRecommandDownload, wait, std::int64_t{0});
                co_yield wait;
                if (!wait->IsYes())
                    break;
                OpenStore(s, url);
            }
            s.AppStoreRecommendHFPatchData().reset();
        }

        const std::vector<HFPatchConfigData> patches = s.HFPatchDataList();
        if (patches.empty()) {
            self->FinishAll();
            co_return;
        }
        auto& reached = s.ReachOpenTimeHFPatchDataList();
        auto& unreached = s.UnReachOpenTimeHFPatchDataList();
        reached.clear();
        unreached.clear();
        for (std::size_t i = 0; i < patches.size() && i < s.HFControlDataList().size(); ++i) {
            s.InvokeOnInit(patches[i].Type, patches[i].TargetVersion);
            if (IsOpen(s, &patches[i])) {
                // A later open patch opens every earlier one too.
                reached.insert(reached.end(), unreached.begin(), unreached.end());
                unreached.clear();
                reached.push_back(patches[i]);
            } else {
                unreached.push_back(patches[i]);
            }
        }
        bool forced = false, recommended = false;
        for (const HFPatchConfigData& entry : reached) {
            forced = forced || entry.Type == HotFixType::Force;
            recommended = recommended || entry.Type == HotFixType::Recommend;
        }
        const std::int64_t total = NeedDownloadSize(reached);

        if (forced || recommended) {
            if (total == 0) {
                self->ReportProgress(1, 1);
                self->Succeed();
                co_return;
            }
            if (forced) {
                auto wait = std::make_shared<WaitForTrigger>();
                self->AskConfirm(HotfixTips::ForceDownload, wait, total);
                co_yield wait;
                while (!EnoughSpace(total)) {
                    auto full = std::make_shared<WaitForTrigger>();
                    self->AskConfirm(HotfixTips::HardDiskFull, full, total);
                    co_yield full;
                }
                self->ReportProgress(1, 1);
                self->Succeed();
                co_return;
            }
            auto wait = std::make_shared<WaitForYesOrNo>();
            self->AskChoice(HotfixTips::RecommendDownload, wait, total);
            co_yield wait;
            if (!wait->IsYes()) {
                s.PreDownloadHFPatchDataList() = reached;
                s.StartPreDownload();
                self->FinishAll();
                co_return;
            }
            while (!EnoughSpace(total)) {
                auto full = std::make_shared<WaitForYesOrNo>();
                self->AskChoice(HotfixTips::HardDiskFull, full, total);
                co_yield full;
                if (!full->IsYes()) {
                    self->FinishAll(); // the update is skipped
                    co_return;
                }
            }
            self->ReportProgress(1, 1);
            self->Succeed();
            co_return;
        }

        if (unreached.empty()) {
            self->FinishAll();
            co_return;
        }
        s.PreDownloadHFPatchDataList() = {unreached.front()};
        if (s.LocalConfig().autoPreDownload) {
            s.StartPreDownload();
            self->FinishAll();
            co_return;
        }
        const std::int64_t preTotal = NeedDownloadSize(s.PreDownloadHFPatchDataList());
        if (preTotal == 0) {
            self->FinishAll();
            co_return;
        }
        auto ask = std::make_shared<WaitForYesOrNo>();
        self->AskChoice(HotfixTips::PreDownload, ask, preTotal);
        co_yield ask;
        if (ask->IsYes()) {
            while (!EnoughSpace(preTotal)) {
                auto full = std::make_shared<WaitForYesOrNo>();
                self->AskChoice(HotfixTips::HardDiskFull, full, preTotal);
                co_yield full;
                if (!full->IsYes()) {
                    self->FinishAll();
                    co_return;
                }
            }
            s.StartPreDownload();
        }
        self->FinishAll();
    }(self));
}

} // namespace Vorex::Framework::Hotfix
