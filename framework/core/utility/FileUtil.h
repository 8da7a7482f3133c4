// framework/core/utility/FileUtil.h
//
// FileUtil — whole-file reads and writes, folder creation, moves and copies, and the native existence test.
// Errors of the file system (missing file or folder, denied access, full disk, bad path) are raised as the
// platform's I/O errors (platform/io/IOException.h) unchanged; only EnsureFolder turns denied access into
// false. Text is read with byte-order-mark detection (UTF-8 when there is none) and written as UTF-8 without a
// mark unless an encoding is given. NOTE the argument order of the save operations: content, then file name.
// Threads: stateless; any thread. The native entry point is bound once, on first use, under a once-flag.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/utility/TextEncoding.h"
#include "platform/io/Stream.h"

namespace Vorex::Core {

class FileUtil {
public:
    // Name of the native file utility library.
    static constexpr const char* NativeFileUtilLibraryName = "vorexnativefileutil";
    static constexpr const char* kIsFileExistEntryPoint = "IsFileExist";
    static constexpr const char* kEnsureFolderDenied = "EnsureFolder failed with UnauthorizedAccessException";
    // Extension of the engine's side files, which the folder moves and copies can leave out.
    static constexpr const char* kMetaExtension = ".meta";

    // From the first two bytes of the open stream: FE FF UTF-16 big-endian, FF FE UTF-16 little-endian,
    // anything else (fewer bytes too) UTF-8. The stream stays open, positioned after the bytes read.
    static TextEncoding GetFileEncodingType(Platform::Stream& fileStream);
    static std::int64_t GetFileLength(const std::string& filename);

    // A byte-order mark wins over `encoding` and is not part of the text.
    static std::string LoadFileText(const std::string& filename);
    static std::string LoadFileText(const std::string& filename, TextEncoding encoding);
    static std::vector<std::uint8_t> LoadFileBytes(const std::string& filename);
    // Lines without their terminators ("\r\n", "\n" or "\r").
    static std::vector<std::string> LoadAllLines(const std::string& filename);
    static std::vector<std::string> LoadAllLines(const std::string& filename, TextEncoding encoding);

    // Creates or replaces the file; its folder must exist. With an encoding given, UTF-16 forms start with
    // their byte-order mark (so that a load reads them back); UTF-8 never gets one.
    static void SaveFileText(std::string_view content, const std::string& filename);
    static void SaveFileText(std::string_view content, const std::string& filename, TextEncoding encoding);
    // Each text followed by "\n".
    static void SaveFileText(const std::vector<std::string>& contentList, const std::string& filename);
    static void SaveFileByte(std::span<const std::uint8_t> bytes, const std::string& filename);
    // Appends each text and "\n"; creates the file when missing.
    static void AppendAllLines(const std::string& filename, const std::vector<std::string>& contents);
    // A missing file is no error.
    static void DeleteFile(const std::string& filename);

    // Makes the folder part of a file path (everything before the last "/") with all missing parents. No or
    // an empty folder part, or an existing folder: true. Denied access: logs kEnsureFolderDenied at error
    // level and returns false. Other failures are raised.
    static bool EnsureFolder(const std::string& filepath);
    // Deletes the folder with everything in it when it exists, then creates it empty.
    static void ClearFolder(const std::string& path);
    // Files of the folder whose name matches the wildcard (* and ?), from every subfolder too when asked;
    // full paths, sorted.
    static std::vector<std::string> GetFiles(const std::string& path, const std::string& searchPattern,
                                             bool includeSubDir);
    static void CreateFileWithText(const std::string& filepath, std::string_view content);

    // Missing target: makes its folder and moves (copies). Existing target: replaced when `overwrite`, else
    // nothing happens and the source stays.
    static void MoveFile(const std::string& sourceFileName, const std::string& destFileName, bool overwrite = false);
    static void CopyFile(const std::string& sourceFileName, const std::string& destFileName, bool overwrite = false);

    // Moves every file of the source folder to destDirName/<source folder name>/<path inside it> with
    // MoveFile, skipping ".meta" files unless `moveMeta`; then deletes the source folder with everything left
    // in it (files not moved because their target existed are lost from the source).
    static void MoveDirectory(const std::string& sourceDirName, const std::string& destDirName, bool overwrite = false,
                              bool moveMeta = true);
    // Copies every file of the tree into destDirName itself (flattened), logging "source target" at info
    // level before each. An existing target without `overwrite` raises IOException(FileExists) and ends the
    // operation with what was copied so far in place.
    static void CopyFilesInDirectory(const std::string& sourceDirName, const std::string& destDirName,
                                     bool overwrite = false, bool copyMeta = true);
    // Copies the tree to destDirName/<source folder name>/..., or to destDirName/newDirName/... when a new
    // name is given. Failure and logging as CopyFilesInDirectory.
    static void CopyDirectory(const std::string& sourceDirName, const std::string& destDirName, bool overwrite = false,
                              bool copyMeta = true, std::string_view newDirName = {});
    // Deletes, depth first, every folder below the root that holds neither files nor folders. The root stays.
    // The flag has no effect.
    static void DeleteEmptyDirectory(const std::string& rootDirectory, bool isMetaFileIgnored = true);

    // Asks the native file utility whether the file named by the path parts exists; true only when it answers
    // 1. The count of parts passed is that of `pathParts`; `pathPartsCount` is accepted and not used. Raises
    // std::invalid_argument for a part holding a NUL byte, and the loader's errors when the library or its
    // entry point is missing.
    static bool NativeIsFileExist(std::span<const std::string> pathParts, std::int32_t pathPartsCount);
    // A null list: the native side gets a null pointer.
    static bool NativeIsFileExist(std::nullptr_t, std::int32_t pathPartsCount);

    // Do nothing and return false here.
    static bool NativeSetReadOnlyPermission2File(const std::string& path);
    static bool NativeSetReadOnlyPermission2FolderRecursion(const std::string& path);
    static bool NativeSetReadWritePermission2File(const std::string& path);
    static bool NativeSetReadWritePermission2FolderRecursion(const std::string& path);
};

} // namespace Vorex::Core
