// framework/core/filesystem/InnerPackage.h
//
// InnerPackage — the read-only built-in package: what ships inside the application package under
// "assets/". It answers, by virtual path ("VorexSetting/BuildinSetting/FileSystemSettingConfig.json"),
// whether a file exists, opens and reads it, tells its length and where it really lies. Four storage forms:
//   1. files packed into combined content files, listed in the index "_vfileIndexV2.fb" (VFileIndex);
//   2. entries of the base archive at Application::DataPath() (the package, or a main expansion file);
//   3. entries of the install-time split archive "split_install_time.apk" beside it (app bundles);
//   4. the patch expansion file beside a main expansion file ("patch" + the main file's name after its
//      first four characters), which, when present, holds content file 0 itself: its packed files are
//      read from it at their offsets.
// Lookups try the index first, then the base archive, then the split archive. Every lookup turns "\" into
// "/" first. A packed file whose range runs past its content file, a content file that is in no archive,
// and a name that would leave the package are refused with an error log, never read.
// Errors: misses log at error level and return none (0 for sizes); a damaged archive read raises the
// platform's IOException. Init raises (archive missing or unreadable, index missing or refused).
// Threads: Init (and Reset) run on the main thread before any reader exists; afterwards the state is
// read-only and every read operation may be called from any thread at once.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/filesystem/VFileEntry.h"
#include "platform/io/Stream.h"

namespace Vorex::Core::FileSystem {

// What Init needs from the settings of the file system.
struct InnerPackageSettings {
    // The build is an app bundle (install-time assets in the split archive).
    bool isAAB = false;
    // Read once the archives are open and before the index loads, so that it may read the settings file
    // from the package itself; unset means the setting's default, true.
    std::function<bool()> isCombineFile;
};

class InnerPackage {
public:
    static constexpr const char* kRootBeforeInit = "Assets/";
    static constexpr const char* kSplitApkName = "split_install_time.apk";
    static constexpr const char* kBaseApkMarker = "base.apk!";
    static constexpr const char* kSplitApkMarker = "split_install_time.apk!";
    static constexpr const char* kExpansionSuffix = "obb";
    static constexpr const char* kPatchPrefix = "patch";
    // {0} virtual path.
    static constexpr const char* kCantFindFile = "Can't find file \"{0}\" in archive or vfileContent.";
    // {0} content file entry name.
    static constexpr const char* kCantFindContentFile = "Can't find file \"{0}\" in archive.";
    static constexpr const char* kHasDirectory = "HasDirectory";
    // {0} virtual path, {1} offset, {2} length, {3} content file, {4} its size.
    static constexpr const char* kPackedFileOutOfRange =
        "Packed file \"{0}\" (offset {1}, length {2}) runs past the end of its content file \"{3}\" ({4} bytes).";
    // {0} index file name.
    static constexpr const char* kIndexMissing = "File index \"{0}\" is missing from the package.";

    // Opens the archives, finds the split archive and the patch expansion file, and loads the index when
    // the combined content files are in use. Replaces any earlier state.
    static void Init(const InnerPackageSettings& settings = {});
    // Back to the state before Init (root "Assets/", nothing open). For tests.
    static void Reset();

    static bool ExistsFile(std::string_view virtualPath);
    // True for a path that the index holds (as a file), or an archive directory entry ("dir" and "dir/"
    // both match the entry "assets/dir/").
    static bool ExistsDirectory(std::string_view virtualPath);
    // The caller owns the stream. A packed file comes as a SubStream; none when the file is nowhere.
    static std::unique_ptr<Platform::Stream> OpenReadStream(std::string_view virtualPath);
    static std::optional<std::vector<std::uint8_t>> ReadAllBytes(std::string_view virtualPath);
    // 0, logged, when the file is nowhere.
    static std::int64_t GetFileSize(std::string_view virtualPath);
    // Built-in root + virtualPath, nothing else changed.
    static std::string GetFullPath(std::string_view virtualPath);
    // For a full path under the built-in root that names a packed file: the file that really holds it
    // (the content file's full path, or the patch expansion file) and the packed file's offset in it, so
    // that a loader can read it in place; true. Otherwise filePath = bundlePath, offset = 0, false.
    static bool TryGetFileEntry(std::string_view bundlePath, std::string& filePath, std::uint64_t& offset);
    static bool IsInnerPath(std::string_view path);
    static bool IsCombineFile();

    // The built-in root, always ending with "/".
    static std::string InnerRoot();
    static bool IsAAB();
    // The patch expansion file in use, if any.
    static std::optional<std::string> PatchExpansionPath();
    // Index lookup ("\" to "/"); false with a zeroed entry when there is no index or no such path.
    static bool TryGetIndexEntry(std::string_view virtualPath, VFileEntry& entry);
    static bool IndexContains(std::string_view virtualPath);
    // "assets/" + path.
    static std::string ToArchiveEntryName(std::string_view path);
    // `dataPath` with its last path component replaced by "split_install_time.apk".
    static std::string GetSplitApkPath(std::string_view dataPath);
    // For a data path ending with "obb": its folder + "/patch" + its file name from the fifth character on;
    // none otherwise.
    static std::optional<std::string> GetPatchExpansionCandidate(std::string_view dataPath);
};

} // namespace Vorex::Core::FileSystem
