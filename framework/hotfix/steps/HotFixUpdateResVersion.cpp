/*
 * Commits or undoes a version whose files are already in place. Run asks the service for its
 * verdict, then either saves the new version and clears its record, or restores the replaced files
 * and drops all pending versions. Both paths end in the same clean-up of downloaded archives,
 * whose failure is logged and does not change the outcome.
 */
#include "framework/hotfix/steps/HotFixUpdateResVersion.h"
#include "framework/hotfix/base/HotfixLogger.h"

#include <exception>
#include <filesystem>
#include <string>
#include <system_error>

#include "framework/core/base/TextFormat.h"
#include "framework/hotfix/base/HotfixPaths.h"
#include "framework/hotfix/base/ReplacedFiles.h"
#include "framework/hotfix/model/HFPatchInfo.h"
#include "framework/hotfix/service/HotfixService.h"
#include "framework/hotfix/version/InstalledCatalogue.h"
#include "framework/hotfix/version/ResVersionData.h"

namespace Vorex::Framework::Hotfix {

namespace fs = std::filesystem;

namespace {

// Archives of every download folder that lead to `target` ("<target>_<md5><ext>"), and folders left empty.
void DeleteArchivesOf(const std::string& target) {
    // The error_code overloads turn a missing or unreadable folder into an empty loop. Advancing
    // the iterators can still throw, which the try block in Run catches.
    const fs::path root = HotfixPaths::WritableRealPath(HotfixPaths::DownloadTempFolder);
    std::error_code ec;
    if (!fs::is_directory(root, ec))
        return;
    for (const auto& folder : fs::directory_iterator(root, ec)) {
        if (!folder.is_directory(ec))
            continue;
        for (const auto& file : fs::directory_iterator(folder.path(), ec)) {
            // The underscore belongs to the prefix: target "1.2" matches "1.2_abc.zip" but not
            // "1.20_abc.zip".
            if (file.is_regular_file(ec) && file.path().filename().string().rfind(target + "_", 0) == 0)
                fs::remove(file.path(), ec);
        }
        // On an error is_empty returns false, so a folder that cannot be read is kept.
        if (fs::is_empty(folder.path(), ec))
            fs::remove(folder.path(), ec);
    }
}

} // namespace

// A step outside these three is logged but not rejected: the object is still built, and Run does
// not look at the step.
HotFixUpdateResVersion::HotFixUpdateResVersion(HotfixService& service_, HotfixStep step_)
    : HotfixStepBase(service_, step_, 3) {
    if (step_ != HotfixStep::UpdateUnfinishPatchResVersion && step_ != HotfixStep::UpdateUnfinishUnzipResVersion &&
        step_ != HotfixStep::UpdateResVersion)
        HotfixLogger::LogError({Core::FormatNumbered(kStepError, {HotfixStepName(step_)})});
}

void HotFixUpdateResVersion::Run() {
    ResVersionData* data = service.ResVersion();
    HFPatchInfo* info = data ? data->hFPatchInfo.get() : nullptr;
    // If any condition fails, nothing is changed and the step still succeeds, so it can stand at
    // several places in the pipeline where there may be nothing to close.
    if (info && info->CanFinishHotfix() && info->GetCurPatchStep() == PatchSubStep::UpdateRes) {
        // Both versions are copied, because the calls below change the resource version and remove
        // the entry that the target is read from.
        const std::string old = data->ResVersion;
        const std::string target = info->CurPatchTargetRes();
        const bool accepted = service.AcceptVersion(target);
        if (accepted) {
            data->UpdateResVersion();
            // Forgotten before the entry leaves the record: a kept file left behind by a kill would be taken for
            // the next version's old file.
            InstalledCatalogue::Record(ReplacedFiles::Paths(), target);
            // Must follow the Record call, which still needs the list of replaced paths that is
            // given up here.
            ReplacedFiles::Drop();
            info->FinishHotfix();
        } else {
            // The files go back while the entry is still recorded; the count of those that could
            // not be restored goes into the log line.
            const std::size_t lost = ReplacedFiles::Restore();
            while (info->HasUnFinishPatch())
                info->FinishHotfix();
            service.SetRefusedVersion(target);
            HotfixLogger::LogError({Core::FormatNumbered(kVersionRefused, {target, old, std::to_string(lost)})});
        }
        // Runs for an accepted and for a refused version alike.
        try {
            const std::string folder = HotfixPaths::WritableRealPath(ResVersionData::GetDownloadTempFolder(old));
            if (fs::exists(folder))
                fs::remove_all(folder);
            DeleteArchivesOf(target);
        } catch (const std::exception& e) {
            HotfixLogger::LogError({Core::FormatNumbered(kDeleteFolderError, {old, e.what()})});
        }
    }
    Succeed();
}

} // namespace Vorex::Framework::Hotfix
