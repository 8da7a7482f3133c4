// framework/core/filesystem/VFileSystem.h
//
// VFileSystem — every file of the game by virtual path: a package-relative path with "/" separators such as
// "VorexSetting/BuildinSetting/FileSystemSettingConfig.json". A virtual path may exist twice: as a writable copy
// in the writable package (OuterPackage) and as a read-only file in the built-in package (InnerPackage). Reads
// and lookups walk a stack of file sources (Sources(), a FileSourceStack): the writable package first, the
// built-in package second, whatever form the built-in package stores a file in; a patch layer or a chunk
// file is one more source mounted there. Writes always go to the writable package.
//
//     if (VFileSystem::ExistsFile("VorexSetting/a.json"))
//         std::string text = VFileSystem::ReadAllText("VorexSetting/a.json");
//     VFileSystem::WriteBytes("Bundles/x.bin", bytes);   // atomic: readers see the old or the new file
//
// - Operations that take a virtual path raise Collections::ArgumentNullException ("virtualPath") for an empty
//   one (DeleteFile, EnsureFolder, MoveOuterPackageFile and the settings-path helpers excepted), and
//   VirtualPathRefused for one with a ".." part or a NUL byte, or whose writable real path leaves the writable
//   root once the symbolic links inside it are followed: nothing here ever reads or writes outside the two
//   packages.
// - Before OuterPackage::Init the writable package has no root: writable lookups find nothing and reads come
//   from the built-in package.
// - WriteAllText and WriteBytes replace the writable copy through a temporary file in the same folder and a
//   rename, so a reader or a crash sees either the old or the complete new file.
// - MoveFileOnNextLanch records moves (real paths under the app's writable folder, Application::
//   PersistentDataPath) in "FileMoveRecorder.bytes" at the writable package's root;
//   ApplyPendingMoves replays them at the next launch. The record is replaced atomically too, so a failure
//   while recording never loses the moves already recorded.
// Errors of the platform file system (denied access, full disk) reach the caller unchanged.
// Threads: any thread. Only MoveFileOnNextLanch locks (it serialises writers of the move record); concurrent
// writes of one virtual path are not coordinated.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/utility/TextEncoding.h"
#include "platform/io/FileStream.h"
#include "platform/io/Stream.h"

namespace Vorex::Core::FileSystem {

class FileSourceStack;

class VFileSystem {
public:
    // Marker that the version clean-up creates and the asset manager deletes once it has cleaned its files.
    static constexpr const char* AssetModuleDeleteRedundantFileMarkFilePath = "VorexSetting/DeleteRedundantFile_Asset";
    // The move record, a direct child of the writable root.
    static constexpr const char* kMoveRecordFileName = "FileMoveRecorder.bytes";
    static constexpr const char* kVorexSettingFolder = "VorexSetting/";
    static constexpr const char* kBuildinSettingFolder = "VorexSetting/BuildinSetting/";
    static constexpr const char* kInApkSettingFolder = "VorexSetting/Resources/";
    static constexpr const char* kEditorSettingFolder = "Assets/VorexSetting/EditorSetting/";
    static constexpr const char* kNoInnerFile = "no inner file ";
    static constexpr const char* kModeAccessMismatch = "'fileMode' and 'fileAccess' do not cooperate.";
    // {0} the normalised path.
    static constexpr const char* kNotAValidFullPath = "'{0}' is not a valid full path!";

    // The marker files that the version clean-up re-creates.
    static const std::vector<std::string>& MarkerFiles();

    // Settings folder paths: plain concatenation, no check.
    static std::string GetVorexSettingPath(std::string_view fileName);
    static std::string GetBuildinSettingPath(std::string_view fileName);
    static std::string GetInApkSettingPath(std::string_view fileName);
    static std::string GetEditorSettingPath(std::string_view fileName);
    static std::string GetRealVorexSettingPath(std::string_view fileName);

    // The sources every read and lookup walks. It starts with the writable package
    // (FileSourceStack::kWritablePackagePriority) above the built-in package (kBuiltinPackagePriority).
    static FileSourceStack& Sources();
    // Back to only the two package sources, as at start. Not while other threads read.
    static void InstallPackageSources();

    // Lookup and resolution.
    static bool ExistsFile(std::string_view virtualPath);
    static bool ExistsDirectory(std::string_view virtualPath);
    static bool Exists(std::string_view virtualPath);
    // The real path from the first source that holds the file (the writable copy, else the built-in full
    // path); the writable path (where a write would create it) when none does.
    static std::string GetRealPath(std::string_view virtualPath);
    static std::string GetAssetsFolderRealPath(std::string_view virtualPath);
    // The path after "<data path>/" when the (normalised) full path starts with it. Raises
    // ArgumentNullException ("realPath") for an empty path, ArgumentException kNotAValidFullPath otherwise.
    static std::string GetInnerVirtualPath(std::string_view fullPath);
    // The build splits its content into expansion files (InApkSetting, loaded on every call).
    static bool IsObbBuild();

    // Reading. The caller owns the stream.
    // Read access: the first source's stream (the writable copy in open mode with shared reading, the
    // built-in stream), else none.
    // Write or read-write: the writable path, its folder created first. A create-like mode with read access
    // raises ArgumentException kModeAccessMismatch.
    static std::unique_ptr<Platform::Stream> OpenFile(std::string_view virtualPath, Platform::FileMode fileMode,
                                                      Platform::FileAccess fileAccess);
    // None, with kNoInnerFile + path logged, when no source holds the file.
    static std::optional<std::vector<std::uint8_t>> ReadAllBytes(std::string_view virtualPath);
    // Raise Platform::FileNotFoundException naming the virtual path when no source holds the file.
    // A byte-order mark in the file wins over `encoding`.
    static std::string ReadAllText(std::string_view virtualPath);
    static std::string ReadAllText(std::string_view virtualPath, TextEncoding encoding);
    static std::vector<std::string> ReadAllLines(std::string_view virtualPath, TextEncoding encoding);

    // Writing, always in the writable package.
    static void WriteAllText(std::string_view virtualPath, std::string_view content);
    static void WriteBytes(std::string_view virtualPath, std::span<const std::uint8_t> bytes);
    static void CreateDirectory(std::string_view virtualPath);
    // Creates the writable folder of the part before the last "/" when that "/" is not the first character.
    static void CreateParentDirectory(std::string_view virtualPath);
    static void EnsureFolder(std::string_view virtualPath);
    // The writable copy only; the built-in file is untouched.
    static void DeleteFile(std::string_view virtualPath);
    static void DeleteFileFullPath(const std::string& fullPath);
    // Only when the writable copy of the source exists: moves it to the destination's writable path
    // (replacing an existing destination only when overWrite).
    static void MoveOuterPackageFile(std::string_view sourceVirtualPath, std::string_view destinationVirtualPath,
                                     bool overWrite);
    // Records a move of real paths (both under the app's writable folder, else VirtualPathRefused) for the next
    // launch.
    static void MoveFileOnNextLanch(const std::string& src, const std::string& dest);
    // At the next launch the writable package is emptied of everything not retained.
    static void ClearAllCacheFiles();
    // Starts the background check of the writable package against its checksum records. Needs the checker
    // to be installed (SetOuterPackageChecker); without one, onFinish is never called and an error is logged.
    using CheckFinish = std::function<void(std::int32_t result)>;
    using CheckProcess = std::function<void(std::int32_t index, std::int32_t total)>;
    static void CheckOuterPackageFile(CheckFinish onFinish, std::int32_t checkType, CheckProcess onProcess);
    using OuterPackageChecker = std::function<void(CheckFinish, std::int32_t, CheckProcess)>;
    static void SetOuterPackageChecker(OuterPackageChecker checker);
    static void InitCDNUrl(std::string_view url);

    // Launcher step: replays the move record of the previous run, then deletes it. Failures are logged and the
    // launch goes on (the record then stays for the next launch); a pair that leaves the app's writable folder
    // is logged and skipped.
    static void ApplyPendingMoves();
};

} // namespace Vorex::Core::FileSystem
