/* platform/natives/hdiffz/VorexHdiffz.h
 *
 * The native binary-diff patcher "hdiffz" (libhdiffz.so, loaded by name at run time). It applies a patch
 * to an old file and writes the new file.
 *
 * Patch format: one standard compressed frame (RFC 8878) made with the old file as its reference prefix,
 * carrying the new file's size and its XXH64 checksum. A wrong old file, a corrupt patch and a short
 * output are caught by the frame's checksum and size before the result is reported as success.
 *
 * Refused before anything is allocated: a frame without content size or checksum, a skippable frame,
 * more than one frame, trailing bytes after the frame, and a declared new size (or old size) above
 * HDIFFZ_MAX_FILE_SIZE, or one its blocks cannot produce (each block counts for what its own headers
 * allow, a compressed block that can produce nothing is refused). The output is written to the path
 * given, after checking that its file system reports room for the declared size (nothing is reserved);
 * it is written as it is produced, a few MiB at a time, so a patch that claims more than it produces
 * costs no more disk than it produced. On every failure but refused
 * arguments nothing is left at the output path (a partial output, or a stale file there, is removed).
 * The old file and the patch are only read; an output path that names either of them is refused.
 *
 * Memory: the old file (addressed whole while decoding) plus under 64 MiB, whatever size the patch
 * declares: the new file's pages are let go a few MiB behind the decoder (bytes that a match reads
 * from further back come again from the file).
 *
 * Threads: every function may be called from any thread, several at once; none keeps state between
 * calls. No C++ exception crosses this interface.
 */
#ifndef VOREX_HDIFFZ_H
#define VOREX_HDIFFZ_H
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define VXHD_API __attribute__((visibility("default")))
#else
#define VXHD_API
#endif

/* The largest old or new file the patcher accepts (bytes); set when the library is built. */
#ifndef HDIFFZ_MAX_FILE_SIZE
#define HDIFFZ_MAX_FILE_SIZE (4LL * 1024 * 1024 * 1024)
#endif

/* Results. Callers rely on 0 meaning success and 24 meaning the disk is full; all others are errors. */
typedef enum VxHdiffzResult {
    HDIFFZ_OK = 0,
    HDIFFZ_BAD_ARGUMENT = 1, /* a null or empty path, a null callback, a negative old size, or an output
                                path that names the old file or the patch */
    HDIFFZ_OLD_FILE = 2,     /* the old file cannot be opened or read */
    HDIFFZ_DIFF_FILE = 3,    /* the patch file cannot be opened or read */
    HDIFFZ_BAD_FRAME = 4,    /* the patch is not exactly one frame with content size and checksum */
    HDIFFZ_TOO_LARGE = 5,    /* the declared new size or the old size is above HDIFFZ_MAX_FILE_SIZE */
    HDIFFZ_DECODE = 6,       /* the frame does not decode against this old file (corrupt data, another old
                                file, checksum or size mismatch) */
    HDIFFZ_WRITE = 7,        /* the output cannot be created or written for a reason other than space */
    HDIFFZ_INTERNAL = 8,     /* out of memory or another unexpected failure inside the library */
    HDIFFZ_DISK_FULL = 24,   /* no room for the output (ENOSPC, EDQUOT, or too little free space) */
    HDIFFZ_RESULT_LAST = 25  /* not a result */
} VxHdiffzResult;

/* Fills [begin, end) with the old file's bytes from `offset` on. Called on the thread that called
 * patch_entry_with_stream, for consecutive ranges from offset 0 to the old size, each at most 64 MiB (a file
 * up to that size is asked for in one call). */
typedef void (*VxHdiffzReadFn)(const char* fileName, int64_t offset, uint8_t* begin, uint8_t* end);

/*
 * Name:    patch_entry_with_name
 * Does:    applies the patch at `diffPath` to the old file at `oldPath` (mapped read-only) and writes the
 *          new file to `outPath` (created or truncated).
 * Returns: HDIFFZ_OK, HDIFFZ_DISK_FULL, or another VxHdiffzResult for an error.
 */
VXHD_API int32_t patch_entry_with_name(const char* oldPath, const char* diffPath, const char* outPath);

/*
 * Name:    patch_entry_with_stream
 * Does:    as patch_entry_with_name, but the old file (named `oldName`, `oldSize` bytes) is read only through
 *          `read`, once, start to end, into memory; the library never opens it itself.
 * Returns: as patch_entry_with_name.
 */
VXHD_API int32_t patch_entry_with_stream(const char* oldName, int64_t oldSize, const char* diffPath,
                                         const char* outPath, VxHdiffzReadFn read);

#ifdef __cplusplus
}
#endif
#endif
