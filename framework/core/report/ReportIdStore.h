// framework/core/report/ReportIdStore.h
//
// ReportIdStore — the two record-id counters of the report folder, each a decimal text in its own file and
// cached after the first read:
//   reported id ("vorex_rptid_reported.txt"): the last id the log service accepted;
//   grown id    ("vorex_rptid_grow.txt"):     the last id handed out and stored.
// A missing file counts as 0. A file whose text is not a number is repaired: the reported id becomes 0, the grown
// id becomes the reported id, and the value is written back. Ids are 64-bit, so they never wrap.
// Files are replaced through a temporary file and a rename. Internal to the report system.
// Threads: every call may come from any thread (one lock).
#pragma once
#include <cstdint>
#include <mutex>
#include <string>

namespace Vorex::Core::ReportSystem {

class ReportIdStore {
public:
    // `folder` ends with "/".
    explicit ReportIdStore(std::string folder);

    std::int64_t GetReportedId();
    // Caches and writes the reported id.
    void SetReportedId(std::int64_t id);
    std::int64_t GetGrownId();
    // Caches and writes the grown id; logs an error first when the stored one is not below `id`.
    void StoreGrownId(std::int64_t id);

private:
    // Reads a counter; -1 when the text is not a number (0 for a missing file).
    std::int64_t ReadFile(const std::string& name) const;
    void WriteFile(const std::string& name, std::int64_t id) const;
    std::int64_t ReportedLocked();
    std::int64_t GrownLocked();

    const std::string m_folder;
    std::mutex m_mutex;
    std::int64_t m_reportedId = -1; // under m_mutex; -1: not read yet
    std::int64_t m_grownId = -1;    // under m_mutex; -1: not read yet
};

} // namespace Vorex::Core::ReportSystem
