// framework/hotfix/steps/HotFixPatchBase.h
//
// HotFixPatchBase — applies the current version's file changes: first, alone on the main thread, the checksum
// record (its new content names the subpackage files that are not downloaded); then every other change on the
// pool through HPatchUtils; changes whose diff failed are fetched whole (HotFixReDownload). When nothing is left
// the work folders are deleted, the new checksum record takes its place, and the version moves to UpdateRes.
// Before a change replaces or deletes a writable file, what stood there is kept (ReplacedFiles) until the version
// is committed, so that a version refused at its end can be undone.
// A full disk asks for the bytes of what is left and starts again once they fit; any other failure fails the
// step with "hotfix patch failed" once every aborted download has stopped.
// Two forms: HotFixPatch (the lists as recorded) and HotFixFinishLastPatch (first settles what an interrupted
// patch left in "HotFixTemp/PatchTemp"); they differ in LoadPatchTasks only.
// Threads: main thread; the executor's completion and the re-download completions come back to it.
#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/hotfix/model/DiffInfo.h"
#include "framework/hotfix/service/HotfixStepBase.h"
#include "framework/hotfix/steps/PatchTasks.h"

namespace Vorex::Core::FileSystem {
class RedundantFileCheckSumInfo;
}

namespace Vorex::Framework::Hotfix {

class HPatchUtils;
class HotFixReDownload;

class HotFixPatchBase : public HotfixStepBase {
public:
    // Followed by the step's name.
    static constexpr const char* kStepError = "HotFixPatchBase Step Error{0}";
    // {0} the checksum record's path.
    static constexpr const char* kChecksumError = "Vorex Patch ReDownloadError virtualPath :{0}";
    // Followed by the message.
    static constexpr const char* kReDownloadException = "OnReDownloadSuc exception : ";
    static constexpr const char* kPatchFailed = "hotfix patch failed";
    static constexpr const char* kPatchFailEvent = "hotfix patch error download file failed";

    ~HotFixPatchBase() override;
    void Run() override;
    void OnEnd(bool success) override;
    void Tick() override;

    // The executor of the running step, or null (for tests that look at its tasks).
    const HPatchUtils* Executor() const { return executor.get(); }
    // Tests only: the processor count the executor is made with (0: the machine's).
    static void SetProcessorCountForTests(int count);

protected:
    HotFixPatchBase(HotfixService& service, HotfixStep step);
    // What this form works on (the lists are read from the model again wherever the step looks at them).
    virtual PatchTasks LoadPatchTasks();

private:
    std::vector<DiffInfo> Unfinished() const;
    std::vector<DiffInfo> Failed() const;
    // False when it handed a failure to OnError.
    bool PatchChecksumFirst();
    HotfixError ApplyOne(const DiffInfo& change);
    void MoveIntoPlace(const std::string& output, const std::string& virtualPath);
    void RunExecutor();
    void AfterExecutor();
    void TryComplete();
    void Complete();
    // Runs `then` from the main-thread queue while this step is still alive.
    void Later(std::function<void()> then);
    void OnRedownloaded(const DiffInfo& change, const std::string& savedVirtualPath);
    void OnError(HotfixError code);
    void WaitForSpace();
    void WaitForAbortedThenFail();
    std::int32_t ElapsedMs() const;

    std::string targetRes;
    std::unique_ptr<HotFixReDownload> reDownload;
    std::int64_t totalCount = 0;
    std::int64_t mainThreadDone = 0;
    std::string patchTempReal;
    std::string unzipTempReal;
    bool checksumReady = false;
    std::shared_ptr<Core::FileSystem::RedundantFileCheckSumInfo> checksumInfo;
    std::chrono::steady_clock::time_point started;
    HotfixError errorCode = HotfixError::Null;
    std::shared_ptr<HPatchUtils> executor;
    bool m_completed = false; // the step succeeds once, however many completions find nothing left
    bool m_patching = false;  // Run met the record at the patch sub-step
};

class HotFixPatch final : public HotFixPatchBase {
public:
    HotFixPatch(HotfixService& service, HotfixStep step) : HotFixPatchBase(service, step) {}
};

class HotFixFinishLastPatch final : public HotFixPatchBase {
public:
    explicit HotFixFinishLastPatch(HotfixService& service)
        : HotFixPatchBase(service, HotfixStep::CheckAndFinishLastPatch) {}

protected:
    PatchTasks LoadPatchTasks() override;
};

} // namespace Vorex::Framework::Hotfix
