// framework/core/archive/VorexArchiveUtil.h
//
// VorexArchiveUtil — the binding to the native archive extractor "vorexarchive"
// (platform/natives/archive/VorexArchive.h). A job is created for an archive file, configured (output folder,
// first member, password, finish callback, path rewrite), sized, extracted and deleted; every extraction failure
// is reported through the job's ErrorType bits, never raised. The entry points are bound by name on first use
// and kept for the life of the process; the loader's errors (library or entry point missing) are raised then.
//
// Threads: every operation may be called from any thread. VorexArchiveExtract blocks until the job has ended,
// so run it on a worker thread and poll VorexArchiveGetCurExtractSize from another. The finish, log and path
// callbacks arrive on the library's threads, not on the main thread: a callback that needs the main thread
// posts itself there (VorexCore::AddMainThreadTask). The callback maps are guarded, so jobs may be configured
// and deleted while others extract.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "platform/natives/archive/VorexArchive.h"

namespace Vorex::Core {

class VorexArchiveUtil {
public:
    static constexpr const char* kLibraryName = "vorexarchive";
    // The message of the error raised when a job id already has a finish callback or a path function.
    static constexpr const char* kDuplicateKeyMessage = "An item with the same key has already been added. Key: ";

    // The job's error bits (the library's VxArchiveError).
    enum class ErrorType : std::int32_t {
        None = 0,
        IOException = 1,      // a read or write failed; retry the extraction once the cause is gone
        HardDiskFull = 2,     // no space left; free space, then extract again
        ArchiveNotExist = 4,  // no archive file at the path; download it again
        WrongArchiveFile = 8, // corrupt, truncated, wrong password or unsafe entries; download it again
        RemoveOldFile = 16,   // a folder blocks a file's final path; repair the output folder
        RenameFinalFile = 32, // a complete file could not take its final name; repair the output folder
    };

    enum class ArchiveLogLevel : std::int32_t { Info = 0, Error = 1, Warning = 2 };

    // The native-callable callback types the library calls back through, as VorexArchive.h declares them.
    using ArchiveLogCallback = VxArchiveLogFn;
    using ArchiveFinishCallback = VxArchiveFinishFn;
    using ArchiveModifyPathCallback = VxArchiveModifyPathFn;

    // GenerateVorexArchiveExtractHelper. A job id (> 0) for the archive file; a missing archive shows later as
    // ArchiveNotExist.
    static std::int32_t GenerateExtractHelper(const std::string& archivePath);
    // VorexArchiveSetOutputPath: the folder the job unpacks into (created when missing).
    static void SetOutputPath(std::int32_t id, const std::string& output_path);
    // VorexArchiveSetFirstUnzipFileName: the archive member unpacked before all others.
    static void SetFirstUnzipFileName(std::int32_t id, const std::string& file_name);
    // VorexArchiveSetPassword: the password for encrypted entries ("" for none).
    static void SetPassword(std::int32_t id, const std::string& password);
    // Keeps `finish_callback` under `id`, then hands the library the finish dispatcher (VorexArchiveSetFinishCallback).
    // Raises std::invalid_argument (kDuplicateKeyMessage + id) when the id already has one; the first stays.
    static void SetFinishCallback(std::int32_t id, std::function<void()> finish_callback);
    // Keeps `func` under `id`, then hands the library the path dispatcher (VorexArchiveSetModifyFileUnzipPathFunc).
    // `func` gets each file's output path and returns a replacement, or "" to keep it. Duplicates raise as above.
    static void SetModifyFileUnzipPathFunc(std::int32_t id, std::function<std::string(const std::string&)> func);

    // VorexArchiveExtract: runs the extraction; returns when it has ended (finish callback included).
    static void VorexArchiveExtract(std::int32_t id);
    // VorexArchiveGetAllFileSize: total bytes the job writes (computed once, on first use).
    static std::int64_t VorexArchiveGetAllFileSize(std::int32_t id);
    // VorexArchiveCalcAllFileSize: computes that total again.
    static std::int64_t VorexArchiveCalcAllFileSize(std::int32_t id);
    // VorexArchiveGetCurExtractSize: bytes written so far.
    static std::int64_t VorexArchiveGetCurExtractSize(std::int32_t id);
    // VorexArchiveGetError: the job's ErrorType bits.
    static std::int32_t VorexArchiveGetError(std::int32_t id);
    // The highest-priority bit of the job's error value (see TopPriorityOf).
    static ErrorType GetTopPriorityError(std::int32_t id);
    // RenameFinalFile above RemoveOldFile above WrongArchiveFile above ArchiveNotExist above HardDiskFull above
    // IOException; None when none of these bits is set.
    static ErrorType TopPriorityOf(std::int32_t errorValue);

    // DeleteVorexArchiveExtractHelper, and drops the job's finish callback and path function.
    static void DeleteVorexArchiveExtractHelper(std::int32_t id);
    // Creates a job, sets its output folder, extracts, reads GetTopPriorityError and deletes the job (its id is
    // never handed out, so nothing else could).
    static ErrorType UnzipArchive(const std::string& archivePath, const std::string& outputPath);

    // VorexArchiveSetLogDetailInfo: the library's per-entry info lines on or off.
    static void VorexArchiveSetLogDetailInfo(bool logDetail);
    // VorexArchiveSetInvokeFinishAndVerboseCallback: allows or stops the library's finish and log callbacks.
    static void VorexArchiveSetInvokeFinishAndVerboseCallback(bool invoke);

    // The static dispatchers the library calls, on its own threads. Public so that their rules can be checked.
    // Level 0 logs at info level, 1 at error level, 2 at warning level; other levels are ignored.
    static void ArchiveLogDispatcher(std::int32_t level, const char* message);
    // Runs the job's finish callback, if it has one. An exception it raises is logged, not passed on.
    static void ArchiveFinishDispatcher(std::int32_t id);
    // The job's path function applied to `path`; "" when the job has none (or the function raised, which is
    // logged). The text stays valid until the next call on the same thread.
    static const char* ArchiveModifyPathDispatcher(std::int32_t id, const char* path);

    // Whether the job still has a finish callback / path function in the maps.
    static bool HasFinishCallback(std::int32_t id);
    static bool HasModifyPathFunc(std::int32_t id);
};

} // namespace Vorex::Core
