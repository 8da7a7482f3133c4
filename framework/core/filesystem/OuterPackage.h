// framework/core/filesystem/OuterPackage.h
//
// OuterPackage — the writable package: the folder "OuterPackage" under the app's persistent data folder, holding
// downloaded and patched files, writable copies of built-in files and the framework's records under the same
// virtual paths as the built-in package. It maps virtual paths to real paths (through an optional redirect
// table), copies files out of the built-in package, and keeps itself consistent with the installed build:
//   - first launch: the build's version is stored, nothing is deleted;
//   - a requested full clean-up (ForceDeleteOutPackageFilesOnNextLaunch): everything not retained is deleted,
//     then every framework preference key;
//   - a changed build: what the new build no longer needs is deleted (files under the check folders whose two
//     checksum records agree, and that the new built-in package does not carry, survive);
//   - once per build, the configured files are copied out of the built-in package.
// The launcher runs ProcessOutPackageContent and CopyFileInner2Outer and ORs their launch-error bits.
//
// Paths that come from files (settings, copy lists, checksum records) are resolved with VirtualPath before
// anything is written or deleted; an entry that would leave the writable root is logged and skipped. A copy
// replaces its target through "<target>.copyTemp" and one rename: a failure at any point leaves the old file
// whole, and the built-in stream is closed on every path.
// Threads: the launcher steps and registrations run on the main thread before the framework starts.
// CopyFromInternal with a caller's buffer may run on any thread; the one-argument form shares one buffer and
// must not run on two threads at once. The redirect table is built before concurrent use.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "framework/core/base/Delegate.h"
#include "framework/core/filesystem/FileSystemSettingConfig.h"

namespace Vorex::Core::FileSystem {

class RedundantFileCheckSumInfo;

class OuterPackage {
public:
    static constexpr const char* kOuterFolderName = "OuterPackage";
    static constexpr const char* kCopyTempSuffix = ".copyTemp";
    static constexpr std::size_t kCopyBufferSize = 131072;
    static constexpr std::size_t kLaunchCopyBufferSize = 2048;
    // Log texts: kNotExistPrefix + path + kNotExistSuffix; kCopyFailedPrefix + path + "," + failure text.
    static constexpr const char* kNotExistPrefix = "Try Copy File(";
    static constexpr const char* kNotExistSuffix = ") To OuterPackage,But It's Not Exist.";
    static constexpr const char* kCopyFailedPrefix = "CopyFromInternal: ";
    // {0} the failure.
    static constexpr const char* kCopyListInvokeFailed =
        "GetInner2OuterFileList DynamicInvoke failed , please check the delegate registed :\n {0}";
    static constexpr const char* kInner2OuterJsonFailed =
        "读取Inner2Outer列表的json文件失败，请检查Vorex->FileSystem->FileSystemSettingWindows "
        "添加要拷贝到包外的文件配置里配置的json格式是否正确";
    // {0} index in InnerToOuterJsonList, {1} the file's JSON text.
    static constexpr const char* kInner2OuterJsonEmpty =
        "FileSystemSetting.InnerToOuterJsonList[{0}]:{1}中没有识别到需要复制的文件，请确认并移除该配置";

    // Launch results (the matching VorexLaunchErrorFlag bits).
    static constexpr std::int32_t kClearOutPackageError = 1;
    static constexpr std::int32_t kCoverlyInstallationError = 2;
    static constexpr std::int32_t kCopyFileInnerToOuterError = 4;

    using PathListFunc = Delegate<std::optional<std::vector<std::string>>()>;
    using CopyListFunc = Delegate<std::optional<std::vector<Inner2OuterFileConfigItem>>()>;
    using AfterClearFunc = Delegate<void()>;
    using VersionQuery = std::function<std::string()>;

    // Paths and lookups.
    // Sets the root (persistent data path + "/OuterPackage") and creates it when missing.
    static void Init();
    static bool IsInitialized();
    static std::string GetRootPath();
    // Redirect table entry (key with "\" turned into "/"), else root + "/" + virtualPath unchanged. Before Init
    // the root is empty: callers check IsInitialized.
    static std::string GetRealPath(std::string_view virtualPath);
    // From the redirect table when there is one (no disk access), else whether a file exists at GetRealPath.
    static bool Exists(std::string_view virtualPath);
    static bool IsFileExistByPathParts(std::span<const std::string> pathParts);
    // Builds the redirect table from the files on disk when the settings' useOuterDict is set.
    static void InitOuterFileList();
    static void AddToOuterFileList(std::string_view relativePath);
    static bool HasOuterFileList();
    // Deletes the root with everything in it.
    static void Clear();
    static bool IsOverrideInstall();
    static void SetIsOverrideInstall(bool value);

    // Copies from the built-in package. True also when the built-in package lacks the file (logged) and when
    // an existing copy is kept because !isOverride. False, logged, on any failure.
    static bool CopyFromInternal(std::string_view vitualPath);
    static bool CopyFromInternal(std::string_view vitualPath, std::span<std::uint8_t> buffer, bool isOverride);
    static bool CopyFromInternalMiniGame(std::string_view virtualPath);
    // Launcher step: 0, or kCopyFileInnerToOuterError when a copy failed (retried next launch).
    static std::int32_t CopyFileInner2Outer(bool ignoreVersion);
    // The copy list, built once: the built-in checksum record, the registered lists, then the settings'.
    static const std::vector<Inner2OuterFileConfigItem>& GetInner2OuterFileList();
    static void CollectListFromConfig(std::vector<Inner2OuterFileConfigItem>& copyList);

    // Clean-ups and version.
    // Launcher step: 0, kClearOutPackageError or kCoverlyInstallationError.
    static std::int32_t ProcessOutPackageContent();
    static bool ClearOuterPackageOtherVersionFiles();
    // Sweeps the writable package (OuterPackageSweep). Missing sets start empty; the settings' retained entries
    // are added.
    static bool DeleteRedundantFile(std::optional<std::unordered_set<std::string>> retainFiles,
                                    std::optional<std::vector<std::string>> retainDirs,
                                    const RedundantFileCheckSumInfo* inner, const RedundantFileCheckSumInfo* outer);
    static void ForceDeleteOutPackageFilesOnNextLaunch();
    // The registered query's answer, else the installed build's identifier.
    static std::string QueryInnerPackageVersion();

    // Registries: called in registration order; Unregist removes the most recent equal registration.
    // Each force-delete function lists real paths of files to delete at every clean-up.
    static void RegistDeleteRedundantForceDeleteFileFunc(const PathListFunc& func);
    static void UnregistDeleteRedundantForceDeleteFileFunc(const PathListFunc& func);
    static void ClearDeleteRedundantForceDeleteFileFunc();
    // Each retain function lists real paths of files and folders that the version clean-up keeps.
    static void RegistDeleteRedundantFileFunc(const PathListFunc& func);
    static void UnregistDeleteRedundantFileFunc(const PathListFunc& func);
    static void ClearDeleteRedundantFileFunc();
    // Run after a requested full clean-up.
    static void RegistAfterClearOuterPackageFunc(const AfterClearFunc& func);
    static void UnregistAfterClearOuterPackageFunc(const AfterClearFunc& func);
    static void ClearAfterClearOuterPackageFunc();
    static void RegistCopyFileInner2OuterFunc(const CopyListFunc& func);
    static void UnregistCopyFileInner2OuterFunc(const CopyListFunc& func);
    static void ClearCopyFileInner2OuterFunc();
    static void RegistInnerPackageVersionQueryFunc(VersionQuery query);
    static void ClearInnerPackageVersionQueryFunc();

    // Back to the state of a new process (root unset, registries and copy list empty). Tests only.
    static void ResetForTests();
};

} // namespace Vorex::Core::FileSystem
