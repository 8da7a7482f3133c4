/* platform/natives/httpdownloader/VorexHttpDownloader.h
 *
 * The native HTTP downloader "vorexhttpdownloader" (libvorexhttpdownloader.so, loaded by name at run time).
 * One downloader fetches a list of byte ranges of one remote file, each range into its own destination file,
 * from a list of mirror URLs, and verifies each range (CRC32 and/or MD5) before the file takes its final name.
 *
 * How a download runs (all on the download's own thread, over one libcurl multi handle whose connections are
 * reused from request to request):
 * - Several ranges are asked for in one request ("Range: a-b,c-d,...") while the server answers multi-range
 *   requests with multipart/byteranges; a server that answers with one range or the whole file is understood
 *   (the bytes it did send are kept) and gets single-range requests from then on.
 * - Up to the thread limit requests run at once; a large range is split into pieces fetched in parallel.
 *   SetMinMaxClipSize sets the smallest piece (default 1 MiB) and the most bytes asked in one request
 *   (default 8 MiB).
 * - Bytes go into one temporary file beside the destination, "<dest>.temp", each at its offset of the range
 *   (pieces fetched in parallel write into it side by side). A range fetched in several pieces notes which
 *   spans the file holds in "<dest>_temp_progress.temp" (replaced whole by a rename, at most every 200 ms
 *   while bytes arrive and whenever a request ends, and written before the first piece starts); without that
 *   record the bytes of "<dest>.temp" from its start on are the range's first bytes. A new run resumes from
 *   what they hold, after an abort, a failure or a killed process, and asks only for the missing bytes
 *   (NativeCalcRealDownloadSize counts the same way). Piece files of the older layout
 *   ("<dest>_temp_<offset>.temp") are removed, their bytes fetched again.
 * - Versions of the remote file: for a range without a checksum nothing else tells the bytes of two versions
 *   apart, so the record also names the version its bytes are of, the answer's validator (a strong ETag, else
 *   Last-Modified) and the file's total size (Content-Range total, or the length of a whole-file answer). It is
 *   written before the first bytes of a version that would leave the range incomplete (a range written in
 *   order gets a record that names only the version). Requests for such a range send that validator as
 *   If-Range; an answer of another version (the whole file for an If-Range, another validator or another
 *   total) drops its bytes for the range, which starts again from its first byte once no request holds a piece
 *   of it, and counts as a failed request. A record of the older layout names no version: its range resumes as
 *   before. Ranges with a checksum are told apart by it and take no part in this.
 * - Checksums are taken as the bytes are written (CRC32 per piece, joined; MD5 in order, reading back from
 *   the file only bytes that arrived ahead of it); bytes resumed from the file are read and hashed once. A
 *   complete range whose checksum matches is renamed to "<dest>" (an existing file there is replaced only by
 *   verified bytes); a mismatch throws its bytes away. A range whose destination already holds a file of the
 *   right size that passes its checksum is not downloaded again.
 * - Durability: a killed process loses nothing without a sync (written bytes are in the page cache). Against
 *   a power loss a range's bytes reach the disk before its rename: writeback is started (not waited for)
 *   every 8 MiB and when a range's last byte is in, and the verified ranges of a download are synced as one
 *   batch right before their renames (each file once, fdatasync; batches of at most 1024 ranges, renamed when
 *   the batch fills or the download ends, aborted or failed downloads included). A range without a checksum
 *   fetched in several pieces also syncs its file before each progress record, so that a record never vouches
 *   for bytes the disk may lack; with a checksum such bytes would fail it and be fetched again.
 * - A failed request switches to the next mirror: every URL once as it is, then every URL once with the query
 *   "Time=<UTC year><month><day><hour><minute>" appended ("?" or "&"), then over again. The download gives up
 *   after `retry limit` failed requests in a row without progress (default: twice the URL count, at least 3;
 *   SetOverrideRetryCountLimit replaces it). A checksum mismatch throws the range's bytes away and counts as a
 *   failed request. A write that finds no space fails its own range (VXHD_ERROR_HARD_DISK_FULL) and the others
 *   go on; ranges complete and verified are renamed all the same, a rename needing no space. An answer whose
 *   Content-Range ends at the largest int64 offset is a bad answer (a failed request).
 * - Destinations are confined: below a registered prefix, path parts must be relative and hold no ".." part,
 *   and the destination's folder must stay below the prefix once links are followed (checked once per folder
 *   when the download starts; a link leading out or nowhere is VXHD_ERROR_PARAMS); with prefix handle -1 one
 *   part is the whole path, which still may not hold a ".." part. Temporary and final files are never opened
 *   through a link: a link standing at a temporary name is removed, one at the destination is replaced. HTTPS peers and
 *   host names are verified. URLs written to texts and logs lose their query and user information.
 *
 * Handles: a downloader is named by a positive 32-bit handle from GenerateDownloader, never reused in the
 * process, and checked by a tag word on every call. A StartDownload that races a DeleteDownloader on another
 * thread either started before the delete (which then aborts and waits for it) or is refused with
 * VXHD_BAD_HANDLE. A call with an unknown or deleted handle does nothing
 * (queries answer 0) and leaves VXHD_BAD_HANDLE as the calling thread's VorexHttpDownloaderLastResult.
 * A call from inside a downloader's own finish callback that would change it (StartDownload, Abort,
 * AddSplitInfo, the setters) is refused with VXHD_IN_CALLBACK; DeleteDownloader is allowed there (the
 * downloader is freed when the callback returns) and so are the queries.
 *
 * Threads: every function may be called from any thread. StartDownload's return covers only the start: the
 * outcome of the transfer arrives through the finish callback, on the download's own thread, never on the
 * caller's. The range-check callback runs on a thread of its own. After DeleteDownloader returns (outside the
 * downloader's own callback) no callback for that handle runs or will run. No C++ exception crosses this
 * interface.
 *
 * Not applied in this build: the background and carrier-data permissions are kept but, with no device state
 * to compare them to, never pause a transfer; the notification texts are kept and never shown.
 */
#ifndef VOREX_HTTP_DOWNLOADER_H
#define VOREX_HTTP_DOWNLOADER_H
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define VXHD_API __attribute__((visibility("default")))
#else
#define VXHD_API
#endif

/* Error bits of a finished download (the finish callback's third argument); a download may carry several. */
typedef enum VxHttpDlError {
    VXHD_ERROR_NONE = 0,
    VXHD_ERROR_EXCEPTION = 1,           /* an unexpected failure inside the library (out of memory, say) */
    VXHD_ERROR_IO = 2,                  /* a temporary or destination file could not be opened, written or read */
    VXHD_ERROR_NET = 4,                 /* the mirrors failed (connection, timeout, 5xx, cut transfer) past the retry
                                           limit; worth retrying later */
    VXHD_ERROR_COMBINE_FILE = 8,        /* kept for callers; not set since pieces are written in place */
    VXHD_ERROR_MISSING_FILE = 16,       /* the mirrors lack the file or the bytes (404, 410, 416) past the limit */
    VXHD_ERROR_HARD_DISK_FULL = 32,     /* a write, combine or rename found no space left (ENOSPC, EDQUOT) */
    VXHD_ERROR_CHECK_FAIL = 64,         /* a range's bytes did not match its CRC32 or MD5 past the retry limit */
    VXHD_ERROR_REMOVE_OLD_FILE = 128,   /* a folder stands at a destination and cannot be removed */
    VXHD_ERROR_RENAME_FINAL_FILE = 256, /* a verified temporary file could not be renamed to its destination */
    VXHD_ERROR_PARAMS = 512,            /* bad arguments: no URL, a bad range, an unknown prefix handle, an unsafe
                                           or duplicate destination */
    VXHD_ERROR_LAST = 1024              /* not an error bit */
} VxHttpDlError;

/* Result of the last call on the calling thread (VorexHttpDownloaderLastResult). */
typedef enum VxHttpDlResult {
    VXHD_OK = 0,
    VXHD_BAD_HANDLE,   /* unknown, foreign or already deleted downloader or prefix handle */
    VXHD_IN_CALLBACK,  /* refused: called from inside this downloader's own finish callback */
    VXHD_BAD_ARGUMENT, /* a null or malformed argument; the call did nothing */
    VXHD_BUSY,         /* refused: the downloader is running (AddSplitInfo) */
    VXHD_INTERNAL,     /* an unexpected failure inside the library */
    VXHD_RESULT_LAST   /* not a result */
} VxHttpDlResult;

/* The end of a download: its handle, 1 on success (every range verified and in place) or 0, and the
 * VxHttpDlError bits. Runs on the download's own thread. An aborted download ends with 0 and no bits. */
typedef void (*VxHttpDlFinishFn)(int32_t handle, int32_t success, int32_t errorBits);
/* The end of a TestUrlMultipleRangeSupportCount run, on a thread of its own. */
typedef void (*VxHttpDlRangeCheckFn)(void);

/*
 * Name:    RegistFinishCallback
 * Does:    sets the one process-wide finish callback (NULL: none).
 * Returns: nothing.
 */
VXHD_API void RegistFinishCallback(VxHttpDlFinishFn callback);

/*
 * Name:    SetInvokeFinishAndVerboseCallback
 * Does:    0 stops every finish and range-check callback (downloads still run to their end); 1 (default) allows
 *          them again. Meant for shutdown, when the callee may be going away.
 * Returns: nothing.
 */
VXHD_API void SetInvokeFinishAndVerboseCallback(int32_t invoke);

/*
 * Name:    SetLogDetailInfo
 * Does:    names the mark file: while a file exists there, every request, answer and range outcome is written
 *          as a line to "HttpLogDetail.log" in the mark file's folder (URLs without query or user information).
 *          The mark is looked at when a download starts. NULL or "" switches detail lines off.
 * Returns: nothing.
 */
VXHD_API void SetLogDetailInfo(const char* markFilePath);

/*
 * Name:    GenerateDownloader
 * Does:    creates a downloader over `urlCount` mirror URLs (UTF-8, tried in order), with a thread limit (<= 0:
 *          4), the speed-limit switch (non-zero: this download shares SetDownloadSpeedLimit's budget) and the two
 *          notification texts (NULL: none). Bad arguments (no URL) are kept and end the download with
 *          VXHD_ERROR_PARAMS when it starts.
 * Returns: the handle (> 0); 0 when the library is out of memory, or when all INT32_MAX handles have been handed
 *          out in this process (VXHD_INTERNAL; handles are never handed out twice).
 */
VXHD_API int32_t GenerateDownloader(const char** urls, int32_t urlCount, int32_t threadLimit, int32_t enableSpeedLimit,
                                    const char* sucNotificationStr, const char* failNotificationStr);

/*
 * Name:    AddSplitInfo
 * Does:    adds the inclusive range from..to of the remote file, to be written to the destination joined from
 *          `partCount` path parts below the folder of `pathPrefixHandle` (-1: one part that is the whole path).
 *          `md5` (hex, any case; NULL or "": none) and `crc32` (0: none) are checked when given; a range with
 *          neither is accepted by its size alone. Bad ranges or destinations are kept and end the download with
 *          VXHD_ERROR_PARAMS when it starts.
 * Returns: nothing. Refused with VXHD_BUSY while the download runs.
 */
VXHD_API void AddSplitInfo(int32_t handle, const char** pathParts, int32_t partCount, int64_t from, int64_t to,
                           const char* md5, int32_t crc32, int32_t pathPrefixHandle);

/*
 * Name:    StartDownload
 * Does:    starts (or, after an end or an abort, restarts) the download on its own thread and returns at once.
 *          Nothing happens while it runs.
 * Returns: nothing. The outcome arrives through the finish callback only.
 */
VXHD_API void StartDownload(int32_t handle);

/*
 * Name:    Abort
 * Does:    asks a running download to stop; its requests end promptly, the bytes received stay in the temporary
 *          files for the next run. GetIsAborting is 1 until it has stopped, then GetIsAbort is 1.
 * Returns: nothing.
 */
VXHD_API void Abort(int32_t handle);

/*
 * Name:    DeleteDownloader
 * Does:    aborts the download if it runs, waits until its thread has stopped (not when called from inside its
 *          own finish callback: then it is freed as soon as the callback returns) and forgets the handle.
 * Returns: nothing.
 */
VXHD_API void DeleteDownloader(int32_t handle);

/*
 * Name:    GetDownloadedSize / GetIsAbort / GetIsAborting
 * Does:    bytes of the ranges held so far (resumed bytes included; safe while running); whether an aborted
 *          download has stopped; whether an abort was asked and the download has not stopped yet.
 * Returns: the value; 0 for an unknown handle.
 */
VXHD_API int64_t GetDownloadedSize(int32_t handle);
VXHD_API int32_t GetIsAbort(int32_t handle);
VXHD_API int32_t GetIsAborting(int32_t handle);

/*
 * Name:    EnableLimitDownloadSpeed / SetOverrideRetryCountLimit / SetThreadLimit
 * Does:    switch the shared speed limit for this download; replace its retry limit (times > 0); set the
 *          number of requests it runs at once (limit > 0). Take effect from the next request on.
 * Returns: nothing.
 */
VXHD_API void EnableLimitDownloadSpeed(int32_t handle, int32_t enable);
VXHD_API void SetOverrideRetryCountLimit(int32_t handle, int32_t times);
VXHD_API void SetThreadLimit(int32_t handle, int32_t limit);

/*
 * Name:    SetAllowDownloadInBackground / SetAllowCarrierDataNetworkDownload / SetSucNotificationStr /
 *          SetFailNotificationStr
 * Does:    keep the permission or text (see "Not applied in this build" above).
 * Returns: nothing.
 */
VXHD_API void SetAllowDownloadInBackground(int32_t handle, int32_t allow);
VXHD_API void SetAllowCarrierDataNetworkDownload(int32_t handle, int32_t allow);
VXHD_API void SetSucNotificationStr(int32_t handle, const char* text);
VXHD_API void SetFailNotificationStr(int32_t handle, const char* text);

/*
 * Name:    SetMinMaxClipSize
 * Does:    sets the smallest piece a range is split into and the most bytes asked for in one request
 *          (values <= 0 keep the current one; the maximum is raised to the minimum).
 * Returns: nothing.
 */
VXHD_API void SetMinMaxClipSize(int32_t handle, int64_t minClipSize, int64_t maxClipSize);

/*
 * Name:    SetDownloadSpeedLimit
 * Does:    sets the bytes per second shared by every download whose speed limit is on (<= 0: no limit), applied
 *          to the requests that start after the call (a new figure also paces those already limited); the
 *          sum of all their requests stays within it.
 * Returns: nothing.
 */
VXHD_API void SetDownloadSpeedLimit(int64_t bytesPerSecond);

/*
 * Name:    NativeCalcRealDownloadSize
 * Does:    looks at the destination file and its temporary files.
 * Returns: the bytes still to download for a destination of `targetSize` bytes: 0 when the destination holds
 *          `targetSize` bytes, otherwise `targetSize` minus what the temporary files hold (never below 0).
 */
VXHD_API int64_t NativeCalcRealDownloadSize(const char* destPath, int64_t targetSize);

/*
 * Name:    SetDownloadPathPrefix / RemoveDownloadPathPrefix
 * Does:    registers a destination folder (UTF-8, made absolute; created when missing at download time) for
 *          later AddSplitInfo calls; forgets one (downloads already given it keep their destinations).
 * Returns: the prefix handle (> 0, never reused), or -1 for a NULL or empty prefix (VXHD_BAD_ARGUMENT) or once
 *          all INT32_MAX prefix handles have been handed out (VXHD_INTERNAL) / nothing.
 */
VXHD_API int32_t SetDownloadPathPrefix(const char* pathPrefix);
VXHD_API void RemoveDownloadPathPrefix(int32_t pathPrefixHandle);

/*
 * Name:    TestUrlMultipleRangeSupportCount
 * Does:    on a thread of its own, asks each URL for two ranges at once and notes per server (scheme, host and
 *          port) whether it answers with multipart/byteranges; later downloads from a server noted as not
 *          doing so use single-range requests from the start. Then calls `callback` (NULL: none).
 * Returns: nothing.
 */
VXHD_API void TestUrlMultipleRangeSupportCount(const char** urls, int32_t urlCount, VxHttpDlRangeCheckFn callback);

/*
 * Name:    GetLastErrorStr
 * Does:    the text of the calling thread's last failure; inside a finish callback, the failure of that
 *          download (which range, which URL, what happened).
 * Returns: a NUL-terminated UTF-8 text owned by the library, valid until the thread's next call; "" when none.
 */
VXHD_API const char* GetLastErrorStr(void);

/*
 * Name:    VorexHttpDownloaderLastResult
 * Does:    the VxHttpDlResult of the calling thread's last call of this interface.
 * Returns: the code.
 */
VXHD_API int32_t VorexHttpDownloaderLastResult(void);

/*
 * Name:    VorexHttpDownloaderResultText / VorexHttpDownloaderErrorText
 * Does:    names a result code / one error bit.
 * Returns: static text, never NULL ("unknown" for other values).
 */
VXHD_API const char* VorexHttpDownloaderResultText(int32_t result);
VXHD_API const char* VorexHttpDownloaderErrorText(int32_t errorBit);

/*
 * Name:    VorexHttpDownloaderSetTimeouts
 * Does:    sets the connect timeout and the time without a received byte after which a request counts as
 *          failed, in milliseconds, for requests that start later (<= 0 keeps the current; defaults 10000 and
 *          20000).
 * Returns: nothing.
 */
VXHD_API void VorexHttpDownloaderSetTimeouts(int32_t connectTimeoutMs, int32_t stallTimeoutMs);

/*
 * Name:    VorexHttpDownloaderForgetServers
 * Does:    forgets what the library learnt of each server's multi-range answers, so that the next request to
 *          any server asks for several ranges again (a test's new server may come up at an address an earlier
 *          one used). Downloads already running keep what they learnt.
 * Returns: nothing.
 */
VXHD_API void VorexHttpDownloaderForgetServers(void);

#ifdef __cplusplus
}
#endif
#endif
