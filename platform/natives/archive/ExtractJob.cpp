/*
 * Holds a job's settings and carries out its size count and its extraction. Both work on a copy of
 * the settings taken under the mutex, so that the mutex is not held during long reads or
 * callbacks. Extract marks the job as running, has RunExtraction do the first file and then the
 * sequential or parallel walk, calls the finish callback and clears the mark last. Failures reach
 * the caller as bits in m_error, not through Extract's result.
 */
#include "platform/natives/archive/ExtractJob.h"

#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>

#include <archive.h>
#include <archive_entry.h>
#include <sched.h>

#include "platform/natives/archive/ArchiveLog.h"
#include "platform/natives/archive/ArchiveReader.h"
#include "platform/natives/archive/CallbackScope.h"
#include "platform/natives/archive/ExtractFailures.h"
#include "platform/natives/archive/ExtractRun.h"

namespace Platform::Natives::Archive {
namespace {

// The CPUs this process may run on: a process held to fewer CPUs than the machine has (by its affinity mask)
// starts no more extraction threads than it can run at once.
unsigned UsableCpus() {
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    // The fallback may give 0 when the count is unknown; the clamp in RunExtraction raises that to
    // 1.
    if (::sched_getaffinity(0, sizeof cpus, &cpus) == 0)
        return static_cast<unsigned>(CPU_COUNT(&cpus));
    return std::thread::hardware_concurrency();
}

constexpr unsigned kMaxZipThreads = 4;

} // namespace

ExtractJob::ExtractJob(std::int32_t id, std::string archivePath) : m_id(id) {
    m_config.archivePath = std::move(archivePath);
}

std::int32_t ExtractJob::CallbackJobOfThisThread() {
    return CallbackScope::Current();
}

template <class F> bool ExtractJob::Configure(F&& change) {
    // The test and the change share one lock, so that an extraction cannot start between them.
    std::lock_guard lock(m_mutex);
    if (m_running)
        return false;
    change(m_config);
    return true;
}

bool ExtractJob::SetOutputPath(std::string path) {
    return Configure([&](Config& c) { c.outputPath = std::move(path); });
}
bool ExtractJob::SetFirstFileName(std::string name) {
    return Configure([&](Config& c) { c.firstFileName = std::move(name); });
}
bool ExtractJob::SetPassword(std::string password) {
    return Configure([&](Config& c) { c.password = std::move(password); });
}
bool ExtractJob::SetFinishCallback(VxArchiveFinishFn callback) {
    return Configure([&](Config& c) { c.finish = callback; });
}
bool ExtractJob::SetModifyPathCallback(VxArchiveModifyPathFn callback) {
    return Configure([&](Config& c) { c.modifyPath = callback; });
}

std::int64_t ExtractJob::CalcAllFileSize() {
    Config config;
    {
        std::lock_guard lock(m_mutex);
        config = m_config;
    }
    Reader reader;
    std::string why;
    std::int64_t total = 0;
    switch (OpenReader(config, reader, why)) {
    case OpenResult::NotExist:
        AddError(VXA_ERROR_ARCHIVE_NOT_EXIST);
        ArchiveLog::Error("VorexArchive job " + std::to_string(m_id) + ": archive " + Quote(config.archivePath) +
                          " not found: " + why);
        break;
    case OpenResult::Wrong:
        AddError(VXA_ERROR_WRONG_ARCHIVE_FILE);
        ArchiveLog::Error("VorexArchive job " + std::to_string(m_id) + ": archive " + Quote(config.archivePath) +
                          " unreadable: " + why);
        break;
    case OpenResult::Ok: {
        std::vector<char> buffer;
        archive_entry* entry = nullptr;
        int rc;
        while ((rc = archive_read_next_header(reader.a, &entry)) == ARCHIVE_OK || rc == ARCHIVE_WARN) {
            const bool file = reader.raw || archive_entry_filetype(entry) == AE_IFREG;
            // Hard links are left out because extracting them writes no bytes.
            if (!file || archive_entry_hardlink(entry))
                continue;
            if (archive_entry_size_is_set(entry)) {
                total += archive_entry_size(entry);
                continue;
            }
            // Size not in the header (a compressed stream, a streamed zip entry): count the data.
            buffer.resize(kCopyBuffer);
            la_ssize_t n;
            while ((n = archive_read_data(reader.a, buffer.data(), buffer.size())) > 0)
                total += n;
            if (n < 0) {
                rc = ARCHIVE_FATAL;
                break;
            }
        }
        // Only ARCHIVE_EOF is a proper end; a bad header and a failed count of the data both
        // arrive here with another code.
        if (rc != ARCHIVE_EOF) {
            AddError(VXA_ERROR_WRONG_ARCHIVE_FILE);
            const char* text = archive_error_string(reader.a);
            ArchiveLog::Error("VorexArchive job " + std::to_string(m_id) + ": reading " + Quote(config.archivePath) +
                              " failed: " + (text ? text : "unknown error"));
        }
        break;
    }
    }
    std::lock_guard lock(m_mutex);
    // Kept after a failure too, as 0 or the sum so far, so GetAllFileSize does not read the
    // archive again.
    m_total = total;
    m_totalKnown = true;
    return total;
}

std::int64_t ExtractJob::GetAllFileSize() {
    {
        std::lock_guard lock(m_mutex);
        if (m_totalKnown)
            return m_total;
    }
    // Called with the lock released, because CalcAllFileSize takes the same non-recursive mutex.
    // Two threads may both count at first; each stores its own result.
    return CalcAllFileSize();
}

bool ExtractJob::Extract() {
    Config config;
    {
        std::lock_guard lock(m_mutex);
        if (m_running)
            return false;
        m_running = true;
        config = m_config;
    }
    // Each extraction starts from zero, which also drops error bits set by an earlier size count.
    m_error.store(0);
    m_curSize.store(0);
    // config is captured by reference; it outlives the work, since Extract joins the thread before
    // returning.
    auto work = [this, &config] {
        RunExtraction(config);
        // Also reached after a recorded failure, so the callback can read the outcome from Error.
        if (config.finish && ArchiveLog::CallbacksAllowed()) {
            CallbackScope scope(m_id);
            config.finish(m_id);
        }
    };
    try {
        std::thread thread(work); // the extraction and its callbacks run on the library's own thread
        thread.join();
    } catch (const std::system_error&) {
        work(); // no thread to be had: do the work here rather than not at all
    }
    std::lock_guard lock(m_mutex);
    // Cleared only after the finish callback, so inside it the setters and Extract of this job
    // still return false.
    m_running = false;
    return true;
}

void ExtractJob::RunExtraction(const Config& config) {
    ExtractRun run(*this, config);
    if (run.Config().outputPath.empty()) {
        run.Fail(VXA_ERROR_IO, "no output folder set");
        return;
    }
    if (!config.firstFileName.empty()) {
        run.FirstFile();
        if (run.Stopped())
            return;
        // A missing first file only brings a warning, and the other entries are still extracted.
        // One that was found is left out of the walk below by its index.
        if (!run.FirstFileFound())
            ArchiveLog::Warning("VorexArchive job " + std::to_string(m_id) + ": first file " +
                                Quote(config.firstFileName) + " is not in the archive");
    }
    // A zip's entries can be reached independently through its central directory, so a few threads share
    // them; a tar or a compressed stream is read front to back by one.
    const unsigned threads = LooksLikeZip(config.archivePath) ? std::clamp(UsableCpus(), 1u, kMaxZipThreads) : 1;
    // A zip with one usable CPU takes the sequential path too; 2 CPUs give 2 threads and 16 give
    // 4.
    if (threads > 1)
        run.Parallel(threads);
    else
        run.Sequential();
    ArchiveLog::Detailed("VorexArchive job " + std::to_string(m_id) + ": extracted " +
                         std::to_string(m_curSize.load()) + " bytes, error " + std::to_string(m_error.load()));
}

} // namespace Platform::Natives::Archive
