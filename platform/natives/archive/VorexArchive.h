/* platform/natives/archive/VorexArchive.h
 *
 * The native archive extractor "vorexarchive" (libvorexarchive.so, loaded by name at run time). It
 * unpacks zip (stored, deflate, classic and AES-encrypted entries), tar, and gzip / zstd / bzip2 / xz
 * streams (a compressed tar, or one compressed file) into a folder, on threads of its own.
 *
 * A job is named by a positive 32-bit id, handed out by GenerateVorexArchiveExtractHelper and never
 * reused in the process, so a deleted or foreign id is recognised: calls with it log an error line and
 * do nothing (queries answer -1, the error query VXA_ERROR_IO).
 *
 * Safety: an entry whose name is absolute or has a ".." part, or a symbolic link whose target is
 * absolute or has a ".." part (links must point downwards from their own folder), is refused:
 * extraction stops with VXA_ERROR_WRONG_ARCHIVE_FILE and nothing is written for it. Each file is
 * written under a temporary name beside its final one and renamed only when complete, so a failure
 * never leaves a half-written file under a final name; files finished before the failure stay.
 *
 * Threads: every function may be called from any thread. Callbacks run on the library's threads, never
 * on the caller's. Callbacks carry no user data: the framework's dispatchers are static and key their
 * state by job id. No C++ exception crosses this interface.
 */
#ifndef VOREX_ARCHIVE_H
#define VOREX_ARCHIVE_H
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define VXA_API __attribute__((visibility("default")))
#else
#define VXA_API
#endif

/* Error bits of a job (VorexArchiveGetError); a job's value is an OR of these. */
typedef enum VxArchiveError {
    VXA_ERROR_NONE = 0,
    VXA_ERROR_IO = 1,                 /* a read or write failed for another reason; also an unknown job id */
    VXA_ERROR_HARD_DISK_FULL = 2,     /* a write, close or folder creation found no space (ENOSPC, EDQUOT) */
    VXA_ERROR_ARCHIVE_NOT_EXIST = 4,  /* no readable file at the archive path (or no path given) */
    VXA_ERROR_WRONG_ARCHIVE_FILE = 8, /* unknown format, truncated or corrupt data, wrong or missing password,
                                         or an entry that would land outside the output folder */
    VXA_ERROR_REMOVE_OLD_FILE = 16,   /* a folder stands at a file's final path and cannot be removed */
    VXA_ERROR_RENAME_FINAL_FILE = 32, /* the complete temporary file could not be renamed to its final path */
    VXA_ERROR_LAST = 64               /* not an error bit */
} VxArchiveError;

/* Levels passed with a log line. */
typedef enum VxArchiveLogLevel { VXA_LOG_INFO = 0, VXA_LOG_ERROR = 1, VXA_LOG_WARNING = 2 } VxArchiveLogLevel;

/* A log line. Runs on whichever thread logs (a library thread, or the caller of a refused call). */
typedef void (*VxArchiveLogFn)(int32_t level, const char* message);
/* The end of a job's extraction, on the job's library thread, before VorexArchiveExtract returns. */
typedef void (*VxArchiveFinishFn)(int32_t jobId);
/* Once per extracted file, on a library thread (several may call at once for one zip job), with the
 * file's output path. Returns a replacement path, or NULL / "" to keep it. The text is copied before
 * the next call on the same thread, so it may live in a thread-local buffer of the callee. */
typedef const char* (*VxArchiveModifyPathFn)(int32_t jobId, const char* path);

/*
 * Name:    VorexArchiveRegistLogCallback
 * Does:    sets the one process-wide log callback (NULL: no log lines).
 * Returns: nothing.
 */
VXA_API void VorexArchiveRegistLogCallback(VxArchiveLogFn callback);

/*
 * Name:    VorexArchiveSetLogDetailInfo
 * Does:    1 adds an info line per extracted entry and per job; 0 (default) logs errors and warnings only.
 * Returns: nothing.
 */
VXA_API void VorexArchiveSetLogDetailInfo(int32_t logDetail);

/*
 * Name:    VorexArchiveSetInvokeFinishAndVerboseCallback
 * Does:    0 stops every finish and log callback (path callbacks still run); 1 (default) allows them.
 *          Meant for shutdown, when the callee may be going away.
 * Returns: nothing.
 */
VXA_API void VorexArchiveSetInvokeFinishAndVerboseCallback(int32_t invoke);

/*
 * Name:    GenerateVorexArchiveExtractHelper
 * Does:    creates a job for the archive at the UTF-8 `archivePath`. The file is not opened yet: a
 *          missing or unreadable archive shows as VXA_ERROR_ARCHIVE_NOT_EXIST when sizes are computed
 *          or extraction runs.
 * Returns: the job id (> 0).
 */
VXA_API int32_t GenerateVorexArchiveExtractHelper(const char* archivePath);

/*
 * Name:    GenerateVorexArchiveExtractHelperW
 * Does:    as GenerateVorexArchiveExtractHelper with a NUL-terminated UTF-16 path (unpaired surrogates
 *          become U+FFFD).
 * Returns: the job id (> 0).
 */
VXA_API int32_t GenerateVorexArchiveExtractHelperW(const uint16_t* archivePath);

/*
 * Name:    DeleteVorexArchiveExtractHelper
 * Does:    forgets the job. An extraction in progress runs to its end (the caller of VorexArchiveExtract
 *          still waits for it); a call from inside the job's own finish callback is allowed.
 * Returns: nothing.
 */
VXA_API void DeleteVorexArchiveExtractHelper(int32_t jobId);

/*
 * Name:    VorexArchiveCalcAllFileSize
 * Does:    reads every entry header (for a compressed stream that means decompressing it once) and sums
 *          the sizes of the files the job writes. Sets VXA_ERROR_ARCHIVE_NOT_EXIST or
 *          VXA_ERROR_WRONG_ARCHIVE_FILE when the archive cannot be read.
 * Returns: the total in bytes (what was summed before a read failure), -1 for an unknown job.
 */
VXA_API int64_t VorexArchiveCalcAllFileSize(int32_t jobId);

/*
 * Name:    VorexArchiveGetAllFileSize
 * Does:    the total of VorexArchiveCalcAllFileSize, computed on the first call and kept.
 * Returns: the total in bytes (as VorexArchiveCalcAllFileSize), -1 for an unknown job.
 */
VXA_API int64_t VorexArchiveGetAllFileSize(int32_t jobId);

/*
 * Name:    VorexArchiveGetCurExtractSize
 * Does:    bytes of file data written by the running or last extraction; safe while it runs. The bytes of an
 *          entry abandoned on a failure (its partial file removed) are taken back out.
 * Returns: bytes, or -1 for an unknown job.
 */
VXA_API int64_t VorexArchiveGetCurExtractSize(int32_t jobId);

/*
 * Name:    VorexArchiveGetError
 * Does:    the job's VxArchiveError bits so far.
 * Returns: the bits; VXA_ERROR_IO for an unknown job. 0 after an extraction means every entry was
 *          written; it does not mean the archive held any entry.
 */
VXA_API int32_t VorexArchiveGetError(int32_t jobId);

/*
 * Name:    VorexArchiveExtract
 * Does:    extracts the job on library threads and waits for the end, the finish callback included.
 *          Stops at the first failing entry. Refused (error line, nothing done) while the same job is
 *          extracting, or when called from inside one of the job's own callbacks.
 * Returns: nothing; failures are in VorexArchiveGetError only.
 */
VXA_API void VorexArchiveExtract(int32_t jobId);

/*
 * Name:    VorexArchiveSetFinishCallback
 * Does:    sets the callback for the end of the job's extraction (NULL: none).
 * Returns: nothing. Refused (error line) while the job is extracting.
 */
VXA_API void VorexArchiveSetFinishCallback(int32_t jobId, VxArchiveFinishFn callback);

/*
 * Name:    VorexArchiveSetOutputPath / VorexArchiveSetOutputPathW
 * Does:    sets the folder the job unpacks into (UTF-8 / NUL-terminated UTF-16); it is created when
 *          missing. Without one, nothing can be written and extraction ends with VXA_ERROR_IO.
 * Returns: nothing. Refused (error line) while the job is extracting.
 */
VXA_API void VorexArchiveSetOutputPath(int32_t jobId, const char* outputPath);
VXA_API void VorexArchiveSetOutputPathW(int32_t jobId, const uint16_t* outputPath);

/*
 * Name:    VorexArchiveSetModifyFileUnzipPathFunc
 * Does:    sets the path callback of the job (NULL: paths stay as they are).
 * Returns: nothing. Refused (error line) while the job is extracting.
 */
VXA_API void VorexArchiveSetModifyFileUnzipPathFunc(int32_t jobId, VxArchiveModifyPathFn callback);

/*
 * Name:    VorexArchiveSetFirstUnzipFileName / VorexArchiveSetFirstUnzipFileNameW
 * Does:    names the member (its full name in the archive) extracted before all others. A name the
 *          archive lacks logs a warning and is no error.
 * Returns: nothing. Refused (error line) while the job is extracting.
 */
VXA_API void VorexArchiveSetFirstUnzipFileName(int32_t jobId, const char* fileName);
VXA_API void VorexArchiveSetFirstUnzipFileNameW(int32_t jobId, const uint16_t* fileName);

/*
 * Name:    VorexArchiveSetPassword
 * Does:    sets the password tried on encrypted entries (NULL or "": none). A wrong or missing password
 *          ends extraction with VXA_ERROR_WRONG_ARCHIVE_FILE at the first encrypted entry.
 * Returns: nothing. Refused (error line) while the job is extracting.
 */
VXA_API void VorexArchiveSetPassword(int32_t jobId, const char* password);

/*
 * Name:    VorexArchive_ErrorText
 * Does:    names one error bit.
 * Returns: static text, never NULL ("unknown error" for other values).
 */
VXA_API const char* VorexArchive_ErrorText(int32_t errorBit);

#ifdef __cplusplus
}
#endif
#endif
