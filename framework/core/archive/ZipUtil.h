// framework/core/archive/ZipUtil.h
//
// ZipUtil — packs a folder tree into a zip archive of stored (uncompressed) entries, and unpacks one entry or all
// entries of a zip archive into a folder. Offered to the hot-loaded game code and tools; the framework itself
// does not call it.
//
// Entry names are the files' paths relative to the packed folder, with "/" after each folder name, whether or
// not the folder was given with a trailing separator, so an archive packed here unpacks to the same tree.
// Folders get no entries of their own. Packing never raises (failures are logged); unpacking raises.
// Threads: stateless; any thread.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace Vorex::Core {

// Large-archive (zip64) records: never, always, or only for an entry that needs them.
enum class UseZip64 { Off, On, Dynamic };

class ZipUtil {
public:
    static constexpr const char* kPackFailedFormat = "ZipUtil.ZipFileFromDirectoryExceptInvalidFileTypes with srcName "
                                                     "{0}, destName {1} failed with exception :\n {2}";
    static constexpr const char* kEntryMissingPrefix = "目标文件: ";
    static constexpr const char* kEntryMissingSuffix = " 不存在";
    static constexpr const char* kMiniGameOnlyMessage = "Function Invalid On Current Platform,Only Valid For MiniGame";

    // Pack the whole tree (records Dynamic unless given).
    static void ZipFileFromDirectory(const std::string& sourceDirectoryName,
                                     const std::string& destinationArchiveFileName);
    static void ZipFileFromDirectory(const std::string& sourceDirectoryName,
                                     const std::string& destinationArchiveFileName, UseZip64 useZip64);
    static void ZipFileFromDirectoryExceptInvalidFileTypes(const std::string& sourceDirectoryName,
                                                           const std::string& destinationArchiveFileName);
    // Leaves out every file whose full path ends with one of the non-empty texts (for example ".meta").
    static void ZipFileFromDirectoryExceptInvalidFileTypes(const std::string& sourceDirectoryName,
                                                           const std::string& destinationArchiveFileName,
                                                           const std::vector<std::string>& invalidFileTypes);
    // The full form: creates or replaces the archive; subfolders (listing order) before a folder's own files.
    // `invalidFileTypes` may be null. Any failure is logged with kPackFailedFormat; the partly written archive stays.
    static void ZipFileFromDirectoryExceptInvalidFileTypes(const std::string& sourceDirectoryName,
                                                           const std::string& destinationArchiveFileName,
                                                           const std::vector<std::string>* invalidFileTypes,
                                                           UseZip64 useZip64);

    // Unpacks every entry (no name) or the entry whose full name is `entryFullName` to destPath + entry name (no
    // separator is inserted: give destPath with its trailing "/"). Entries with an absolute name or a ".." part
    // are skipped. A name the archive lacks logs kEntryMissingPrefix + name + kEntryMissingSuffix at error level
    // and unpacks nothing. Raises Platform::FileNotFoundException for a missing archive and Platform::IOException
    // for anything unreadable (not a zip, corrupt data, an encrypted entry); files finished before stay, and a
    // file is only ever seen complete under its name.
    static void ExtractFileFormZipArchive(const std::string& archiveFileName, const std::string& destPath,
                                          const std::optional<std::string>& entryFullName = std::nullopt);

    // Not available on this platform: always raises VorexException(kMiniGameOnlyMessage).
    static void ExtractFileFormZipArchiveInMiniGame(std::span<const std::uint8_t> bytes,
                                                    const std::string& virtualExtractPath,
                                                    const std::optional<std::string>& entryFullName = std::nullopt);
};

} // namespace Vorex::Core
