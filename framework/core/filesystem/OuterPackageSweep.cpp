#include "framework/core/filesystem/OuterPackageSweep.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <optional>

#include "framework/core/filesystem/InnerPackage.h"
#include "framework/core/filesystem/RedundantFileCheckSumInfo.h"
#include "framework/core/filesystem/VirtualPath.h"
#include "framework/core/utility/PathUtil.h"
#include "platform/io/FileSystem.h"
#include "platform/log/Log.h"

namespace Vorex::Core::FileSystem {

namespace {

using Framework::PathUtil;
using SweepSets = OuterPackageSweep::SweepSets;
namespace PFS = Platform::FileSystem;

std::string Slashes(std::string_view path) {
    return PathUtil::FormatPathSeparator(path);
}

bool Contains(std::string_view haystack, std::string_view needle) {
    return haystack.find(needle) != std::string::npos;
}

// The real path of a virtual path that came from a record, mapped as the copy out of the built-in package maps
// it: the redirect table's entry when it has one (its values are files listed under the root), else the
// confined join.
std::string ConfinedRealPath(std::string_view untrusted) {
    if (OuterPackage::HasOuterFileList() && OuterPackage::Exists(untrusted))
        return OuterPackage::GetRealPath(untrusted);
    return VirtualPath::Resolve(OuterPackage::GetRootPath(), untrusted);
}

bool CanDeleteWholeDirectory(const std::string& folder, const SweepSets& sets) {
    for (const auto& dir : sets.retainDirs)
        if (dir == folder || Contains(dir, folder))
            return false;
    for (const auto& dir : sets.checkDirs)
        if (dir == folder || Contains(dir, folder) || Contains(folder, dir))
            return false;
    for (const auto& file : sets.retainFiles)
        if (Contains(file, folder))
            return false;
    return true;
}

bool ShouldDeleteFile(const std::string& file, const SweepSets& sets) {
    if (sets.retainFiles.contains(file))
        return false;
    if (sets.checkDirs.empty())
        return true;
    const bool underCheckDir = std::any_of(sets.checkDirs.begin(), sets.checkDirs.end(),
                                           [&](const std::string& dir) { return Contains(file, dir); });
    if (underCheckDir && sets.inner && sets.outer) {
        const std::string relative = Slashes(PathUtil::GetRelativePath(OuterPackage::GetRootPath(), file));
        std::string innerSum;
        std::string outerSum;
        // Downloaded content that the new build still lists unchanged, and does not carry itself, stays.
        if (sets.inner->TryGetCheckSum(relative, innerSum) && sets.outer->TryGetCheckSum(relative, outerSum) &&
            innerSum == outerSum && !InnerPackage::ExistsFile(relative))
            return false;
    }
    return true;
}

bool IsSymlink(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_symlink(path, ec);
}

} // namespace

bool OuterPackageSweep::SweepDirectory(const std::string& folder, const SweepSets& sets) {
    bool result = true;
    for (const auto& listed : PFS::GetDirectories(folder, "*", false)) {
        const std::string sub = Slashes(listed);
        if (std::find(sets.retainDirs.begin(), sets.retainDirs.end(), sub) != sets.retainDirs.end())
            continue;
        try {
            if (IsSymlink(sub)) {
                // A link is never followed out of the package: it goes as a whole or stays.
                if (CanDeleteWholeDirectory(sub, sets))
                    std::filesystem::remove(sub);
            } else if (CanDeleteWholeDirectory(sub, sets)) {
                PFS::DeleteDirectory(sub, true);
            } else if (!SweepDirectory(sub, sets)) {
                result = false;
            }
        } catch (const std::exception& e) {
            Platform::Log::Error(e.what());
            result = false;
        }
    }
    for (const auto& listed : PFS::GetFiles(folder, "*", false)) {
        const std::string file = Slashes(listed);
        if (!ShouldDeleteFile(file, sets))
            continue;
        try {
            PFS::Delete(file);
        } catch (const std::exception& e) {
            Platform::Log::Error(e.what());
            result = false;
        }
    }
    return result;
}

bool OuterPackageSweep::ForceDeleteRegisteredFiles(std::span<const OuterPackage::PathListFunc> funcs) {
    bool result = true;
    for (const auto& func : funcs) {
        std::optional<std::vector<std::string>> list;
        try {
            list = func();
        } catch (const std::exception& e) {
            Platform::Log::Error(e.what());
            return false;
        }
        if (!list)
            continue;
        for (const auto& path : *list) {
            try {
                // The clean-up deletes inside the writable package only.
                const std::string real = VirtualPath::ResolveReal(OuterPackage::GetRootPath(), path);
                if (PFS::Exists(real))
                    PFS::Delete(real);
            } catch (const VirtualPathRefused& e) {
                Platform::Log::Error(e.what());
            } catch (const std::exception& e) {
                Platform::Log::Error(e.what());
                result = false;
            }
        }
    }
    return result;
}

void OuterPackageSweep::CollectRetainedPaths(std::span<const OuterPackage::PathListFunc> funcs,
                                             std::vector<std::string>& retainPaths,
                                             std::vector<std::string>& retainDirs) {
    for (const auto& func : funcs) {
        std::optional<std::vector<std::string>> list;
        try {
            list = func();
        } catch (const std::exception& e) {
            Platform::Log::Error(e.what());
            continue;
        }
        if (!list)
            continue;
        for (auto& entry : *list) {
            entry = Slashes(entry);
            if (PFS::DirectoryExists(entry))
                retainDirs.push_back(entry);
            retainPaths.push_back(entry);
        }
    }
}

void OuterPackageSweep::DeleteFilesChangedByPendingPatch(const RedundantFileCheckSumInfo* outer) {
    const auto pending = RedundantFileCheckSumInfo::LoadTempInfosFromFB();
    if (!outer || !pending)
        return;
    for (const auto& [relativePath, checkSum] : pending->InfoDic()) {
        std::string outerSum;
        if (!outer->TryGetCheckSum(relativePath, outerSum) || outerSum == checkSum)
            continue;
        try {
            const std::string real = ConfinedRealPath(relativePath);
            if (PFS::Exists(real))
                PFS::Delete(real);
        } catch (const std::exception& e) {
            Platform::Log::Error(e.what());
        }
    }
}

void OuterPackageSweep::InvokeAfterClearCallbacks(std::span<const OuterPackage::AfterClearFunc> callbacks) {
    for (const auto& callback : callbacks) {
        try {
            callback();
        } catch (const std::exception& e) {
            Platform::Log::Error(e.what());
        }
    }
}

} // namespace Vorex::Core::FileSystem
