// framework/subpackage/service/DownloadRecords.h
//
// DownloadRecords — the download service's records and ready marks: which files of a level are in place (the
// processed set of the running batch, and the record files that a later run resumes from), which tags are whole
// (a ready mark each, after their integrity check), the optional tags' states, and the sizes that follow from
// them. It owns the files under the settings folder of the writable package:
//   SubpackageReadyTag[/level]/<tag>                   ready mark of a required tag
//   SubpackageReadyTag[/level]/AllTagReadyMarkFile     every required tag is whole
//   SubpackageReadyTag/ProcessedFileRecordFile         names of required files in place ("\r\n" + name each)
//   SubpackageReadyOptionalTag/<tag>                   an optional tag's state by name
//   SubpackageReadyOptionalTag/<tag>_ProcessedFileRecordFile
// The required record and the optional folder do not follow the level: kept so, as the stored format has it.
// Tags name files, so a tag outside the catalogue's safe set is refused with a logged error before any file is
// written or deleted.
// It reads the catalogues through the service's cache and asks the rest of the service only what its Owner hooks
// give. Threads: any (the frame, the plan step, the HTTP and extractor callbacks). Lock order: recordLock (record
// files, pending lines, ready marks), then optionalStateLock (optional tag mark files); the processed set has its
// own lock.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "framework/core/service/IDefaultSubpackageDownloadService.h"
#include "framework/subpackage/record/SubPackageResFileInfo.h"

namespace Vorex::Framework::Asset::Subpackage {

class CatalogueCache;

class DownloadRecords {
public:
    using OptionalTagState = Vorex::Core::Service::OptionalTagState;
    using Strings = std::vector<std::string>;

    // What the records ask of the service that owns them.
    struct Owner {
        // The tags of the batch being planned or fetched; empty between batches.
        std::function<Strings()> currentTags;
        // Every file of the batch handed to the HTTP service has come back.
        std::function<bool()> allFilesDone;
        // The batch is fetching files now.
        std::function<bool()> downloading;
        // Every required tag is whole (after the all-ready mark is written).
        std::function<void()> allRequiredReady;
        // `tag` was marked ready (any thread).
        std::function<void(const std::string& tag)> tagReady;
    };

    // A record file as read: every name it holds, or all of them when the tag (or every required tag) is whole.
    struct LoadedRecord {
        bool allReady = false;
        std::unordered_set<std::string> names;
    };

    // Makes the folders of the required record and the optional marks.
    DownloadRecords(CatalogueCache& catalogues, Owner owner);
    DownloadRecords(const DownloadRecords&) = delete;
    DownloadRecords& operator=(const DownloadRecords&) = delete;

    // --- folders and paths ---
    static std::string SettingRealPath(const std::string& name);
    // Deletes the ready-tag folder of the settings folder with everything in it.
    static void ClearSubpackageReadyTagFolder();
    static std::string GetOptionalTagMarkFileDirPath();
    // The optional ready folder combined with `tag`.
    std::string GetOptionalTagMarkFilePath(const std::string& tag) const;
    std::string OptionalRecordPath(const std::string& tag) const;
    std::string RequiredRecordPath() const { return requiredRecordPath; }
    // The ready-tag folder of the current level and its all-ready mark.
    std::string ReadyTagDir();
    std::string AllReadyMarkPath();
    // Makes the folders of the level's ready marks and of the optional records (a download starts).
    void EnsureMarkFolders();
    // The level changed: the ready-tag folder is found again for the new one.
    void ResetLevel();
    // A tag that may name a file; logs and refuses any other.
    static bool CheckTagName(const std::string& tag);

    // --- the processed set of the running batch ---
    bool IsProcessed(const std::string& name) const { return processedRes.Contains(name); }
    void ClearProcessed() { processedRes.Clear(); }

    // --- recording ---
    // A file of the batch is in place: into the processed set and, once, into the batch's record.
    void RecordProcessed(const std::string& name);
    // A file the extractor moved in: into the required record.
    void RecordExtracted(const std::string& name);
    // Appends the pending lines to their records; `final` forgets which records were written.
    void Flush(bool final);

    // --- loading ---
    LoadedRecord LoadRequiredRecord();
    LoadedRecord LoadOptionalRecord(const std::string& tag);
    // The files of `scope` that `record` or the disk shows in place go into the processed set.
    void FillProcessed(const std::vector<SubPackageResFileInfoPtr>& scope, const LoadedRecord& record,
                       const std::string& recordPath);
    static bool FileInPlace(const SubPackageResFileInfoPtr& info);

    // --- ready marks ---
    // Whether `tag` (empty: every required tag) is whole; `deep` checks the files when no mark says so.
    bool ReadyCheck(const std::string& tag, bool deep);
    // Checks each tag of the batch that ended, marks the whole ones ready and, when every required tag is
    // whole (or `nothingPending` and the required record holds every file), writes the all-ready mark.
    void EndOfBatch(const Strings& tags, bool nothingPending);

    // --- optional tag states ---
    OptionalTagState GetOptionalTagState(const std::string& tag);
    void ChangeOptionalTagState(const std::string& tag, OptionalTagState type);
    void OnDeleteRedundantFile();
    // A stored file found damaged: it leaves the processed set and the disk, and every mark that vouches for it
    // goes (the all-ready mark and the required record, the ready mark of each required tag it belongs to, the
    // Complete state and record of each optional one), so the next ready check and batch fetch it again.
    // Logged (kDroppedDamaged); failures are logged.
    void DropDamaged(const SubPackageResFileInfoPtr& info);

    // --- sizes ---
    void GetSubPackageSize(double& totalSize, double& completeSize, bool includeOptional);
    double GetSizeToDownloadOfTag(const std::string& tag);
    bool IsHardDiskEnough(const Strings& tags);

private:
    // A set whose every operation takes its own lock.
    template <class T> class ThreadSafeHashSet {
    public:
        std::size_t Count() const {
            std::lock_guard lock(m_mutex);
            return m_set.size();
        }
        bool IsReadOnly() const { return false; }
        bool Add(const T& value) {
            std::lock_guard lock(m_mutex);
            return m_set.insert(value).second;
        }
        bool Remove(const T& value) {
            std::lock_guard lock(m_mutex);
            return m_set.erase(value) > 0;
        }
        bool Contains(const T& value) const {
            std::lock_guard lock(m_mutex);
            return m_set.count(value) > 0;
        }
        void Clear() {
            std::lock_guard lock(m_mutex);
            m_set.clear();
        }
        std::unordered_set<T> GetValues() const {
            std::lock_guard lock(m_mutex);
            return m_set;
        }

    private:
        mutable std::mutex m_mutex;
        std::unordered_set<T> m_set; // under m_mutex
    };

    bool CheckTagData(const std::string& tag, bool withCrc);
    bool CheckAllRequiredData(const std::unordered_set<std::string>& checkedTags, bool withCrc);
    void MarkReady(const std::string& tag);
    void WriteAllReadyMark();
    void SizeOf(const Strings& tags, bool tagsGiven, double& completed, double& total);

    CatalogueCache& catalogues;
    Owner owner;
    std::string requiredRecordPath;
    std::mutex recordLock;        // record files, pendingRecordLines, ready marks
    std::mutex optionalStateLock; // optional tag mark files
    std::string readyTagDir;      // under recordLock; empty until found for the level
    std::string readyOptionalTagDir;
    ThreadSafeHashSet<std::string> processedRes;
    std::unordered_map<std::string, Strings> pendingRecordLines; // under recordLock, in first-added order below
    Strings pendingRecordOrder;                                  // under recordLock
    std::atomic<std::int64_t> lastRecordFlushMs{0};
};

} // namespace Vorex::Framework::Asset::Subpackage
