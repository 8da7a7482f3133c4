// framework/hotfix/model/HFPatchInfo.h
//
// HFPatchInfo — the update's model of the work it still owes, saved to the progress record on every change that
// matters after a restart: the pending target versions (oldest first; the first is the current one, the only one
// the steps work on), the errors read from the record and the errors first met in this run.
//
// Threads: every operation takes the model's one lock, and an operation that changes the model saves the record
// before it lets go, so a change and its save are one step for every other thread (the patch step's result
// consumer changes the model from a pool thread while re-downloads finish on the main thread). The getters
// return copies taken under the lock, never the live lists.
//
// Saving: a finished, failed or re-downloaded change is appended to the record's journal (one small durable
// write), every other change rewrites the whole record and empties the journal (a compaction). The journal is
// also compacted once it holds more than half the record's bytes (at least kCompactBytes), when a version is closed and
// at load when it holds anything, so a run costs a linear number of written bytes, and what was saved before a change
// returned survives a kill at any point.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "framework/hotfix/HotfixFwd.h"
#include "framework/hotfix/error/HotfixEnums.h"
#include "framework/hotfix/error/HotfixException.h"
#include "framework/hotfix/model/DiffInfo.h"
#include "framework/hotfix/model/UnzipTask.h"

namespace Platform {
class FileStream;
}

namespace Vorex::Framework::Hotfix {

class PatchProgressRecord;

class HFPatchInfo {
public:
    // Log texts. kPatchOrderError + current version + kPatchOrderParam + the given version.
    static constexpr const char* kPatchOrderError = "VorexHotfix Patch Order Error  curVersion : ";
    static constexpr const char* kPatchOrderParam = " paramVersion:";
    // Followed by the current step's name.
    static constexpr const char* kNotSetBeforeUnzip =
        "_curPatchProgressInfo.PatchStep Not set before UnZip  curstep : ";
    static constexpr const char* kNotSetBeforePatch =
        "_curPatchProgressInfo.PatchStep Not set before Patch  curstep : ";
    // {0} the error type's name, {1} the error's Message.
    static constexpr const char* kNewException = "Hotfix New Exception {0} Message: {1}";
    static constexpr const char* kSameException = "Same Exception Happened, ErrorType {0} Meesage:{1}";
    // Save and load texts; the failure's text follows.
    static constexpr const char* kEnsureFolderFailed = "EnsureFolder {0} failed";
    static constexpr const char* kSaveFailed = "save hotfix patch progress fail, exception:";
    static constexpr const char* kLoadFailed = "Load HFResVersionData Error : ";
    static constexpr const char* kLoadedError = "--errorInfoFb.Message------";

    HFPatchInfo();
    ~HFPatchInfo();
    HFPatchInfo(const HFPatchInfo&) = delete;
    HFPatchInfo& operator=(const HFPatchInfo&) = delete;

    // ---- Queries (copies) ----
    bool HasUnFinishPatch() const;
    // The current entry's version; empty when there is none.
    std::string CurPatchTargetRes() const;
    PatchSubStep GetCurPatchStep() const;
    std::vector<DiffInfo> GetUnFinishedPatchTaskList() const;
    std::vector<DiffInfo> GetFailedPatchTaskList() const;
    std::vector<UnzipTask> GetUnFinishedUnzipTask() const;
    bool CanFinishHotfix() const;
    std::size_t PatchProgressCount() const;
    std::vector<HotfixException> LoadedErrorList() const;
    std::vector<HotfixException> NewErrorList() const;

    // ---- Changes (each saves as stated) ----
    // One new entry per configuration, in order; then saves (also for none).
    void RecordPatchTask(std::span<const HFPatchConfigData> configs);
    // Merges a manifest into the current entry when resVersion is its version; else logs the order error and
    // changes nothing. Does not save.
    void StartPatch(const std::vector<DiffInfo>& infos, const std::string& resVersion);
    // Removes the first unzip task with this archive path (exact); saves when one was removed.
    void FinishUnzip(const std::string& patchPath);
    // Removes the change from the unfinished list; saves when it was there.
    void FinishPatch(const DiffInfo& info);
    // Moves the change from the unfinished to the failed list, then saves. Raises HotfixException when the
    // failed list holds the path already (the change has left the unfinished list then; nothing is saved).
    void PatchFailed(const DiffInfo& info);
    // Removes the change from the failed list; saves when it was there.
    void FinishDownload(const DiffInfo& info);
    // Unzip -> Patch, Patch -> UpdateRes; another move is logged and ignored. Does not save.
    void EnterStep(PatchSubStep step);
    // Removes the current entry and saves.
    void FinishHotfix();

    // ---- Errors ----
    // The exception the error path goes on with (see the error recording rule in HotfixException's types).
    HotfixException TriggerError(const HotfixException& e);
    // Empties both error lists and saves.
    void ClearErrorInfo();

    // ---- Record ----
    // The journal is compacted once it holds more than half the record's bytes and at least this many.
    static constexpr std::int64_t kCompactBytes = 64 * 1024;

    // Writes the record atomically and empties the journal; false (logged) on failure, the model unchanged.
    bool SavePatchProgressInfo();
    // Reads the record and replays its journal into this (empty) model, then compacts a journal that held
    // anything; a missing record is true; a damaged record or journal false (logged), keeping what the record
    // held and the journal's changes before the damage.
    bool LoadProgressInfo();
    // The same from bytes already read (the record file's content).
    bool LoadProgressInfo(std::span<const std::uint8_t> bytes);

    // Called during a compaction once the new record is in place and before the journal is emptied, so a test
    // can end the process exactly there. Reset with the process.
    static void SetBetweenRecordAndJournalResetForTests(std::function<void()> hook);

private:
    friend class PatchProgressRecord;
    HFPatchProgressInfo* Current() const;
    bool SaveLocked();
    // Runs `read` (a record's read into this model) under the lock; false (logged) when it raises.
    bool ReadLocked(const std::function<void()>& read);
    // Appends the change to the journal (a whole save when there is no journal to append to).
    bool JournalLocked(std::uint8_t change, const DiffInfo& info);

    mutable std::mutex m_mutex;
    std::deque<std::unique_ptr<HFPatchProgressInfo>> patchProgressList; // under m_mutex
    std::vector<HotfixException> loadedErrorList;                       // under m_mutex
    std::vector<HotfixException> newErrorList;                          // under m_mutex
    // The journal this model appends to (none until its first whole save), its size and the record under it.
    std::unique_ptr<Platform::FileStream> m_journal; // under m_mutex
    std::int64_t m_journalBytes = 0;                 // under m_mutex
    std::int64_t m_compactAt = 0;                    // under m_mutex
    std::vector<std::uint8_t> m_journalBase;         // under m_mutex
    // A change not saved yet (StartPatch, EnterStep): journal frames apply over the saved state only, so the
    // next change saves whole.
    bool m_unsaved = false; // under m_mutex
};

} // namespace Vorex::Framework::Hotfix
