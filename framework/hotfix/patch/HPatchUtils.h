// framework/hotfix/patch/HPatchUtils.h
//
// HPatchUtils — applies a version's file changes in parallel on the thread pool: general workers take changes
// any thread may apply, at most one built-in worker takes the diffs whose old file lies only in the built-in
// package (so no built-in stream is ever shared), and one consumer records each result in the progress model
// (FinishPatch, then the move into place; PatchFailed for a failed diff, which the patch step re-downloads).
// A failed DELETE, NEW or REPLACE, or an exception, sets Error to Exception; a full disk sets HardDiskFull; either
// stops the workers. The run uses at most ThreadCount tasks: the processor count, but 3 below 4 processors.
// After an error the workers take no new change, but the consumer records every result of the changes they
// held: a new file already moved out of the unpack folder must not be tried again.
// onFinish runs on the main thread when every task has ended; the application's quit cancels the run, and so
// does Stop, which also waits for every task to end (the owner calls it before the model goes). A cancelled run
// calls no onFinish, and no task touches the core's hub.
// Threads: Init, Start, Stop and the quit handler on the main thread; Error, FinishedCount and IsCancelled from
// any thread. The consumer is the only task that changes the model; the model's lock keeps it apart from the
// main thread's re-download completions.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "framework/core/base/Delegate.h"
#include "framework/hotfix/error/HotfixEnums.h"
#include "framework/hotfix/model/DiffInfo.h"
#include "platform/threading/CancellationToken.h"
#include "platform/threading/ConcurrentQueue.h"
#include "platform/threading/Events.h"
#include "platform/threading/Sleeper.h"

namespace Vorex::Core {
class VorexCore;
}

namespace Vorex::Framework::Hotfix {

class HFPatchInfo;

struct PatchResult {
    std::string outputVirtualPath;
    DiffInfo diffInfo;
    bool success = false;
};

class HPatchUtils : public std::enable_shared_from_this<HPatchUtils> {
public:
    // {0} the message.
    static constexpr const char* kExecutePatchError = "ExecutePatch Error : {0}";
    // Followed by the path.
    static constexpr const char* kNoOldFile = "Cannot Find Old File When Patch,Path :";
    // {0} the path, {1} the message.
    static constexpr const char* kFinishPatchError =
        "ExecutePatch Error : HPatchUtils.FinishPatch DiffInfo VirtualPath :{0} Error:{1}";

    // The tasks a run started, by kind.
    struct Tasks {
        int consumers = 0;
        int builtinWorkers = 0;
        int generalWorkers = 0;
    };

    // `processorCount` 0: the machine's.
    explicit HPatchUtils(int processorCount = 0);
    ~HPatchUtils();

    void Init(HFPatchInfo& model, std::vector<DiffInfo> changes, std::function<void()> onFinish,
              std::optional<std::unordered_set<std::string>> subPackageFiles);
    void Start();
    // Cancels a started run and returns once its tasks have ended. Safe to call again, or before any start.
    void Stop();
    bool IsCancelled() const { return cancel.IsCancellationRequested(); }
    HotfixError Error() const { return static_cast<HotfixError>(error.load()); }
    std::int64_t FinishedCount() const { return finishedCount.load(); }
    int ThreadCount() const { return threadCount; }
    Tasks StartedTasks() const;
    // Called on the consumer once a change is recorded as done and before its file is moved into place, so a
    // test can end the process exactly there. Reset with the process.
    static void SetBetweenRecordAndMoveForTests(std::function<void(const DiffInfo&)> hook);

private:
    void Run();
    // Takes changes from the built-in or the general queue until it is empty or an error is set.
    void Worker(bool builtin);
    void Consumer();
    void OnResult(const DiffInfo& change, HDiffPatchResult result, const std::string& output);
    void SetErrorOnce(HotfixError value);
    void Processed();
    void Ended();

    std::atomic<std::int64_t> processedCount{0};
    std::atomic<std::int64_t> finishedCount{0};
    std::int64_t totalCount = 0;
    std::atomic<std::int32_t> error{0}; // set by several workers, read by all
    std::function<void()> onFinish;
    Platform::ConcurrentQueue<DiffInfo> generalQueue;
    Platform::ConcurrentQueue<DiffInfo> builtinQueue;
    Platform::ConcurrentQueue<PatchResult> resultQueue;
    std::optional<std::unordered_set<std::string>> subPackageFiles;
    std::vector<DiffInfo> changes;
    HFPatchInfo* model = nullptr;
    int threadCount = 0;
    Platform::CancellationTokenSource cancel;
    std::weak_ptr<Core::VorexCore> m_hub; // taken on the main thread: Run's tail posts through it, never finds it
    Platform::ManualResetEvent m_runEnded{true};
    std::atomic<int> m_workersLeft{0}; // the consumer ends on an error only once no worker holds a change
    Platform::Sleeper consumerWake;    // woken by every result, every handled change and every worker's end
    Core::Action m_quitHandler;
    bool m_quitRegistered = false;
    std::atomic<int> m_consumers{0}, m_builtinWorkers{0}, m_generalWorkers{0};
};

} // namespace Vorex::Framework::Hotfix
