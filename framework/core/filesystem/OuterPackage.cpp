/*
 * Keeps the writable package, a folder under the persistent data path, in step with the installed
 * build. Init comes first, because it sets the root that path lookups join to.
 * ProcessOutPackageContent compares the stored build with the present one and cleans the folder
 * when they differ, and CopyFileInner2Outer copies the listed built-in files out once per build.
 * The clean-up has to come before the copy, which replaces the checksum record that the clean-up
 * reads. Callbacks registered beforehand add paths to these steps, and one State without a lock
 * holds everything they share.
 */
#include "framework/core/filesystem/OuterPackage.h"

#include <cstdio>
#include <exception>
#include <iterator>
#include <unordered_map>

#include "framework/core/base/TextFormat.h"
#include "framework/core/filesystem/FileSystemSetting.h"
#include "framework/core/filesystem/InnerPackage.h"
#include "framework/core/filesystem/OuterPackageSweep.h"
#include "framework/core/filesystem/RedundantFileCheckSumInfo.h"
#include "framework/core/filesystem/VFileSystem.h"
#include "framework/core/filesystem/VirtualPath.h"
#include "framework/core/json/JsonUtilityExtension.h"
#include "framework/core/prefs/VorexPlayerPrefs.h"
#include "framework/core/prefs/VorexPlayerPrefsKeyDefine.h"
#include "framework/core/utility/FileUtil.h"
#include "framework/core/utility/PathUtil.h"
#include "framework/core/utility/StreamUtils.h"
#include "platform/engine/Application.h"
#include "platform/io/FileStream.h"
#include "platform/io/FileSystem.h"
#include "platform/io/IOException.h"
#include "platform/log/Log.h"
#include "platform/process/ProcessReset.h"
#include "platform/storage/BuiltinPackage.h"
#include "platform/storage/ZipArchive.h"

namespace Vorex::Core::FileSystem {

namespace {

using Framework::PathUtil;
using Keys = VorexPlayerPrefsKeyDefine;
namespace PFS = Platform::FileSystem;

struct State {
    bool initialized = false;
    std::string outerRoot;
    std::string outerRootWithSlash;
    // Shared by the copies that bring no buffer of their own, so two of those must not run at the
    // same time.
    std::vector<std::uint8_t> copyBuffer = std::vector<std::uint8_t>(OuterPackage::kCopyBufferSize);
    // Unset means that lookups ask the disk. Once set, even to an empty table, it alone decides
    // what Exists answers. Keys are paths relative to the root with "/" separators, values are
    // full paths.
    std::optional<std::unordered_map<std::string, std::string>> outerFileDictionary;
    std::vector<OuterPackage::PathListFunc> forceDeleteFuncs;
    std::vector<OuterPackage::PathListFunc> retainFuncs;
    std::vector<OuterPackage::AfterClearFunc> afterClearFuncs;
    std::vector<OuterPackage::CopyListFunc> copyListFuncs;
    OuterPackage::VersionQuery innerVersionQuery;
    // Built on first request and then kept, so a copy callback registered later has no effect
    // until the list is dropped.
    std::optional<std::vector<Inner2OuterFileConfigItem>> copyList;
    std::optional<std::string> buildIdentifier;
    bool isOverrideInstall = false;
};

State& S() {
    // Created on first use, so code that runs during static initialisation can reach it whatever
    // the order of the source files.
    static State state;
    return state;
}

[[maybe_unused]] const bool kResetRegistered = Platform::ProcessReset::Register(
    Platform::ProcessReset::Layer::FrameworkCore, "OuterPackage", [] { OuterPackage::ResetForTests(); });

std::string Slashes(std::string_view path) {
    return PathUtil::FormatPathSeparator(path);
}

// Removes one entry, the last that equals func, so a callback registered twice stays registered
// once. An unknown func changes nothing.
template <class F> void RemoveMostRecent(std::vector<F>& list, const F& func) {
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if (*it == func) {
            // A reverse iterator's base() points one element past the one it stands for. For the
            // last element base() is end(), so the step with next is what makes erase hit the
            // match itself.
            list.erase(std::next(it).base());
            return;
        }
    }
}

// The real path of a virtual path that came from a file (a copy list): the redirect table's
// entry when it has one (its values are paths under the root), else the join; confined either way.
std::string ConfinedRealPath(std::string_view untrusted) {
    const State& s = S();
    if (s.outerFileDictionary) {
        const auto it = s.outerFileDictionary->find(Slashes(untrusted));
        if (it != s.outerFileDictionary->end())
            return VirtualPath::Confine(s.outerRoot, it->second); // a listed folder may have become a link
    }
    return VirtualPath::Resolve(s.outerRoot, untrusted);
}

// The installed build's identifier: a digest of the package archive's entry table (names, CRCs, sizes), which
// changes with every build and stays fixed for one.
std::string BuildIdentifier() {
    State& s = S();
    if (s.buildIdentifier)
        return *s.buildIdentifier;
    std::string id = Platform::Application::Version();
    try {
        // The built-in package is open by now at a normal start: its directory is not read a second time.
        const auto archive = Platform::BuiltinPackage::ArchiveAt(Platform::Application::DataPath());
        std::uint64_t hash = 1469598103934665603ull;
        auto mix = [&](const void* data, std::size_t size) {
            const auto* bytes = static_cast<const std::uint8_t*>(data);
            for (std::size_t i = 0; i < size; ++i) {
                hash ^= bytes[i];
                hash *= 1099511628211ull;
            }
        };
        for (const auto& entry : archive->Entries()) {
            // The count takes in the terminating zero, which marks where a name ends in the
            // digest.
            mix(entry.name.data(), entry.name.size() + 1);
            mix(&entry.crc, sizeof entry.crc);
            mix(&entry.size, sizeof entry.size);
        }
        // Sixteen hex digits for 64 bits, plus the terminating zero.
        char hex[17];
        std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
        id += "-";
        id += hex;
    } catch (const std::exception& e) {
        // The digest is appended only after the whole table was read, so on a failure the
        // identifier is the bare version, never a partial digest. That shorter form is cached
        // below like the full one.
        Platform::Log::Warning(e.what());
    }
    s.buildIdentifier = id;
    return id;
}

// Tests each path by itself, so one refused item is logged and left out while the rest of the list
// keeps its order.
std::vector<Inner2OuterFileConfigItem> DropRefusedItems(std::vector<Inner2OuterFileConfigItem> items) {
    std::vector<Inner2OuterFileConfigItem> kept;
    kept.reserve(items.size());
    for (auto& item : items) {
        try {
            VirtualPath::Check(item.Path);
            kept.push_back(std::move(item));
        } catch (const VirtualPathRefused& e) {
            Platform::Log::Error(e.what());
        }
    }
    return kept;
}

} // namespace

// Until this has run the root is empty, Exists answers false without a table, and the sweep and
// Clear do nothing. The initialized flag is set last, so an exception from creating the folder
// leaves it as it was.
void OuterPackage::Init() {
    State& s = S();
    s.outerRoot = Platform::Application::PersistentDataPath() + "/" + kOuterFolderName;
    s.outerRootWithSlash = s.outerRoot + "/";
    PFS::CreateDirectory(s.outerRoot);
    s.initialized = true;
}

bool OuterPackage::IsInitialized() {
    return S().initialized;
}

std::string OuterPackage::GetRootPath() {
    return S().outerRoot;
}

// The table's entry wins. Without one this is a plain join that keeps the separators as given and
// does not check that the result stays under the root. Copy targets go through ConfinedRealPath
// instead.
std::string OuterPackage::GetRealPath(std::string_view virtualPath) {
    const State& s = S();
    if (s.outerFileDictionary) {
        const auto it = s.outerFileDictionary->find(Slashes(virtualPath));
        if (it != s.outerFileDictionary->end())
            return it->second;
    }
    return s.outerRootWithSlash + std::string(virtualPath);
}

bool OuterPackage::Exists(std::string_view virtualPath) {
    const State& s = S();
    // With a table the disk is not asked, so a file written after the listing is found only once
    // AddToOuterFileList has recorded it.
    if (s.outerFileDictionary)
        return s.outerFileDictionary->contains(Slashes(virtualPath));
    return s.initialized && PFS::Exists(GetRealPath(virtualPath));
}

bool OuterPackage::IsFileExistByPathParts(std::span<const std::string> pathParts) {
    return FileUtil::NativeIsFileExist(pathParts, static_cast<std::int32_t>(pathParts.size()));
}

// Builds the table in a local and moves it in at the end, so an exception during the walk leaves
// the earlier table in place. A missing folder gives an empty table, and every file then counts as
// absent. With useOuterDict off, nothing is changed.
void OuterPackage::InitOuterFileList() {
    if (!FileSystemSetting::LoadLocalConfig().useOuterDict)
        return;
    State& s = S();
    std::unordered_map<std::string, std::string> table;
    if (s.initialized && PFS::DirectoryExists(s.outerRoot)) {
        for (const auto& file : PFS::GetFiles(s.outerRoot, "*", true)) {
            // Anything no longer than the root prefix has no relative part, and a shorter one
            // would make substr throw. With the root "/d/out/", the file "/d/out/a/b.txt" gets the
            // key "a/b.txt".
            if (file.size() <= s.outerRootWithSlash.size())
                continue;
            table.emplace(Slashes(std::string_view(file).substr(s.outerRootWithSlash.size())), file);
        }
    }
    s.outerFileDictionary = std::move(table);
}

void OuterPackage::AddToOuterFileList(std::string_view relativePath) {
    State& s = S();
    if (!s.outerFileDictionary)
        return;
    const std::string key = Slashes(relativePath);
    // A recorded path is kept as it is. For a new key GetRealPath finds no entry and falls back to
    // the plain join, which becomes the value.
    if (!s.outerFileDictionary->contains(key))
        s.outerFileDictionary->emplace(key, GetRealPath(relativePath));
}

bool OuterPackage::HasOuterFileList() {
    return S().outerFileDictionary.has_value();
}

void OuterPackage::Clear() {
    const State& s = S();
    if (s.initialized && PFS::DirectoryExists(s.outerRoot))
        PFS::DeleteDirectory(s.outerRoot, true);
}

bool OuterPackage::IsOverrideInstall() {
    return S().isOverrideInstall;
}
void OuterPackage::SetIsOverrideInstall(bool value) {
    S().isOverrideInstall = value;
}

bool OuterPackage::CopyFromInternal(std::string_view vitualPath) {
    return CopyFromInternal(vitualPath, S().copyBuffer, true);
}

// True means that nothing is left to do for this path: copied, already there with isOverride
// false, or not in the built-in package (logged). A listed file that the build lacks therefore
// does not make the launch copy fail. Exceptions derived from std::exception are logged and turned
// into false.
bool OuterPackage::CopyFromInternal(std::string_view vitualPath, std::span<std::uint8_t> buffer, bool isOverride) {
    const std::string path(vitualPath);
    try {
        // With no room to read into, the loop below could end at once and an empty file would take
        // the target's place.
        if (buffer.empty())
            throw std::invalid_argument("empty copy buffer");
        // Copy lists come from files: the target must stay inside the writable package.
        const std::string target = ConfinedRealPath(path);
        if (!InnerPackage::ExistsFile(path)) {
            Platform::Log::Error(kNotExistPrefix + path + kNotExistSuffix);
            return true;
        }
        const auto stream = InnerPackage::OpenReadStream(path);
        if (!stream)
            throw Platform::FileNotFoundException("Could not open built-in file '" + path + "'.");
        StreamCloser closer{stream.get()};
        if (PFS::Exists(target) && !isOverride)
            return true;
        // The new content is complete in the temporary file before one rename puts it in place, so a failure
        // at any point leaves the old target whole.
        const std::string temporary = target + kCopyTempSuffix;
        if (!FileUtil::EnsureFolder(temporary))
            throw Platform::UnauthorizedAccessException("Cannot create the folder of '" + temporary + "'.");
        // An interrupted copy may have left its temporary file behind, and CreateNew refuses a
        // file that exists.
        PFS::Delete(temporary);
        {
            Platform::FileStream out(temporary, Platform::FileMode::CreateNew, Platform::FileAccess::Write);
            while (true) {
                const std::int32_t n = stream->Read(buffer);
                if (n < 1)
                    break;
                out.Write(buffer.first(static_cast<std::size_t>(n)));
            }
            // The data is flushed before the rename, otherwise a power cut could leave the
            // target's name on incomplete content. The file is closed first because some systems
            // refuse to rename an open one.
            out.Sync();
            out.Close();
        }
        PFS::Move(temporary, target, true);
        return true;
    } catch (const std::exception& e) {
        Platform::Log::Error(kCopyFailedPrefix + path + "," + e.what());
        return false;
    }
}

// Unlike CopyFromInternal, a missing built-in file counts as a failure here. The whole file is
// held in memory and written through VFileSystem, without the temporary file used above.
bool OuterPackage::CopyFromInternalMiniGame(std::string_view virtualPath) {
    const std::string path(virtualPath);
    try {
        VirtualPath::Check(path);
        if (!InnerPackage::ExistsFile(path)) {
            Platform::Log::Error(kNotExistPrefix + path + kNotExistSuffix);
            return false;
        }
        const auto bytes = InnerPackage::ReadAllBytes(path);
        if (!bytes)
            throw Platform::FileNotFoundException("Could not read built-in file '" + path + "'.");
        VFileSystem::WriteBytes(path, *bytes);
        return true;
    } catch (const std::exception& e) {
        Platform::Log::Error(kCopyFailedPrefix + path + "," + e.what());
        return false;
    }
}

// The flag holds the version whose files were last copied completely. A launch with the same
// version copies nothing, while a new version or ignoreVersion goes through the whole list.
std::int32_t OuterPackage::CopyFileInner2Outer(bool ignoreVersion) {
    const std::string version = QueryInnerPackageVersion();
    if (!ignoreVersion && VorexPlayerPrefs::HasKey(Keys::COPY_FILE_ON_FIRST_LAUNCH_FLAG) &&
        VorexPlayerPrefs::GetString(Keys::COPY_FILE_ON_FIRST_LAUNCH_FLAG, "") == version) {
        // The list is not needed for this build, so its memory is released. References handed out
        // by GetInner2OuterFileList end here.
        S().copyList.reset();
        return 0;
    }
    std::vector<std::uint8_t> buffer(kLaunchCopyBufferSize);
    bool allCopied = true;
    // The copy stands to the left of && so that it runs for every item. The other way round, the
    // first failure would skip the rest of the list.
    for (const auto& item : GetInner2OuterFileList())
        allCopied = CopyFromInternal(item.Path, buffer, item.Override) && allCopied;
    if (!allCopied)
        return kCopyFileInnerToOuterError;
    // Stored only after full success, so one failed item makes the next launch go through the list
    // again.
    VorexPlayerPrefs::SetString(Keys::COPY_FILE_ON_FIRST_LAUNCH_FLAG, version);
    VorexPlayerPrefs::Save();
    return 0;
}

// Order is the checksum record, then the callbacks' items in order of registration, then the
// configured ones. Duplicates are kept and matter through Override: if a callback and the config
// both name "a.txt", the second copy replaces the first when its Override is true and is skipped
// when it is false.
const std::vector<Inner2OuterFileConfigItem>& OuterPackage::GetInner2OuterFileList() {
    State& s = S();
    if (s.copyList)
        return *s.copyList;
    std::vector<Inner2OuterFileConfigItem> list;
    // The built-in checksum record goes out, replacing the old one, with every new build.
    list.push_back({RedundantFileCheckSumInfo::RedundantFileCheckSumInfoFB_RelativePath, true});
    // The walk goes over the registered list itself, so a copy callback must not register or
    // unregister copy callbacks. One that throws is logged and adds nothing, and the others still
    // count.
    for (const auto& func : s.copyListFuncs) {
        try {
            auto items = func();
            if (!items || items->empty())
                continue;
            for (auto& item : *items) {
                if (!item.Path.empty())
                    item.Path = Slashes(item.Path);
                list.push_back(std::move(item));
            }
        } catch (const std::exception& e) {
            Platform::Log::Error(FormatNumbered(kCopyListInvokeFailed, {e.what()}));
        }
    }
    CollectListFromConfig(list);
    // Filtering comes last so that it covers paths from all three sources.
    s.copyList = DropRefusedItems(std::move(list));
    return *s.copyList;
}

// Takes the items written directly in the settings first, then those of each JSON list they name.
// A list that cannot be read or parsed is logged and passed over, and the remaining lists are
// still used.
void OuterPackage::CollectListFromConfig(std::vector<Inner2OuterFileConfigItem>& copyList) {
    const FileSystemSettingConfig config = FileSystemSetting::LoadLocalConfig();
    std::vector<Inner2OuterFileConfigItem> work = config.InnerToOuterFileList;
    for (std::size_t i = 0; i < config.InnerToOuterJsonList.size(); ++i) {
        std::string text;
        std::optional<Inner2OuterFileConfig> parsed;
        try {
            const std::string virtualPath =
                VirtualPath::Check(VFileSystem::GetVorexSettingPath(config.InnerToOuterJsonList[i]));
            text = VFileSystem::ReadAllText(virtualPath, TextEncoding::UTF8);
            parsed = JsonUtilityExtension::FromJson<Inner2OuterFileConfig>(text);
        } catch (const std::exception& e) {
            Platform::Log::Error(e.what());
        }
        if (!parsed)
            Platform::Log::Error(kInner2OuterJsonFailed);
        else if (parsed->Items.empty())
            Platform::Log::Warning(FormatNumbered(kInner2OuterJsonEmpty, {std::to_string(i), text}));
        else
            work.insert(work.end(), parsed->Items.begin(), parsed->Items.end());
    }
    // With the ignore setting on, items that the built-in package lacks are dropped here without a
    // log. With it off they stay, and CopyFromInternal logs each one and counts it as done.
    for (auto& item : work)
        if (!config.InnerToOuterIgnoreNotExistFile || InnerPackage::ExistsFile(item.Path))
            copyList.push_back(std::move(item));
}

// Tests its cases in a fixed order: no stored build, a requested clean-up, the same build, a
// changed build. At most one clean-up runs per launch.
std::int32_t OuterPackage::ProcessOutPackageContent() {
    // With no stored build there is nothing to compare with, so the present one is recorded and no
    // file is deleted. This comes before the clean-up request, which is not looked at in such a
    // launch.
    if (!VorexPlayerPrefs::HasKey(Keys::PRE_BUILD_GUID)) {
        VorexPlayerPrefs::SetString(Keys::PRE_BUILD_GUID, QueryInnerPackageVersion());
        VorexPlayerPrefs::Save();
        return 0;
    }
    if (VorexPlayerPrefs::HasKey(Keys::CLEAR_OUTPACKAGE_FLAG)) {
        // Callbacks may register or unregister others: each walk goes over a copy of its list.
        const auto forceDeleteFuncs = S().forceDeleteFuncs;
        const bool forced = OuterPackageSweep::ForceDeleteRegisteredFiles(forceDeleteFuncs);
        // Runs even if the forced deletion failed, since the two results are joined only below. No
        // retain callback is asked and no checksum record is passed, so the only retain lists
        // given to the sweep are those of the settings.
        const bool swept = DeleteRedundantFile(std::nullopt, std::nullopt, nullptr, nullptr);
        const auto afterClearFuncs = S().afterClearFuncs;
        // Called whether or not the deletions worked, and before the stored keys are deleted, so a
        // callback can still read them.
        OuterPackageSweep::InvokeAfterClearCallbacks(afterClearFuncs);
        if (forced && swept) {
            VorexPlayerPrefs::DeleteAllVorexKey();
            VorexPlayerPrefs::Save();
            return 0;
        }
        // The request stays, so the clean-up is tried again at the next launch.
        return kClearOutPackageError;
    }
    if (VorexPlayerPrefs::GetString(Keys::PRE_BUILD_GUID, "") == QueryInnerPackageVersion())
        return 0;
    // On failure the old build stays stored, so the next launch finds a difference again and
    // repeats the clean-up. The override flag is set either way, because the build did change.
    if (!ClearOuterPackageOtherVersionFiles()) {
        S().isOverrideInstall = true;
        return kCoverlyInstallationError;
    }
    // The sweep may have taken the marker files with it. Missing ones are made again as empty
    // files, and existing ones keep their content. The disk is asked directly because a lookup
    // table could be older than the sweep.
    for (const auto& marker : VFileSystem::MarkerFiles()) {
        const std::string real = GetRealPath(marker);
        if (!PFS::Exists(real)) {
            FileUtil::EnsureFolder(real);
            PFS::WriteAllBytes(real, {});
        }
    }
    S().isOverrideInstall = true;
    return 0;
}

bool OuterPackage::ClearOuterPackageOtherVersionFiles() {
    // Callbacks may register or unregister others: each walk goes over a copy of its list.
    const auto forceDeleteFuncs = S().forceDeleteFuncs;
    // Forced deletions come before the retain lists are even collected, so a retain rule cannot
    // hold them back. If they fail, nothing further is touched.
    if (!OuterPackageSweep::ForceDeleteRegisteredFiles(forceDeleteFuncs))
        return false;
    std::vector<std::string> retainPaths;
    std::vector<std::string> retainDirs;
    const auto retainFuncs = S().retainFuncs;
    OuterPackageSweep::CollectRetainedPaths(retainFuncs, retainPaths, retainDirs);
    const auto inner = RedundantFileCheckSumInfo::LoadInnerInfosFromFB();
    // This is the record left by the earlier build. It has to be read before the launch copy
    // overwrites it with the built-in one, or the two builds could no longer be compared.
    const auto outer = RedundantFileCheckSumInfo::LoadOuterInfosFromFB();
    OuterPackageSweep::DeleteFilesChangedByPendingPatch(outer ? &*outer : nullptr);
    std::unordered_set<std::string> retainFiles(retainPaths.begin(), retainPaths.end());
    // A record that could not be loaded is passed as null. The pointers refer to the locals above,
    // which outlive the call.
    if (!DeleteRedundantFile(std::move(retainFiles), std::move(retainDirs), inner ? &*inner : nullptr,
                             outer ? &*outer : nullptr))
        return false;
    // Written last, so that a clean-up that failed or was cut short is done again at the next
    // launch.
    VorexPlayerPrefs::SetString(Keys::PRE_BUILD_GUID, QueryInnerPackageVersion());
    VorexPlayerPrefs::Save();
    return true;
}

// Adds the retain and check lists of the settings to what the caller passes, then sweeps the root.
// An absent set or list counts as empty. With no folder there is nothing to delete, which is
// success.
bool OuterPackage::DeleteRedundantFile(std::optional<std::unordered_set<std::string>> retainFiles,
                                       std::optional<std::vector<std::string>> retainDirs,
                                       const RedundantFileCheckSumInfo* inner, const RedundantFileCheckSumInfo* outer) {
    const FileSystemSettingConfig config = FileSystemSetting::LoadLocalConfig();
    std::unordered_set<std::string> files = retainFiles ? std::move(*retainFiles) : std::unordered_set<std::string>{};
    std::vector<std::string> dirs = retainDirs ? std::move(*retainDirs) : std::vector<std::string>{};
    std::vector<std::string> checkDirs;
    // Settings entries are virtual paths, while the sweep starts from the real root. They are
    // turned into real paths with "/" separators, the same form as the root passed below, so that
    // they can be compared as text.
    for (const auto& entry : config.RetainFileList)
        files.insert(Slashes(GetRealPath(entry)));
    for (const auto& entry : config.RetainDirList)
        dirs.push_back(Slashes(GetRealPath(entry)));
    for (const auto& entry : config.CheckFileDirectoryList)
        checkDirs.push_back(Slashes(GetRealPath(entry)));
    const State& s = S();
    if (!s.initialized || !PFS::DirectoryExists(s.outerRoot))
        return true;
    return OuterPackageSweep::SweepDirectory(Slashes(s.outerRoot),
                                             OuterPackageSweep::SweepSets{files, dirs, checkDirs, inner, outer});
}

// Deletes nothing now. The request is stored and carried out by a later ProcessOutPackageContent,
// which tests only that the key exists, not its value.
void OuterPackage::ForceDeleteOutPackageFilesOnNextLaunch() {
    VorexPlayerPrefs::SetInt(Keys::CLEAR_OUTPACKAGE_FLAG, 1);
    VorexPlayerPrefs::Save();
}

// A registered query replaces the built-in identifier and is called anew each time. Its answer is
// compared with strings stored by earlier launches, so it must stay the same for one build and be
// registered before the first launch step. Any other answer looks like a new build.
std::string OuterPackage::QueryInnerPackageVersion() {
    const auto& query = S().innerVersionQuery;
    return query ? query() : BuildIdentifier();
}

// These callbacks are asked at both kinds of clean-up, the requested one and the one after a
// change of build.
void OuterPackage::RegistDeleteRedundantForceDeleteFileFunc(const PathListFunc& func) {
    S().forceDeleteFuncs.push_back(func);
}
void OuterPackage::UnregistDeleteRedundantForceDeleteFileFunc(const PathListFunc& func) {
    RemoveMostRecent(S().forceDeleteFuncs, func);
}
void OuterPackage::ClearDeleteRedundantForceDeleteFileFunc() {
    S().forceDeleteFuncs.clear();
}

// Asked only after a change of build. A requested clean-up does not consult them.
void OuterPackage::RegistDeleteRedundantFileFunc(const PathListFunc& func) {
    S().retainFuncs.push_back(func);
}
void OuterPackage::UnregistDeleteRedundantFileFunc(const PathListFunc& func) {
    RemoveMostRecent(S().retainFuncs, func);
}
void OuterPackage::ClearDeleteRedundantFileFunc() {
    S().retainFuncs.clear();
}

// Called only by a requested clean-up, after its deletions.
void OuterPackage::RegistAfterClearOuterPackageFunc(const AfterClearFunc& func) {
    S().afterClearFuncs.push_back(func);
}
void OuterPackage::UnregistAfterClearOuterPackageFunc(const AfterClearFunc& func) {
    RemoveMostRecent(S().afterClearFuncs, func);
}
void OuterPackage::ClearAfterClearOuterPackageFunc() {
    S().afterClearFuncs.clear();
}

// Has to happen before the copy list is first built, because the finished list is cached.
void OuterPackage::RegistCopyFileInner2OuterFunc(const CopyListFunc& func) {
    S().copyListFuncs.push_back(func);
}
void OuterPackage::UnregistCopyFileInner2OuterFunc(const CopyListFunc& func) {
    RemoveMostRecent(S().copyListFuncs, func);
}
void OuterPackage::ClearCopyFileInner2OuterFunc() {
    S().copyListFuncs.clear();
}

void OuterPackage::RegistInnerPackageVersionQueryFunc(VersionQuery query) {
    S().innerVersionQuery = std::move(query);
}
void OuterPackage::ClearInnerPackageVersionQueryFunc() {
    // With no query set, QueryInnerPackageVersion goes back to BuildIdentifier.
    S().innerVersionQuery = nullptr;
}

void OuterPackage::ResetForTests() {
    // Replaces every field at once, including callbacks, cached list and lookup table, so Init
    // must run again. Files on disk and stored keys stay as they are.
    S() = State{};
}

} // namespace Vorex::Core::FileSystem
