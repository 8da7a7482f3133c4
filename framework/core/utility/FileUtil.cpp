/*
 * Reads, writes, moves and copies whole files and folder trees on top of Platform::FileSystem, and
 * asks a native library whether a file exists. Text loads pass through DecodeTextWithMark, and
 * text saves pass through EncodeText and end in SaveFileByte. The tree operations share one
 * scheme: normalise the source folder, list its files, strip a prefix from each path and join the
 * rest to the destination with PathUtil::CombinePath. The stripped rest has to be relative,
 * because CombinePath lets a rooted part replace everything before it.
 */
#include "framework/core/utility/FileUtil.h"

#include <cerrno>
#include <filesystem>
#include <stdexcept>

#include <sys/stat.h>
#include <unistd.h>

#include "framework/core/utility/PathUtil.h"
#include "framework/core/utility/StreamUtils.h"
#include "platform/io/FileStream.h"
#include "platform/io/FileSystem.h"
#include "platform/io/IOException.h"
#include "platform/log/Log.h"
#include "platform/natives/fileutil/VorexNativeFileUtil.h"
#include "platform/nativeload/NativeEntry.h"
#include "platform/nativeload/NativeLibrary.h"

namespace fs = std::filesystem;
namespace FileSystem = Platform::FileSystem;
using Vorex::Framework::PathUtil;

namespace Vorex::Core {

namespace {

constexpr const char* kAllFiles = "*";

// ".meta" when the file name's extension is exactly that.
bool IsMetaFile(const std::string& path) {
    // Only the last path part is examined, so a dot in a folder name does not count:
    // "x.meta/readme" is no meta file, nor is "a.meta.txt", whose extension is ".txt". The
    // comparison is case-sensitive.
    const auto slash = path.rfind('/');
    const std::string_view name = std::string_view(path).substr(slash == std::string::npos ? 0 : slash + 1);
    const auto dot = name.rfind('.');
    return dot != std::string_view::npos && name.substr(dot) == FileUtil::kMetaExtension;
}

// The folder as given, "\" turned to "/" and trailing separators dropped (the root stays "/").
std::string NormaliseFolder(const std::string& folder) {
    std::string result = PathUtil::FormatPathSeparator(folder);
    // The size test keeps "/" from becoming empty; "a/b//" becomes "a/b". ParentPrefix relies on
    // this, since a trailing separator would make it return the whole folder instead of the
    // parent.
    while (result.size() > 1 && result.back() == '/')
        result.pop_back();
    return result;
}

// `file` with `prefix` removed once from its start (prefix ends with "/" or is empty).
std::string StripPrefix(const std::string& file, const std::string& prefix) {
    return file.starts_with(prefix) ? file.substr(prefix.size()) : file;
}

// Everything up to and including the last "/" of `folder`: the source folder's parent with its separator.
std::string ParentPrefix(const std::string& folder) {
    // "a/b" gives "a/", and "b" gives an empty prefix, which StripPrefix then leaves without
    // effect.
    const auto slash = folder.rfind('/');
    return slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
}

bool IsSymlink(const std::string& path) {
    // lstat looks at the link itself, where stat would report on its target. A path that cannot be
    // examined counts as no link.
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool IsEmptyFolder(const std::string& path) {
    std::error_code ec;
    const bool empty = fs::is_empty(path, ec);
    if (ec)
        Platform::ThrowIOError(ec.value(), "DeleteEmptyDirectory", path, true);
    return empty;
}

// Children are handled before their parent is tested, so a folder that held only empty folders is
// itself empty by then. With root/a/b and nothing else, b goes first, then a; the folder passed in
// is never tested, which is how the root survives. A folder holding a link is not empty and stays.
void DeleteEmptyBelow(const std::string& folder) {
    for (const std::string& child : FileSystem::GetDirectories(folder, kAllFiles, false)) {
        if (IsSymlink(child)) // never walk into (or delete through) a link
            continue;
        DeleteEmptyBelow(child);
        if (IsEmptyFolder(child))
            FileSystem::DeleteDirectory(child, false);
    }
}

} // namespace

// The count must be 2 before the bytes are compared, so a one-byte or empty stream falls through
// to UTF-8. A UTF-8 mark (EF BB BF) matches neither pair and gives UTF-8 too, with its first two
// bytes already consumed.
TextEncoding FileUtil::GetFileEncodingType(Platform::Stream& fileStream) {
    std::uint8_t head[2] = {0, 0};
    const std::int32_t read = StreamUtils::ReadBytes(fileStream, head, 2);
    if (read == 2 && head[0] == 0xFE && head[1] == 0xFF)
        return TextEncoding::UTF16BE;
    if (read == 2 && head[0] == 0xFF && head[1] == 0xFE)
        return TextEncoding::UTF16LE;
    return TextEncoding::UTF8;
}

std::int64_t FileUtil::GetFileLength(const std::string& filename) {
    struct stat st {};
    if (::stat(filename.c_str(), &st) != 0)
        Platform::ThrowIOError(errno, "GetFileLength", filename);
    // stat succeeds on a folder, so it is turned away explicitly and reported like a missing file.
    if (S_ISDIR(st.st_mode))
        Platform::ThrowIOError(ENOENT, "GetFileLength", filename);
    return static_cast<std::int64_t>(st.st_size);
}

std::string FileUtil::LoadFileText(const std::string& filename) {
    return LoadFileText(filename, TextEncoding::UTF8);
}

std::string FileUtil::LoadFileText(const std::string& filename, TextEncoding encoding) {
    return DecodeTextWithMark(FileSystem::ReadAllBytes(filename), encoding);
}

std::vector<std::uint8_t> FileUtil::LoadFileBytes(const std::string& filename) {
    return FileSystem::ReadAllBytes(filename);
}

std::vector<std::string> FileUtil::LoadAllLines(const std::string& filename) {
    return SplitLines(LoadFileText(filename));
}

std::vector<std::string> FileUtil::LoadAllLines(const std::string& filename, TextEncoding encoding) {
    return SplitLines(LoadFileText(filename, encoding));
}

void FileUtil::SaveFileText(std::string_view content, const std::string& filename) {
    SaveFileByte(EncodeText(content, TextEncoding::UTF8, false), filename);
}

void FileUtil::SaveFileText(std::string_view content, const std::string& filename, TextEncoding encoding) {
    // The last argument asks for a byte-order mark: true for the UTF-16 forms, false for UTF-8.
    SaveFileByte(EncodeText(content, encoding, encoding != TextEncoding::UTF8), filename);
}

// {"a", "b"} is written as "a\nb\n"; an empty list gives an empty file.
void FileUtil::SaveFileText(const std::vector<std::string>& contentList, const std::string& filename) {
    std::string text;
    for (const std::string& line : contentList) {
        text += line;
        text += '\n';
    }
    SaveFileText(text, filename);
}

void FileUtil::SaveFileByte(std::span<const std::uint8_t> bytes, const std::string& filename) {
    FileSystem::WriteAllBytes(filename, bytes);
}

void FileUtil::AppendAllLines(const std::string& filename, const std::vector<std::string>& contents) {
    std::string text;
    for (const std::string& line : contents) {
        text += line;
        text += '\n';
    }
    // Encoded without a mark, because the bytes may land in the middle of an existing file. All
    // lines are joined first and go out in a single write.
    const std::vector<std::uint8_t> bytes = EncodeText(text, TextEncoding::UTF8, false);
    Platform::FileStream out(filename, Platform::FileMode::Append);
    out.Write(bytes);
    out.Close();
}

void FileUtil::DeleteFile(const std::string& filename) {
    if (FileSystem::Exists(filename))
        FileSystem::Delete(filename);
}

bool FileUtil::EnsureFolder(const std::string& filepath) {
    // Only "/" separates here; a backslash is taken as part of a name. "a/b/c.txt" gives the
    // folder "a/b", and so does "a/b/", since everything before the last separator counts as
    // folder.
    const auto slash = filepath.rfind('/');
    if (slash == std::string::npos || slash == 0)
        return true; // no folder part, or the root
    const std::string folder = filepath.substr(0, slash);
    if (FileSystem::DirectoryExists(folder))
        return true;
    try {
        FileSystem::CreateDirectory(folder);
    } catch (const Platform::UnauthorizedAccessException&) {
        Platform::Log::Error(kEnsureFolderDenied);
        return false;
    }
    return true;
}

void FileUtil::ClearFolder(const std::string& path) {
    // Deletion and creation must use the same normalised name, so that "a\b/" and "a/b" mean one
    // folder throughout.
    const std::string folder = NormaliseFolder(path);
    if (FileSystem::DirectoryExists(folder))
        FileSystem::DeleteDirectory(folder, true);
    FileSystem::CreateDirectory(folder);
}

std::vector<std::string> FileUtil::GetFiles(const std::string& path, const std::string& searchPattern,
                                            bool includeSubDir) {
    return FileSystem::GetFiles(path, searchPattern, includeSubDir);
}

void FileUtil::CreateFileWithText(const std::string& filepath, std::string_view content) {
    // The result is not examined: when the folder could not be made, the write below raises its
    // own error.
    EnsureFolder(filepath);
    SaveFileText(content, filepath);
}

void FileUtil::MoveFile(const std::string& sourceFileName, const std::string& destFileName, bool overwrite) {
    if (!FileSystem::Exists(destFileName)) {
        EnsureFolder(destFileName);
        FileSystem::Move(sourceFileName, destFileName, false);
    } else if (overwrite) {
        // Move is called with overwriting off, so the existing target has to go first. Its folder
        // is known to exist, so EnsureFolder is not needed in this branch.
        FileSystem::Delete(destFileName);
        FileSystem::Move(sourceFileName, destFileName, false);
    }
}

void FileUtil::CopyFile(const std::string& sourceFileName, const std::string& destFileName, bool overwrite) {
    if (!FileSystem::Exists(destFileName)) {
        EnsureFolder(destFileName);
        FileSystem::Copy(sourceFileName, destFileName, false);
    } else if (overwrite) {
        FileSystem::Delete(destFileName);
        FileSystem::Copy(sourceFileName, destFileName, false);
    }
}

void FileUtil::MoveDirectory(const std::string& sourceDirName, const std::string& destDirName, bool overwrite,
                             bool moveMeta) {
    const std::string source = NormaliseFolder(sourceDirName);
    // For source "a/b" the prefix is "a/", so "a/b/c/d.txt" becomes "b/c/d.txt" and lands in
    // destDirName/b/c/d.txt. Keeping "b" in the path is what recreates the source folder under the
    // destination.
    const std::string parentPrefix = ParentPrefix(source);
    for (const std::string& file : FileSystem::GetFiles(source, kAllFiles, true)) {
        if (!moveMeta && IsMetaFile(file))
            continue;
        MoveFile(file, PathUtil::CombinePath(destDirName, StripPrefix(file, parentPrefix)), overwrite);
    }
    FileSystem::DeleteDirectory(source, true);
}

void FileUtil::CopyFilesInDirectory(const std::string& sourceDirName, const std::string& destDirName, bool overwrite,
                                    bool copyMeta) {
    const std::string source = NormaliseFolder(sourceDirName);
    for (const std::string& file : FileSystem::GetFiles(source, kAllFiles, true)) {
        if (!copyMeta && IsMetaFile(file))
            continue;
        // Stripping the file's own parent leaves the bare name, so "s/x/a.txt" and "s/y/a.txt"
        // share one target. With `overwrite` the later one in the list wins; without it the second
        // copy raises.
        const std::string target = PathUtil::CombinePath(destDirName, StripPrefix(file, ParentPrefix(file)));
        EnsureFolder(target);
        Platform::Log::Info(file + " " + target);
        FileSystem::Copy(file, target, overwrite);
    }
}

void FileUtil::CopyDirectory(const std::string& sourceDirName, const std::string& destDirName, bool overwrite,
                             bool copyMeta, std::string_view newDirName) {
    const std::string source = NormaliseFolder(sourceDirName);
    const std::string parentPrefix = ParentPrefix(source);
    // The root already ends with its separator; adding another would give "//", which no listed
    // path starts with, and nothing would be stripped.
    const std::string sourcePrefix = source == "/" ? source : source + "/";
    for (const std::string& file : FileSystem::GetFiles(source, kAllFiles, true)) {
        if (!copyMeta && IsMetaFile(file))
            continue;
        // For "a/b/c/d.txt" from source "a/b", the first form gives destDirName/b/c/d.txt. With
        // the new name "n" the source folder's own name is stripped as well, giving
        // destDirName/n/c/d.txt.
        const std::string target =
            newDirName.empty() ? PathUtil::CombinePath(destDirName, StripPrefix(file, parentPrefix))
                               : PathUtil::CombinePath(destDirName, newDirName, StripPrefix(file, sourcePrefix));
        EnsureFolder(target);
        Platform::Log::Info(file + " " + target);
        FileSystem::Copy(file, target, overwrite);
    }
}

void FileUtil::DeleteEmptyDirectory(const std::string& rootDirectory, bool /*isMetaFileIgnored*/) {
    DeleteEmptyBelow(NormaliseFolder(rootDirectory));
}

namespace {

// The constant names the same entry point that the binding resolves from VorexNativeFileUtil.h.
static_assert(std::string_view(FileUtil::kIsFileExistEntryPoint) == "IsFileExist");

// Bound on first use and kept for the life of the process (the loader keeps the library loaded). A failed
// binding raises and leaves the entry unset, so a later call tries again.
auto BindIsFileExist() {
    static const auto entry =
        VOREX_NATIVE_ENTRY(*Platform::NativeLibrary::Load(FileUtil::NativeFileUtilLibraryName), IsFileExist);
    return entry;
}

} // namespace

bool FileUtil::NativeIsFileExist(std::span<const std::string> pathParts, std::int32_t /*pathPartsCount*/) {
    // Binding comes first, so a missing library raises even when a path part is invalid.
    const auto isFileExist = BindIsFileExist();
    // The texts are already UTF-8; the native side gets pointers to them and a closing null pointer.
    std::vector<const char*> parts;
    // One slot more than the parts, for the closing null pointer.
    parts.reserve(pathParts.size() + 1);
    for (const std::string& part : pathParts) {
        // A C string ends at its first NUL, so the native side would see a shortened part and
        // answer for a different path.
        if (part.find('\0') != std::string::npos)
            throw std::invalid_argument("NativeIsFileExist: a path part holds a NUL byte");
        parts.push_back(part.c_str());
    }
    parts.push_back(nullptr);
    // The count leaves out the closing null pointer. The pointers borrow from `pathParts` and are
    // valid only while its strings live unchanged.
    return isFileExist(parts.data(), static_cast<std::int32_t>(pathParts.size())) == 1;
}

// Differs from an empty span, for which the native side gets a real array holding just the closing
// null pointer.
bool FileUtil::NativeIsFileExist(std::nullptr_t, std::int32_t /*pathPartsCount*/) {
    return BindIsFileExist()(nullptr, 0) == 1;
}

bool FileUtil::NativeSetReadOnlyPermission2File(const std::string&) {
    return false;
}
bool FileUtil::NativeSetReadOnlyPermission2FolderRecursion(const std::string&) {
    return false;
}
bool FileUtil::NativeSetReadWritePermission2File(const std::string&) {
    return false;
}
bool FileUtil::NativeSetReadWritePermission2FolderRecursion(const std::string&) {
    return false;
}

} // namespace Vorex::Core
