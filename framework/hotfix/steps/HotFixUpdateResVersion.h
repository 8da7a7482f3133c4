// framework/hotfix/steps/HotFixUpdateResVersion.h
//
// HotFixUpdateResVersion — closes a patched version: when the current pending version has nothing left and
// stands at UpdateRes, it becomes the resource version (saved first), leaves the progress record, and the
// archives that led to it are deleted; the step always succeeds. Order matters for a restart: a run stopped
// after the version was saved finds the entry again with nothing left and closes it once more.
// The archives are deleted from the old version's download folder and, since a run stopped after the save reads
// the new version as "old", every "<target>_" archive in any download folder goes too (empty folders after it).
// Before the version is committed the service is asked whether it accepts the files in place (AcceptVersion, the
// shell's check of the signed code). An accepted version records what it installed (InstalledCatalogue) and
// forgets what its patch kept, before it leaves the record. A refused version is undone instead: the files its patch
// replaced come back (ReplacedFiles), its archives are deleted, every pending version leaves the record (later ones
// build on it) and the resource version stays the old one, whose code is then what starts; kVersionRefused says so. A
// later run against a genuine release updates as if the refused one had never been served. Threads: main thread.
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

    // {0} the refused version, {1} the version kept, {2} how many of its files could not be put back.
    static constexpr const char* kVersionRefused =
        "[HotfixService]: version {0} was refused before it was committed: its files were not installed, version "
        "{1} stays ({2} files could not be put back)";

    HotFixUpdateResVersion(HotfixService& service, HotfixStep step);
    void Run() override;
};

} // namespace Vorex::Framework::Hotfix
