// framework/hotfix/steps/HotFixReDownload.h
//
// HotFixReDownload — fetches whole the files whose diff failed (the current version's failed list), at most ten at
// a time, each checked by size and MD5 by the downloader and saved at "HotFixTemp/PatchTemp/<path>" (written
// under TempFileSuffix first). A path is fetched once per pass however often it is listed. The first failure of a
// pass aborts every other download, is reported once, and blocks further completions and starts until the next
// RedownloadFailed; AllAbortedStopped tells when the aborted downloads have all ended.
// Threads: main thread; a downloader's finish handler (on its own thread) only stores its result and queues the
// completion to the main thread. After the application quit, completions are ignored.
#pragma once
#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "framework/core/base/Delegate.h"
#include "framework/hotfix/error/HotfixEnums.h"
#include "framework/hotfix/model/DiffInfo.h"

namespace Vorex::Core::Service::Http {
class IDefaultHttpDownloader;
}

namespace Vorex::Framework::Hotfix {

class HotfixService;

enum class ReDownloadTaskState : std::int32_t { Waiting = 0, Downloading = 1, Done = 2 };

class HotFixReDownloadTask {
public:
    DiffInfo diffInfo;
    std::shared_ptr<Core::Service::Http::IDefaultHttpDownloader> downloader; // null after a failure
    std::string tempVirtualPath;                                             // PatchTempFolder + "/" + path
    std::function<void(HotfixError, HotFixReDownloadTask&)> onDone;
    std::atomic<bool> success{false};
    ReDownloadTaskState state = ReDownloadTaskState::Waiting;

    // Idle: no downloader, not downloading, or aborted and no longer aborting.
    bool IsIdle() const;
};

class HotFixReDownload {
public:
    static constexpr std::size_t kMaxRunning = 10;
    // {0} the path, {1} the download error's name.
    static constexpr const char* kReDownloadError = "HotFixReDownload Error VirtualPath :{0} Error: {1}";

    using SuccessHandler = std::function<void(const DiffInfo&, const std::string&)>;
    using ErrorHandler = std::function<void(HotfixError)>;

    HotFixReDownload(HotfixService& service, SuccessHandler onSuccess, ErrorHandler onError);
    ~HotFixReDownload();
    HotFixReDownload(const HotFixReDownload&) = delete;
    HotFixReDownload& operator=(const HotFixReDownload&) = delete;

    // A pass over the current failed list.
    void RedownloadFailed();
    // True once every download the last stop aborted has ended.
    bool AllAbortedStopped();
    void Dispose();

    std::size_t RunningCount() const { return runningCount; }

private:
    std::shared_ptr<HotFixReDownloadTask> CreateTask(const DiffInfo& change, const std::vector<std::string>& bases);
    void StartTasks();
    void TaskDone(HotfixError code, HotFixReDownloadTask& task);
    void StopAll();
    void OnQuit();

    HotfixService& service;
    std::set<std::string> pendingPaths;
    SuccessHandler onSuccess;
    ErrorHandler onError;
    std::map<std::string, std::shared_ptr<HotFixReDownloadTask>> tasks;
    std::vector<std::shared_ptr<HotFixReDownloadTask>> abortedTasks;
    std::deque<std::shared_ptr<HotFixReDownloadTask>> waiting;
    std::size_t runningCount = 0;
    HotfixError error = HotfixError::Null;
    std::atomic<bool> disposed{false};
    Core::Action m_quitHandler;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace Vorex::Framework::Hotfix
