/*
 * Keeps the queue of resource versions still to be patched, and the errors met, in memory and on
 * disk so that an interrupted update can go on. The front of patchProgressList is the version at
 * work: its lists shrink as files are unpacked and patched, and FinishHotfix drops it so that the
 * next one moves up. Finished, failed and downloaded file changes are appended as frames to a
 * journal beside the record, while SaveLocked rewrites the record and starts an empty journal.
 * Loading reads the record first and then applies the journal over it.
 */
#include "framework/hotfix/model/HFPatchInfo.h"
#include "framework/hotfix/base/HotfixLogger.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <utility>

#include "framework/core/base/TextFormat.h"
#include "framework/core/filesystem/OuterPackage.h"
#include "framework/core/utility/FileUtil.h"
#include "framework/core/utility/StreamUtils.h"
#include "framework/hotfix/base/HotfixPaths.h"
#include "framework/hotfix/control/HFControlData.h"
#include "framework/hotfix/model/HFPatchProgressInfo.h"
#include "framework/hotfix/model/PatchProgressRecord.h"
#include "platform/io/FileStream.h"
#include "platform/io/FileSystem.h"
#include "platform/process/ProcessReset.h"

namespace Vorex::Framework::Hotfix {

using Lock = std::lock_guard<std::mutex>;

namespace {

// TriggerError returns these types as they came, without logging or recording them.
// MulTimesSameException is its own result, so an error passed through it twice is not wrapped
// again.
bool IsPassedThrough(HotfixError type) {
    return type == HotfixError::NetError || type == HotfixError::HardDiskFull ||
           type == HotfixError::MulTimesSameException;
}

// The extra param value takes no part in the comparison: two errors with the same type and text
// count as one.
bool Contains(const std::vector<HotfixException>& list, const HotfixException& e) {
    for (const HotfixException& known : list)
        if (known.errorType() == e.errorType() && known.Message() == e.Message())
            return true;
    return false;
}

using Change = PatchProgressRecord::JournalChange;

std::function<void()> g_betweenRecordAndJournalReset; // set before a run starts
[[maybe_unused]] const bool kResetRegistered = Platform::ProcessReset::Register(
    Platform::ProcessReset::Layer::FrameworkHotfix, "HFPatchInfo", [] { g_betweenRecordAndJournalReset = nullptr; });

std::string JournalPath() {
    return HotfixPaths::PatchProgressRecordPath() + PatchProgressRecord::kJournalSuffix;
}

// Gives the caller full values of its own, made while the lock is held, so they stay valid when
// the lists change afterwards.
std::vector<DiffInfo> Copy(const HFPatchProgressInfo::DiffList& list) {
    std::vector<DiffInfo> copy;
    copy.reserve(list.size());
    for (const ListedChange& change : list)
        copy.push_back(change.ToDiffInfo());
    return copy;
}

} // namespace

// The hook is shared by all HFPatchInfo objects and set without a lock; an empty function removes
// it.
void HFPatchInfo::SetBetweenRecordAndJournalResetForTests(std::function<void()> hook) {
    g_betweenRecordAndJournalReset = std::move(hook);
}

HFPatchInfo::HFPatchInfo() = default;
HFPatchInfo::~HFPatchInfo() = default;

// The caller must hold m_mutex. The pointer is null when nothing is pending and dies with the
// front entry when FinishHotfix removes it.
HFPatchProgressInfo* HFPatchInfo::Current() const {
    return patchProgressList.empty() ? nullptr : patchProgressList.front().get();
}

bool HFPatchInfo::HasUnFinishPatch() const {
    Lock lock(m_mutex);
    return !patchProgressList.empty();
}

std::string HFPatchInfo::CurPatchTargetRes() const {
    Lock lock(m_mutex);
    const HFPatchProgressInfo* current = Current();
    return current ? current->ResVersion() : std::string();
}

PatchSubStep HFPatchInfo::GetCurPatchStep() const {
    Lock lock(m_mutex);
    const HFPatchProgressInfo* current = Current();
    return current ? current->PatchStep() : PatchSubStep::None;
}

std::vector<DiffInfo> HFPatchInfo::GetUnFinishedPatchTaskList() const {
    Lock lock(m_mutex);
    const HFPatchProgressInfo* current = Current();
    return current ? Copy(current->UnFinishedPatchTaskList()) : std::vector<DiffInfo>{};
}

std::vector<DiffInfo> HFPatchInfo::GetFailedPatchTaskList() const {
    Lock lock(m_mutex);
    const HFPatchProgressInfo* current = Current();
    return current ? Copy(current->FailedPatchTaskList()) : std::vector<DiffInfo>{};
}

std::vector<UnzipTask> HFPatchInfo::GetUnFinishedUnzipTask() const {
    Lock lock(m_mutex);
    const HFPatchProgressInfo* current = Current();
    return current ? current->UnfinishedUnzipTasklist() : std::vector<UnzipTask>{};
}

// True when nothing is pending, or when the front version has no change left to apply, none failed
// and no archive left to unpack. Its step and the versions queued behind it are not considered.
bool HFPatchInfo::CanFinishHotfix() const {
    Lock lock(m_mutex);
    const HFPatchProgressInfo* current = Current();
    return !current || (current->UnFinishedPatchTaskList().empty() && current->FailedPatchTaskList().empty() &&
                        current->UnfinishedUnzipTasklist().empty());
}

std::size_t HFPatchInfo::PatchProgressCount() const {
    Lock lock(m_mutex);
    return patchProgressList.size();
}

std::vector<HotfixException> HFPatchInfo::LoadedErrorList() const {
    Lock lock(m_mutex);
    return loadedErrorList;
}

std::vector<HotfixException> HFPatchInfo::NewErrorList() const {
    Lock lock(m_mutex);
    return newErrorList;
}

// Versions are worked through in the order given, behind those already queued. Nothing is merged:
// a version passed twice is queued twice.
void HFPatchInfo::RecordPatchTask(std::span<const HFPatchConfigData> configs) {
    Lock lock(m_mutex);
    for (const HFPatchConfigData& config : configs)
        patchProgressList.push_back(std::make_unique<HFPatchProgressInfo>(config));
    SaveLocked();
}

void HFPatchInfo::StartPatch(const std::vector<DiffInfo>& infos, const std::string& resVersion) {
    Lock lock(m_mutex);
    HFPatchProgressInfo* current = Current();
    const std::string currentVersion = current ? current->ResVersion() : std::string();
    // The null test is needed besides the comparison: with nothing pending currentVersion is
    // empty, and an empty resVersion would equal it and reach current->AddPatchInfo.
    if (!current || resVersion != currentVersion) {
        HotfixLogger::LogError({kPatchOrderError + currentVersion + kPatchOrderParam + resVersion});
        return;
    }
    // The merged changes are not written here. The flag makes the next journalled change save the
    // whole record, since a frame only describes one change over the record last saved.
    m_unsaved = true; // also when the merge stops part-way
    current->AddPatchInfo(infos);
}

void HFPatchInfo::FinishUnzip(const std::string& patchPath) {
    Lock lock(m_mutex);
    HFPatchProgressInfo* current = Current();
    if (!current)
        return;
    // A reference, so the erase changes the entry's own list. Only the first task with this path
    // goes; an unknown path changes and writes nothing.
    auto& tasks = current->UnfinishedUnzipTasklist();
    for (auto it = tasks.begin(); it != tasks.end(); ++it) {
        if (it->PatchPath == patchPath) {
            tasks.erase(it);
            SaveLocked();
            return;
        }
    }
}

void HFPatchInfo::FinishPatch(const DiffInfo& info) {
    Lock lock(m_mutex);
    HFPatchProgressInfo* current = Current();
    // A change that is no longer in the list, as on a repeated call, adds no frame to the journal.
    if (current && current->RemoveUnFinishPatchInfo(info))
        JournalLocked(static_cast<std::uint8_t>(Change::FinishPatch), info);
}

void HFPatchInfo::PatchFailed(const DiffInfo& info) {
    Lock lock(m_mutex);
    HFPatchProgressInfo* current = Current();
    if (!current)
        return;
    // The result is not tested: the change goes to the failed list and the journal even when it
    // was not among the unfinished ones.
    current->RemoveUnFinishPatchInfo(info);
    current->AddFailedPatchInfo(info);
    JournalLocked(static_cast<std::uint8_t>(Change::PatchFailed), info);
}

void HFPatchInfo::FinishDownload(const DiffInfo& info) {
    Lock lock(m_mutex);
    HFPatchProgressInfo* current = Current();
    if (current && current->RemoveFailedPatchInfo(info))
        JournalLocked(static_cast<std::uint8_t>(Change::FinishDownload), info);
}

// Steps only move forward one at a time, Unzip to Patch to UpdateRes. Asking for UpdateRes while
// still at Unzip logs an error ending in "Unzip" and leaves the step alone; None and Unzip are
// ignored.
void HFPatchInfo::EnterStep(PatchSubStep step) {
    Lock lock(m_mutex);
    HFPatchProgressInfo* current = Current();
    if (!current)
        return;
    // The step reaches the disk with the next full save, through SavePatchProgressInfo or the next
    // recorded change. The flag is set even when the step is then refused, which costs no more
    // than one full save.
    m_unsaved = true;
    if (step == PatchSubStep::Patch) {
        if (current->PatchStep() == PatchSubStep::Unzip)
            current->SetPatchStep(PatchSubStep::Patch);
        else
            HotfixLogger::LogError({kNotSetBeforeUnzip + PatchSubStepName(current->PatchStep())});
    } else if (step == PatchSubStep::UpdateRes) {
        if (current->PatchStep() == PatchSubStep::Patch)
            current->SetPatchStep(PatchSubStep::UpdateRes);
        else
            HotfixLogger::LogError({kNotSetBeforePatch + PatchSubStepName(current->PatchStep())});
    }
}

void HFPatchInfo::FinishHotfix() {
    Lock lock(m_mutex);
    if (patchProgressList.empty())
        return;
    // The entry goes whatever its lists still hold; CanFinishHotfix tells beforehand whether they
    // are empty.
    patchProgressList.pop_front();
    SaveLocked();
}

HotfixException HFPatchInfo::TriggerError(const HotfixException& e) {
    if (IsPassedThrough(e.errorType()))
        return e;
    Lock lock(m_mutex);
    const std::string typeName = HotfixErrorName(e.errorType());
    // A failure that repeats within one run is logged and saved once.
    if (!Contains(newErrorList, e)) {
        HotfixLogger::LogError({Core::FormatNumbered(kNewException, {typeName, e.Message()})});
        newErrorList.push_back(e);
        SaveLocked();
    }
    // The earlier run's errors decide the result, not newErrorList: a CheckFail met twice in this
    // run is returned unchanged both times, but one that is also in loadedErrorList comes back as
    // MulTimesSameException. The new exception carries no param.
    if (Contains(loadedErrorList, e))
        return HotfixException(Core::FormatNumbered(kSameException, {typeName, e.Message()}),
                               HotfixError::MulTimesSameException);
    return e;
}

void HFPatchInfo::ClearErrorInfo() {
    Lock lock(m_mutex);
    loadedErrorList.clear();
    newErrorList.clear();
    SaveLocked();
}

bool HFPatchInfo::SavePatchProgressInfo() {
    Lock lock(m_mutex);
    return SaveLocked();
}

// The caller must hold m_mutex, which is not recursive. False means the save failed and was
// logged.
bool HFPatchInfo::SaveLocked() {
    try {
        std::vector<std::uint8_t> bytes = PatchProgressRecord::Build(*this);
        const std::string path = HotfixPaths::PatchProgressRecordPath();
        if (!Core::FileUtil::EnsureFolder(path)) {
            HotfixLogger::LogError({Core::FormatNumbered(kEnsureFolderFailed, {path})});
            return false;
        }
        const std::string journalPath = JournalPath();
        const std::vector<std::uint8_t> header = PatchProgressRecord::JournalHeader(bytes);
        // The journal's header names the record it applies over. Replaced, never deleted first: a kill leaves the
        // old record and its journal, or the new record (whose header the old journal does not match), whole.
        // When the new record equals the one the journal applies over, the old journal would match it too, so
        // the journal is emptied first: a kill in between leaves that record and no changes over it.
        const bool sameRecord =
            m_journal && m_journalBytes > static_cast<std::int64_t>(header.size()) && bytes == m_journalBase;
        // Must come after sameRecord, which tests m_journal, and before the journal is replaced,
        // so that no stream stays open on the file being replaced.
        m_journal.reset();
        if (sameRecord)
            Platform::FileSystem::ReplaceAtomically(journalPath, header);
        Platform::FileSystem::ReplaceAtomically(path, bytes);
        // Runs with m_mutex held, so a hook that calls a locking method of this object would
        // deadlock.
        if (g_betweenRecordAndJournalReset)
            g_betweenRecordAndJournalReset();
        if (!sameRecord)
            Platform::FileSystem::ReplaceAtomically(journalPath, header);
        m_journal = std::make_unique<Platform::FileStream>(journalPath, Platform::FileMode::Append);
        m_journalBytes = static_cast<std::int64_t>(header.size());
        // The larger the record, the longer the journal may grow before a rewrite: for a record of
        // 3,000,000 bytes the limit is 1,500,000, unless kCompactBytes is higher.
        m_compactAt = std::max<std::int64_t>(kCompactBytes, static_cast<std::int64_t>(bytes.size() / 2));
        // Kept to detect an identical record at the next save. The move comes after the last use
        // of bytes.
        m_journalBase = std::move(bytes);
        m_unsaved = false;
        return true;
    } catch (const std::exception& e) {
        // With no journal open, the next journalled change tries a full save again.
        m_journal.reset();
        HotfixLogger::LogError({std::string(kSaveFailed) + e.what()});
        return false;
    }
}

// The caller must hold m_mutex, have a current entry, since Current() is dereferenced, and have
// made the change in memory already, since the full save writes the state as it stands.
bool HFPatchInfo::JournalLocked(std::uint8_t change, const DiffInfo& info) {
    if (!m_journal || m_unsaved)
        return SaveLocked();
    try {
        const std::vector<std::uint8_t> frame =
            PatchProgressRecord::JournalFrame(static_cast<Change>(change), Current()->ResVersion(), info);
        m_journal->Write(frame);
        m_journal->Sync();
        m_journalBytes += static_cast<std::int64_t>(frame.size());
    } catch (const std::exception& e) {
        // A partial frame may be left at the end: no further frame goes after it (the next change saves whole).
        m_journal.reset();
        HotfixLogger::LogError({std::string(kSaveFailed) + e.what()});
        return false;
    }
    // At the limit the journal is folded into a new record: with m_compactAt at 1000, a 20-byte
    // frame after 990 bytes gives 1010 and triggers the save, whose result is returned.
    return m_journalBytes < m_compactAt || SaveLocked();
}

namespace {

struct RecordBytes {
    std::shared_ptr<std::uint8_t[]> bytes; // kept by the entries read from it
    std::size_t size = 0;
};

// The record whole. It is only ever replaced by a rename, never written in place, so its length does not change
// while it is open. The buffer is not zero-filled first: for a record of many changes that fill (and the faults of
// fresh pages it took) was a tenth of a load.
RecordBytes ReadRecord(const std::string& path) {
    Platform::FileStream in(path, Platform::FileMode::Open, Platform::FileAccess::Read);
    RecordBytes record;
    const auto length = static_cast<std::size_t>(in.Length());
    record.bytes = PatchProgressRecord::NewBuffer(length);
    // A record past 2 GiB is no record the verifier takes: reading its first 2 GiB is enough to refuse it.
    const auto count = static_cast<std::int32_t>(std::min<std::size_t>(length, INT32_MAX));
    record.size = static_cast<std::size_t>(
        ::Vorex::Core::StreamUtils::ReadBytes(in, std::span<std::uint8_t>(record.bytes.get(), length), count));
    return record;
}

} // namespace

bool HFPatchInfo::LoadProgressInfo() {
    try {
        const std::string path = HotfixPaths::PatchProgressRecordPath();
        // No record means nothing is pending, which is a success. A journal without its record is
        // not read.
        if (!Platform::FileSystem::Exists(path))
            return true;
        const RecordBytes record = ReadRecord(path);
        const std::span<const std::uint8_t> bytes(record.bytes.get(), record.size);
        // ReadLocked takes and releases m_mutex itself, so the lock for the journal may only be
        // taken after it returns.
        if (!ReadLocked([&] {
                PatchProgressRecord::Read(record.bytes, record.size, Core::FileSystem::OuterPackage::GetRootPath(),
                                          *this);
            }))
            return false;
        const std::string journalPath = JournalPath();
        if (!Platform::FileSystem::Exists(journalPath))
            return true;
        const std::vector<std::uint8_t> journal = Platform::FileSystem::ReadAllBytes(journalPath);
        Lock lock(m_mutex);
        // The record's bytes are passed along so that the journal can be matched against the
        // record it was written for.
        const PatchProgressRecord::JournalRead read = PatchProgressRecord::ReadJournal(journal, bytes, *this);
        // A compaction leaves the record with an empty journal of its own; one that holds anything is folded in.
        if (read.stale || read.changes > 0 || read.tornTail)
            SaveLocked();
        // Loading opens no journal for appending by itself; when nothing was folded in, the first
        // change of the run saves the whole record. A failed fold is logged and does not fail the
        // load.
        return true;
    } catch (const std::exception& e) {
        HotfixLogger::LogError({std::string(kLoadFailed) + e.what()});
        return false;
    }
}

// Reads a record already in memory; the files on disk are neither read nor written.
bool HFPatchInfo::LoadProgressInfo(std::span<const std::uint8_t> bytes) {
    return ReadLocked([&] { PatchProgressRecord::Read(bytes, Core::FileSystem::OuterPackage::GetRootPath(), *this); });
}

// Takes the lock itself, unlike SaveLocked and JournalLocked, so it must be called without it. The
// read callback runs under the lock, and its exceptions become a logged false.
bool HFPatchInfo::ReadLocked(const std::function<void()>& read) {
    Lock lock(m_mutex);
    try {
        read();
        return true;
    } catch (const std::exception& e) {
        HotfixLogger::LogError({std::string(kLoadFailed) + e.what()});
        return false;
    }
}

} // namespace Vorex::Framework::Hotfix
