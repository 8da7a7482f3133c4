// platform/natives/archive/ExtractFailures.h
//
// ExtractFailures — the failure mark of one extraction run, shared by its threads: the lowest archive index
// that failed, so that entries after it are not started while those before it are still written, whatever
// thread meets which failure first. Each failure adds its error bits to the job and logs its message.
// Threads: any thread of the run; the entry a thread works on is the thread's own (SetEntry).
#pragma once
#include <atomic>
#include <cstdint>
#include <limits>
#include <string>

struct archive;

namespace Platform::Natives::Archive {

class ExtractJob;

std::int32_t BitsOfErrno(int err);
std::string ErrnoText(int err);
std::string Quote(const std::string& text);

class ExtractFailures {
public:
    static constexpr std::int64_t kNoFailure = std::numeric_limits<std::int64_t>::max();

    ExtractFailures(ExtractJob& job, std::string archivePath) : m_job(job), m_archivePath(std::move(archivePath)) {}

    // The archive index of the entry the calling thread works on; -1 for all entries, outside one.
    static void SetEntry(std::int64_t index) { t_entryIndex = index; }
    static std::int64_t Entry() { return t_entryIndex; }

    // Records a failure of the entry this thread is at (all entries, outside one): entries after it are
    // not started, those before it are still written.
    void Fail(std::int32_t bits, const std::string& message);
    // A read of the archive that failed, with libarchive's reason.
    void FailRead(archive* a, const std::string& what);
    // A file call on `path` that failed with `err`.
    void FailErrno(int err, const std::string& what, const std::string& path);

    bool Stopped() const { return m_failIndex.load() != kNoFailure; }
    // The lowest index that failed, kNoFailure while none did.
    std::int64_t FailIndex() const { return m_failIndex.load(); }

private:
    static thread_local std::int64_t t_entryIndex; // archive index of the entry this thread works on

    ExtractJob& m_job;
    const std::string m_archivePath;
    std::atomic<std::int64_t> m_failIndex{kNoFailure}; // lowest index that failed
};

} // namespace Platform::Natives::Archive
