// framework/hotfix/steps/HotFixUpdateResVersion.h
//
// HotFixUpdateResVersion — closes a patched version: when the current pending version has nothing left and
// stands at UpdateRes, it becomes the resource version (saved first), leaves the progress record, and the
// archives that led to it are deleted; the step always succeeds. Order matters for a restart: a run stopped
// after the version was saved finds the entry again with nothing left and closes it once more.
// The archives are deleted from the old version's download folder and, since a run stopped after the save reads
// the new version as "old", every "<target>_" archive in any download folder goes too (empty folders after it).
// Threads: main thread.
#pragma once
#include "framework/hotfix/service/HotfixStepBase.h"

namespace Vorex::Framework::Hotfix {

class HotFixUpdateResVersion final : public HotfixStepBase {
public:
    // Followed by the step's name.
    static constexpr const char* kStepError = "HotFixUpdateResVersion Step Error{0}";
    // {0} the old version, {1} the failure's message.
    static constexpr const char* kDeleteFolderError =
        "[HotfixService]: When Delete TempDownloadFolder Error, Version:{0}  Error:{1}";

    HotFixUpdateResVersion(HotfixService& service, HotfixStep step);
    void Run() override;
};

} // namespace Vorex::Framework::Hotfix
