/* platform/natives/fileutil/VorexNativeFileUtil.h
 *
 * The native file utility "vorexnativefileutil": an existence test over the pieces of a writable-
 * storage path, and permission changes. Loaded by name at run time (libvorexnativefileutil.so).
 * Every function may be called from any thread; none keeps state. No C++ exception crosses this
 * interface.
 */
#ifndef VOREX_NATIVE_FILE_UTIL_H
#define VOREX_NATIVE_FILE_UTIL_H
#include <stdint.h>
#include <wchar.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define VXFU_API __attribute__((visibility("default")))
#else
#define VXFU_API
#endif

/* Results of IsFileExist / IsFileExistW. Callers rely on 1 meaning "exists"; everything else is "no". */
typedef enum VxFileUtilResult {
    VXFU_NOT_FOUND = 0,       /* nothing at the path, or a folder there, or it cannot be looked at */
    VXFU_EXISTS = 1,          /* a file (not a folder) exists at the joined path */
    VXFU_BAD_ARGUMENT = -1,   /* null array, a null part before `count`, or an empty joined path */
    VXFU_BAD_COUNT = -2,      /* count negative, or the array not null-terminated right after `count` parts */
    VXFU_BAD_ENCODING = -3,   /* a wide part holds a value that is no Unicode scalar value */
    VXFU_INTERNAL_ERROR = -4, /* an unexpected failure inside the library (out of memory, say) */
    VXFU_RESULT_LAST = -5     /* not a result */
} VxFileUtilResult;

/*
 * Name:    IsFileExist
 * Does:    joins the `count` UTF-8 parts with "/" in order (no separator is added where a part
 *          already ends or the next begins with one; empty parts are skipped) and tests whether a
 *          file exists there, following symbolic links. `parts` holds `count` pointers followed by
 *          a null pointer.
 * Returns: VXFU_EXISTS, VXFU_NOT_FOUND, or a negative VxFileUtilResult for bad arguments.
 */
VXFU_API int32_t IsFileExist(const char* const* parts, int32_t count);

/*
 * Name:    IsFileExistW
 * Does:    IsFileExist with wide-character (wchar_t, UTF-32 here) parts, converted to UTF-8.
 * Returns: as IsFileExist; VXFU_BAD_ENCODING for a part that is not valid Unicode.
 */
VXFU_API int32_t IsFileExistW(const wchar_t* const* parts, int32_t count);

/*
 * Name:    SetReadOnlyPermission2File
 * Does:    removes every write permission bit of the file at `path` (a folder is refused).
 * Returns: 1 on success, 0 on failure (null path, missing file, denied).
 */
VXFU_API int32_t SetReadOnlyPermission2File(const char* path);

/*
 * Name:    SetReadOnlyPermission2FolderRecursion
 * Does:    removes every write permission bit of the folder at `path` and of everything below it.
 *          Symbolic links are neither followed nor changed.
 * Returns: 1 when every item was changed, 0 otherwise (items already done stay changed).
 */
VXFU_API int32_t SetReadOnlyPermission2FolderRecursion(const char* path);

/*
 * Name:    SetReadWritePermission2File
 * Does:    gives the owner read and write permission on the file at `path` (a folder is refused).
 * Returns: 1 on success, 0 on failure.
 */
VXFU_API int32_t SetReadWritePermission2File(const char* path);

/*
 * Name:    SetReadWritePermission2FolderRecursion
 * Does:    gives the owner read and write permission (and search permission on folders) on the
 *          folder at `path` and everything below it. Symbolic links are neither followed nor changed.
 * Returns: 1 when every item was changed, 0 otherwise.
 */
VXFU_API int32_t SetReadWritePermission2FolderRecursion(const char* path);

/*
 * Name:    VorexFileUtil_ResultText
 * Does:    names a VxFileUtilResult.
 * Returns: static text, never NULL ("unknown result" for other values).
 */
VXFU_API const char* VorexFileUtil_ResultText(int32_t result);

#ifdef __cplusplus
}
#endif
#endif
