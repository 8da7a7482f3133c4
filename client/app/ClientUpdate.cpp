#include "client/app/ClientUpdate.h"

#include <any>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "client/app/ClientRun.h"
#include "framework/core/await/WaitForTrigger.h"
#include "framework/core/await/WaitForYesOrNo.h"
#include "framework/hotfix/service/HotfixService.h"
#include "platform/engine/Engine.h"

namespace Vorex::Client {
namespace {

using namespace Vorex::Framework::Hotfix;

std::string Param(const std::any& param) {
    if (const auto* bytes = std::any_cast<std::int64_t>(&param))
        return std::to_string(*bytes) + " bytes";
    return "no size";
}

std::string Joined(const std::vector<std::string>& urls) {
    std::string text;
    for (const std::string& url : urls)
        text += (text.empty() ? "" : ", ") + url;
    return text;
}

// Says every step once when it starts and every callback; answers yes; an error is acknowledged once and then
// ends the run (the main job does not loop on a broken release).
class PrintingUpdate final : public HotfixService {
public:
    void OnProcess(HotfixStep step, std::int64_t current, std::int64_t target) override {
        if (step != m_lastStep) {
            m_lastStep = step;
            PrintLine("update: step " + HotfixStepName(step));
        }
        if (current == target && target > 1)
            PrintLine("update:   " + HotfixStepName(step) + " " + std::to_string(current) + " of " +
                      std::to_string(target));
    }
    void OnChoice(HotfixTips tips, std::shared_ptr<Core::WaitForYesOrNo> wait, std::any param) override {
        PrintLine("update: choice " + std::to_string(static_cast<int>(tips)) + " (" + Param(param) + "): yes");
        wait->YesOrNo(true);
    }
    void OnConfirm(HotfixTips tips, std::shared_ptr<Core::WaitForTrigger> wait, std::any param) override {
        PrintLine("update: confirm " + std::to_string(static_cast<int>(tips)) + " (" + Param(param) + ")");
        wait->Trigger();
    }
    void OnErrorConfirm(HotfixError error, std::shared_ptr<Core::WaitForTrigger>, std::any) override {
        PrintLine("update: error " + HotfixErrorName(error));
        failed = true;
    }
    void OnErrorChoice(HotfixError error, std::shared_ptr<Core::WaitForYesOrNo>, std::any) override {
        PrintLine("update: error " + HotfixErrorName(error));
        failed = true;
    }
    void OnFinish() override { PrintLine("update: finished"); }

    bool failed = false;

private:
    HotfixStep m_lastStep = HotfixStep::None;
};

} // namespace

bool RunUpdate(Platform::Engine& engine, const std::string& releaseUrl, double maxSeconds) {
    PrintingUpdate update;
    update.SetCustomUrls(releaseUrl);
    update.RegistOnDownloadStart(
        [](std::vector<std::string> urls) { PrintLine("update: downloading " + Joined(urls)); });
    update.RegistOnDownloadSuc([](std::vector<std::string>, std::int32_t ms) {
        PrintLine("update: downloaded in " + std::to_string(ms) + " ms");
    });
    update.RegistOnUnzipStart([](std::string what) { PrintLine("update: unpacking " + what); });
    update.RegistOnUnzipSuc([](std::string version, std::int32_t) { PrintLine("update: unpacked " + version); });
    update.RegistOnPatchStart([](std::string version) { PrintLine("update: patching " + version); });
    update.RegistOnPatchSuc([](std::string version, std::int32_t) {
        if (!version.empty()) // the finishing steps name no version
            PrintLine("update: patched " + version);
    });
    PrintLine("update: resource version " + update.CurVersion() + ", release at " + releaseUrl);
    const auto wait = update.Execute();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(maxSeconds);
    while (wait->KeepWaiting() && !update.failed && std::chrono::steady_clock::now() < deadline)
        engine.RunFor(0.05);
    const bool done = !wait->KeepWaiting() && !update.failed;
    PrintLine("update: " + std::string(done ? "done" : "did not finish") + ", resource version " + update.CurVersion() +
              (update.TargetVersion().empty() ? "" : ", target " + update.TargetVersion()));
    return done;
}

} // namespace Vorex::Client
