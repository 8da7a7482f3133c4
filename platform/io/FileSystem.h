// platform/io/FileSystem.h
//
// Whole-file and folder helpers over the real file system. Every failure is raised as the
// IOException family through ThrowIOError (missing file -> FileNotFoundException, missing folder ->
// DirectoryNotFoundException, denial or read-only file system -> UnauthorizedAccessException, full
// disk -> IOException(HResult::DiskFull)). Paths are UTF-8, joined with "/".
// Threads: stateless; any thread.
#pragma once
#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace Platform::FileSystem {

// True when `path` names an existing file (anything but a folder). Never raises.
bool Exists(const std::string& path);
// True when `path` names an existing folder. Never raises.
bool DirectoryExists(const std::string& path);

// Creates the folder and every missing parent. An existing folder is no error; a file in the way is.
void CreateDirectory(const std::string& path);
// Deletes a file. A missing file is no error; a missing folder on the way raises DirectoryNotFound.
void Delete(const std::string& path);
// Deletes a folder: an empty one, or with everything below it when `recursive` (symbolic links are
// removed, never followed). A missing folder raises DirectoryNotFoundException.
void DeleteDirectory(const std::string& path, bool recursive = false);
// Moves (renames) a file; across file systems it copies and deletes. An existing target raises
// IOException(HResult::FileExists) unless `overwrite`.
void Move(const std::string& source, const std::string& target, bool overwrite = false);
// Copies a file. An existing target raises IOException(HResult::FileExists) unless `overwrite`.
void Copy(const std::string& source, const std::string& target, bool overwrite = false);

std::vector<std::uint8_t> ReadAllBytes(const std::string& path);
// The same bytes in a string (for text kept as read, without a second copy).
std::string ReadAllText(const std::string& path);
// Sets the file's last-access time to now (its modification time stays). Raises the IOException family.
void SetLastAccessTimeNow(const std::string& path);
// Creates or replaces the file with `bytes` (not atomic: see ReplaceAtomically).
void WriteAllBytes(const std::string& path, std::span<const std::uint8_t> bytes);
// Replaces the file with `bytes` so that a reader or a crash sees either the old or the new content:
// writes a temporary file in the same folder, syncs it, renames it over `path`, syncs the folder (replaces
// running at once in one folder share that sync: each returns after a sync begun after its own rename).
// On failure the temporary file is removed, the old file is left as it was, and the error is raised.
// The temporary is "<path>.tmp-<process id>-<n>". A writer killed before its rename leaves it behind: the first
// replace in that folder by a later process removes every such temporary whose writer no longer runs (never a
// live writer's, never any other file).
void ReplaceAtomically(const std::string& path, std::span<const std::uint8_t> bytes);

// Files of the folder whose name matches `pattern` ('*' any run, '?' one character, nothing else
// special), from all subfolders too when `recursive`; full paths ("dir/sub/name"), sorted.
// Symbolic links to folders are not followed. A missing folder raises DirectoryNotFoundException.
std::vector<std::string> GetFiles(const std::string& directory, const std::string& pattern = "*",
                                  bool recursive = false);
// Folders below `directory` whose name matches `pattern`, the same way.
std::vector<std::string> GetDirectories(const std::string& directory, const std::string& pattern = "*",
                                        bool recursive = false);
// True when `name` matches the wildcard `pattern` as GetFiles uses it.
bool MatchesPattern(const std::string& name, const std::string& pattern);

// Bytes available to an unprivileged writer on the file system holding `path` (statvfs).
std::int64_t FreeSpace(const std::string& path);
// Size in bytes of the file system holding `path` (statvfs).
std::int64_t TotalSpace(const std::string& path);

// The file's last-write time (statx). Raises the IOException family for a missing or unreadable file.
std::chrono::system_clock::time_point GetLastWriteTime(const std::string& path);
// The file's creation (birth) time from statx; where the file system keeps none, the last-write time stands in.
std::chrono::system_clock::time_point GetCreationTime(const std::string& path);

} // namespace Platform::FileSystem
