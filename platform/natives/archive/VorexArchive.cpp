// The C entry points of "vorexarchive": the job table, and the guard that keeps C++ exceptions inside.
#include "platform/natives/archive/VorexArchive.h"

#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/natives/archive/ArchiveLog.h"
#include "platform/natives/archive/EntryPath.h"
#include "platform/natives/archive/ExtractJob.h"

using Platform::Natives::Archive::ArchiveLog;
using Platform::Natives::Archive::ExtractJob;

namespace {

// The map holds one reference to each job, and each call that looks a job up holds another while
// it works. Removing a job from the map therefore ends its visibility at once, but not necessarily
// its life.
struct JobTable {
    std::mutex mutex;
    std::unordered_map<std::int32_t, std::shared_ptr<ExtractJob>> jobs; // under mutex
    std::int32_t nextId = 1;                                            // under mutex; ids are never reused
};

JobTable& Table() {
    // A static local is initialised once even when several threads arrive together, so first calls
    // that race still share one table.
    static JobTable* table = new JobTable(); // never destroyed: a job may still be running at exit
    return *table;
}

// The job, or null after logging that `id` names none. Callers keep the shared pointer for the call, so a
// concurrent delete cannot free the job under them.
std::shared_ptr<ExtractJob> Find(std::int32_t id, const char* call) {
    {
        JobTable& table = Table();
        // The lock covers the lookup and the copy of the shared pointer, not the work done on the
        // job afterwards. A long extraction thus doesn't hold up calls for other jobs.
        std::lock_guard lock(table.mutex);
        if (auto it = table.jobs.find(id); it != table.jobs.end())
            return it->second;
    }
    // This line is reached with the mutex released. The log callback may run on this very thread
    // and call back into the library, and the mutex is not recursive.
    ArchiveLog::Error(std::string(call) + ": unknown job id " + std::to_string(id));
    return nullptr;
}

// Runs `body`; any exception becomes an error line and `fallback`.
template <class R, class F> R Guarded(const char* call, R fallback, F&& body) {
    // R is deduced from the fallback alone, and the body's result is converted to it. Size queries
    // therefore pass int64_t{-1}: a plain -1 would make R an int and cut totals above 2 GiB.
    try {
        return body();
    } catch (const std::exception& e) {
        ArchiveLog::Error(std::string(call) + " failed: " + e.what());
    } catch (...) {
        ArchiveLog::Error(std::string(call) + " failed");
    }
    return fallback;
}

// Building a std::string from a null pointer is undefined, so null C text becomes the empty string
// here, before it reaches a job.
std::string Text(const char* text) {
    return text ? std::string(text) : std::string();
}

// Applies a setter; logs when the job is extracting and the setter refused.
template <class F> void Configure(const char* call, std::int32_t id, F&& set) {
    // The setter runs inside the guard, so an exception from converting or copying its argument is
    // logged too. The 0 only gives the guard something to return.
    Guarded(call, 0, [&] {
        // An unknown id stops at the null job, because Find has already logged it. The message
        // below is left for a setter that returned false.
        if (auto job = Find(id, call); job && !set(*job))
            ArchiveLog::Error(std::string(call) + ": job " + std::to_string(id) + " is extracting");
        return 0;
    });
}

std::int32_t Generate(std::string path) {
    JobTable& table = Table();
    std::lock_guard lock(table.mutex);
    // Tested before the increment, because stepping past the maximum would be signed overflow. The
    // last id handed out is 2147483646; the maximum itself only marks the end.
    if (table.nextId == std::numeric_limits<std::int32_t>::max()) {
        ArchiveLog::Error("GenerateVorexArchiveExtractHelper: no job ids left");
        return -1;
    }
    // The id is used up before the job exists. If creating or inserting the job throws, the number
    // is skipped and the next call gets a fresh one.
    const std::int32_t id = table.nextId++;
    table.jobs.emplace(id, std::make_shared<ExtractJob>(id, std::move(path)));
    return id;
}

} // namespace

extern "C" {

void VorexArchiveRegistLogCallback(VxArchiveLogFn callback) {
    ArchiveLog::SetCallback(callback);
}

void VorexArchiveSetLogDetailInfo(int32_t logDetail) {
    ArchiveLog::SetDetail(logDetail != 0);
}

void VorexArchiveSetInvokeFinishAndVerboseCallback(int32_t invoke) {
    ArchiveLog::SetCallbacksAllowed(invoke != 0);
}

int32_t GenerateVorexArchiveExtractHelper(const char* archivePath) {
    // Ids start at 1 and grow, so -1 cannot be mistaken for a job, whether it comes from exhausted
    // ids or from an exception.
    return Guarded("GenerateVorexArchiveExtractHelper", -1, [&] { return Generate(Text(archivePath)); });
}

int32_t GenerateVorexArchiveExtractHelperW(const uint16_t* archivePath) {
    // The UTF-16 conversion happens inside the lambda so that a failure in it, such as running out
    // of memory, is caught by the guard.
    return Guarded("GenerateVorexArchiveExtractHelperW", -1,
                   [&] { return Generate(Platform::Natives::Archive::Utf16ToUtf8(archivePath)); });
}

void DeleteVorexArchiveExtractHelper(int32_t jobId) {
    Guarded("DeleteVorexArchiveExtractHelper", 0, [&] {
        // Locals are destroyed in reverse order, so being declared before the lock makes this
        // pointer outlive it. If it is the last reference, the job's destructor runs with the
        // table unlocked.
        std::shared_ptr<ExtractJob> job; // released outside the lock
        JobTable& table = Table();
        std::lock_guard lock(table.mutex);
        // Deleting the same id a second time finds nothing and changes nothing.
        if (auto it = table.jobs.find(jobId); it != table.jobs.end()) {
            // Moved out before the erase; otherwise the erase could drop the last reference and
            // destroy the job under the mutex.
            job = std::move(it->second);
            table.jobs.erase(it);
        }
        return 0;
    });
}

int64_t VorexArchiveCalcAllFileSize(int32_t jobId) {
    return Guarded("VorexArchiveCalcAllFileSize", int64_t{-1}, [&]() -> int64_t {
        auto job = Find(jobId, "VorexArchiveCalcAllFileSize");
        return job ? job->CalcAllFileSize() : -1;
    });
}

int64_t VorexArchiveGetAllFileSize(int32_t jobId) {
    return Guarded("VorexArchiveGetAllFileSize", int64_t{-1}, [&]() -> int64_t {
        auto job = Find(jobId, "VorexArchiveGetAllFileSize");
        return job ? job->GetAllFileSize() : -1;
    });
}

int64_t VorexArchiveGetCurExtractSize(int32_t jobId) {
    return Guarded("VorexArchiveGetCurExtractSize", int64_t{-1}, [&]() -> int64_t {
        auto job = Find(jobId, "VorexArchiveGetCurExtractSize");
        return job ? job->CurExtractSize() : -1;
    });
}

int32_t VorexArchiveGetError(int32_t jobId) {
    // The fallback is an error bit rather than 0, since 0 would read as success when the query
    // itself failed.
    return Guarded("VorexArchiveGetError", int32_t{VXA_ERROR_IO}, [&]() -> int32_t {
        auto job = Find(jobId, "VorexArchiveGetError");
        return job ? job->Error() : VXA_ERROR_IO;
    });
}

void VorexArchiveExtract(int32_t jobId) {
    Guarded("VorexArchiveExtract", 0, [&] {
        // Extract waits for the end of the run, callbacks included, so a callback starting its own
        // job would wait for itself. Only an equal id is refused here; a callback may start a
        // different job.
        if (ExtractJob::CallbackJobOfThisThread() == jobId) {
            ArchiveLog::Error("VorexArchiveExtract: job " + std::to_string(jobId) + " called from its own callback");
            return 0;
        }
        // The local shared pointer lives until Extract has returned. A finish callback that
        // deletes its own job removes only the table's reference, and the job stays valid for the
        // rest of the run.
        if (auto job = Find(jobId, "VorexArchiveExtract"); job && !job->Extract())
            ArchiveLog::Error("VorexArchiveExtract: job " + std::to_string(jobId) + " is already extracting");
        return 0;
    });
}

void VorexArchiveSetFinishCallback(int32_t jobId, VxArchiveFinishFn callback) {
    // The lambda may capture the argument by reference because Configure calls it before returning
    // and doesn't keep it.
    Configure("VorexArchiveSetFinishCallback", jobId, [&](ExtractJob& job) { return job.SetFinishCallback(callback); });
}

void VorexArchiveSetOutputPath(int32_t jobId, const char* outputPath) {
    Configure("VorexArchiveSetOutputPath", jobId, [&](ExtractJob& job) { return job.SetOutputPath(Text(outputPath)); });
}

void VorexArchiveSetOutputPathW(int32_t jobId, const uint16_t* outputPath) {
    // The text is converted only once the job has been found, so an unknown id costs no
    // conversion.
    Configure("VorexArchiveSetOutputPathW", jobId,
              [&](ExtractJob& job) { return job.SetOutputPath(Platform::Natives::Archive::Utf16ToUtf8(outputPath)); });
}

void VorexArchiveSetModifyFileUnzipPathFunc(int32_t jobId, VxArchiveModifyPathFn callback) {
    Configure("VorexArchiveSetModifyFileUnzipPathFunc", jobId,
              [&](ExtractJob& job) { return job.SetModifyPathCallback(callback); });
}

void VorexArchiveSetFirstUnzipFileName(int32_t jobId, const char* fileName) {
    Configure("VorexArchiveSetFirstUnzipFileName", jobId,
              [&](ExtractJob& job) { return job.SetFirstFileName(Text(fileName)); });
}

void VorexArchiveSetFirstUnzipFileNameW(int32_t jobId, const uint16_t* fileName) {
    Configure("VorexArchiveSetFirstUnzipFileNameW", jobId,
              [&](ExtractJob& job) { return job.SetFirstFileName(Platform::Natives::Archive::Utf16ToUtf8(fileName)); });
}

void VorexArchiveSetPassword(int32_t jobId, const char* password) {
    Configure("VorexArchiveSetPassword", jobId, [&](ExtractJob& job) { return job.SetPassword(Text(password)); });
}

const char* VorexArchive_ErrorText(int32_t errorBit) {
    // Matches one bit, not a combination: 3, which is I/O error plus disk full, falls to the
    // default. A caller holding a job's error value has to test its bits one by one.
    switch (errorBit) {
    case VXA_ERROR_NONE:
        return "none";
    case VXA_ERROR_IO:
        return "I/O error";
    case VXA_ERROR_HARD_DISK_FULL:
        return "disk full";
    case VXA_ERROR_ARCHIVE_NOT_EXIST:
        return "archive does not exist";
    case VXA_ERROR_WRONG_ARCHIVE_FILE:
        return "wrong archive file";
    case VXA_ERROR_REMOVE_OLD_FILE:
        return "cannot remove old file";
    case VXA_ERROR_RENAME_FINAL_FILE:
        return "cannot rename final file";
    default:
        return "unknown error";
    }
}

} // extern "C"
