// framework/hotfix/steps/HotFixDownload.h
//
// HotFixDownload — fetches the archives of the reached patches that are not complete yet, one after another,
// through the single-file downloader (resuming a partly written file), reporting progress every frame. A failure
// becomes NetError, CheckFail or DownloadError; a full disk asks for the bytes still missing until there is room
// and then runs again (archives already complete drop out). On success the downloaded patches are recorded as the
// work of the following steps.
// Threads: the downloader's callback comes on its own thread; it stores the result and queues the completion to
// the main thread, where everything else runs.
#pragma once
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/base/Delegate.h"
#include "framework/core/utility/TimeUtil.h"
#include "framework/hotfix/control/HFControlData.h"
#include "framework/hotfix/service/HotfixStepBase.h"

namespace Vorex::Core::Service::Http {
class IDefaultHttpDownloader;
}

namespace Vorex::Framework::Hotfix {

class HotFixDownload final : public HotfixStepBase {
public:
    static constexpr const char* kDownloadFail = "[HotfixService] Download Patch Fail.";

    explicit HotFixDownload(HotfixService& service);
    ~HotFixDownload() override;
    void Run() override;
    void OnEnd(bool success) override;
    void Tick() override;

private:
    void FetchCurrent();
    void Completed();
    void OnQuit();
    void DisposeDownloader();
    std::int32_t ElapsedMs() const;

    std::atomic<bool> succeeded{false};
    bool nothingToDo = false;
    std::shared_ptr<Core::Service::Http::IDefaultHttpDownloader> downloader;
    std::vector<HFPackagePatchInfo> packages;
    std::vector<std::int64_t> sizes;
    std::size_t index = 0;
    std::int64_t totalBytes = 0;
    std::int64_t doneBytes = 0;
    DateTime startTime;
    std::vector<std::string> m_urls; // addresses of the archive being fetched
    Core::Action m_quitHandler;
    bool m_quitRegistered = false;
};

class HotFixReport final : public HotfixStepBase {
public:
    explicit HotFixReport(HotfixService& service) : HotfixStepBase(service, HotfixStep::Report, 3) {}
    void Run() override;
};

} // namespace Vorex::Framework::Hotfix
