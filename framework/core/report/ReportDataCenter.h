// framework/core/report/ReportDataCenter.h
//
// ReportDataCenter — the record files of the report folder and the groups built from them. Internal to the
// report system.
//
// Files: each holds one ReportBatch of at most 5 records, named "vorex_report_<yyyyMMddHHmmss>_<n>[_ECTA].json"
// (UTC creation time, file number of the run, "_ECTA" when encrypted with AES-CBC under the configured key and
// vector). A name already taken on disk is never reused: the number goes up until the name is free. Files are
// replaced whole through a temporary file and a rename. The file queue lists the files not yet fully read for
// upload, in record-id order; at construction it is filled from the folder (ordered by the first record id of
// each file, so that restarts within one second and clock changes keep the upload order) and trimmed to the
// newest 30 files. Encrypted files that cannot be read because no valid key is configured stay on disk, out of
// the queue, for a run that has the key.
//
// Upload groups: records above the reported id, in id order, of one store and one topic, at most the upload size.
// A file whose records were all taken moves to the delete queue with its highest record id, and is deleted only
// once the reported id has reached that id, so a file is never deleted while one of its records is unsent.
// A file that cannot be read, decrypted or parsed (or is empty) is logged, taken off the queue and deleted.
//
// Threads: SavePending runs on the write thread; GetNextGroup and DeleteUploaded on the upload thread; the
// setters, Clear and the counters on any thread. The batch being written is shared with the upload thread: the
// write thread appends under m_mutex and the upload thread reads it under m_mutex (the hand-off between them).
#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/report/ReportGroup.h"
#include "framework/core/report/ReportRecord.h"
#include "framework/core/report/ReportTags.h"

namespace Vorex::Core::ReportSystem {

struct ReportDataCenterOptions {
    std::string folder; // ends with "/"
    bool encryptData = false;
    // Cipher settings from the configuration; checked with IsValidReportCipher before encryptData may be set.
    std::string key;
    std::string vector;
    ReportTags tags;
    std::chrono::steady_clock::duration trimPeriod = std::chrono::hours(2);
};

class ReportDataCenter {
public:
    explicit ReportDataCenter(ReportDataCenterOptions options);

    void SetProject(const std::string& project);
    void SetChannel(const std::string& channel);

    // Write thread. Appends the items (in id order) to the batch being written, starting a new file before the
    // sixth record of a batch, and writes every changed batch. A batch whose write fails stays in memory and is
    // written again with the next call. Returns the id of the last item.
    std::int64_t SavePending(const std::vector<ReportItem>& items);

    // Upload thread. The next group above `reportedId` of at most `uploadSize` records; none when the file queue
    // is empty. An empty group means nothing to send yet.
    std::optional<ReportGroup> GetNextGroup(std::int64_t reportedId, std::int32_t uploadSize);
    // Upload thread. Deletes the files of the delete queue whose records are all at or below `reportedId`.
    void DeleteUploaded(std::int64_t reportedId);

    // Empties the file queue and the delete queue in memory; the files stay for the next run.
    void Clear();

    // Highest record id written to a file so far (-1 before the first write).
    std::int64_t LastWrittenId() const { return m_lastWrittenId.load(); }
    std::size_t QueuedFileCount() const;
    std::vector<std::string> QueuedFiles() const;

private:
    struct Pending {
        std::string path;
        std::int64_t maxId;
    };

    std::shared_ptr<ReportBatch> NewBatchLocked();
    bool WriteBatch(const std::shared_ptr<ReportBatch>& batch);
    // Loads the head of the file queue into m_reading; false when the queue is empty.
    bool LoadHead();
    ReportBatch ReadFile(const std::string& path) const;
    std::string Seal(const std::string& json) const;
    void MaybeTrim();
    void Trim();
    void LoadFolder();

    const ReportDataCenterOptions m_options;

    mutable std::mutex m_mutex;
    std::deque<std::string> m_fileQueue;    // under m_mutex
    std::deque<Pending> m_deleteQueue;      // under m_mutex
    std::shared_ptr<ReportBatch> m_writing; // under m_mutex (the pointer and the batch's items)
    // Closed batches whose file does not yet hold all their records (being written, or the write failed), by
    // path; under m_mutex.
    std::map<std::string, std::shared_ptr<ReportBatch>> m_unsaved;
    ReportTags m_tags; // under m_mutex

    // Write thread only.
    std::int32_t m_fileSequence = 0;
    std::size_t m_writingSaved = 0; // items of m_writing in its file

    // Upload thread only (and the constructor). The items of a batch shared with the write thread are read under
    // m_mutex.
    std::shared_ptr<ReportBatch> m_reading;
    std::size_t m_readCursor = 0;
    std::chrono::steady_clock::time_point m_lastTrim;

    std::atomic<std::int64_t> m_lastWrittenId{-1};
};

} // namespace Vorex::Core::ReportSystem
