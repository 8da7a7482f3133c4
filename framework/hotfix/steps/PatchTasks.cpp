/*
 * Gathers the change lists that a patch step works through, either straight from the progress
 * record or after first settling files left in the patch folder. The second loader updates the
 * record and moves files as it goes, and reads the lists last so that they reflect what it
 * settled.
 */
#include "framework/hotfix/steps/PatchTasks.h"
#include "framework/hotfix/base/HotfixLogger.h"

#include <algorithm>
#include <exception>
#include <string>
#include <unordered_map>

#include "framework/core/crypto/MD5Util.h"
#include "framework/core/filesystem/RedundantFileCheckSumInfo.h"
#include "framework/core/filesystem/VFileSystem.h"
#include "framework/hotfix/base/HotfixPaths.h"
#include "framework/hotfix/base/ReplacedFiles.h"
#include "framework/hotfix/error/HotfixException.h"
#include "framework/hotfix/model/HFPatchInfo.h"
#include "platform/io/FileSystem.h"

namespace Vorex::Framework::Hotfix {

using Core::FileSystem::RedundantFileCheckSumInfo;
using Core::FileSystem::VFileSystem;

PatchTasks LoadPatchTasks(HFPatchInfo& info) {
    return PatchTasks{info.GetUnFinishedPatchTaskList(), info.GetFailedPatchTaskList(), {}};
}

PatchTasks LoadFinishLastPatchTasks(HFPatchInfo& info) {
    try {
        const std::string patchTemp = HotfixPaths::WritableRealPath(HotfixPaths::PatchTempFolder);
        if (Platform::FileSystem::DirectoryExists(patchTemp)) {
            // Indexed by virtual path for the lookups below; if a path occurs twice, the first
            // change is kept.
            std::unordered_map<std::string, DiffInfo> byPath;
            for (const DiffInfo& change : info.GetUnFinishedPatchTaskList())
                byPath.emplace(change.virtualPath, change);
            for (const std::string& file : Platform::FileSystem::GetFiles(patchTemp, "*", true)) {
                // Cuts the folder and one separator: with "/d/PatchTemp" as the folder,
                // "/d/PatchTemp/a/b.bin" becomes "a/b.bin". Backslashes are then replaced so that
                // the result can match a virtual path.
                std::string relative = file.substr(patchTemp.size() + 1);
                std::replace(relative.begin(), relative.end(), '\\', '/');
                if (relative.find(HotfixPaths::TempFileSuffix) != std::string::npos) {
                    Platform::FileSystem::Delete(file); // an apply that did not finish
                    continue;
                }
                // A file may have no entry because a run stopped between recording and moving it;
                // it is still moved below. With a different MD5 the change stays unfinished.
                const auto it = byPath.find(relative);
                // Recorded finished before it is moved: a restart after the move finds nothing left to do.
                if (it != byPath.end() && MD5Util::GetMD5FromFile(file) == it->second.fileMd5)
                    info.FinishPatch(it->second);
                const std::string target =
                    relative == RedundantFileCheckSumInfo::RedundantFileCheckSumInfoFB_RelativePath
                        ? RedundantFileCheckSumInfo::TempRedundantFileCheckSumInfoFB_RelativePath
                        : relative;
                VFileSystem::EnsureFolder(target);
                // The old file must be kept before the move puts the new one in its place, since a
                // refused version is undone from these copies. The redirected checksum record is
                // left out.
                if (target == relative)
                    ReplacedFiles::Keep(target);
                VFileSystem::MoveOuterPackageFile(std::string(HotfixPaths::PatchTempFolder) + "/" + relative, target,
                                                  true);
            }
        }
        // Read after the loop, so changes just marked finished are no longer in the unfinished
        // list.
        return PatchTasks{info.GetUnFinishedPatchTaskList(), info.GetFailedPatchTaskList(), info.CurPatchTargetRes()};
    } catch (const std::exception& e) {
        HotfixLogger::LogError({kFinishLastPatchError + std::string(e.what())});
        throw HotfixException(e.what(), HotfixError::Exception);
    }
}

} // namespace Vorex::Framework::Hotfix
