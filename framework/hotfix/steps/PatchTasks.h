// framework/hotfix/steps/PatchTasks.h
//
// PatchTasks — what a patch step works on: the current version's unfinished and failed changes, and the version
// its events name. LoadFinishLastPatchTasks is the finishing step's loader: before taking the lists it settles what
// an interrupted patch left in "HotFixTemp/PatchTemp" — temporary files (TempFileSuffix) are deleted; a finished file
// whose MD5 matches its unfinished change marks the change finished; every finished file is moved into the
// writable package at its path (the checksum record to its "_Temp" path instead).
// Threads: main thread.
#pragma once
#include <string>
#include <vector>

#include "framework/hotfix/model/DiffInfo.h"

namespace Vorex::Framework::Hotfix {

class HFPatchInfo;

struct PatchTasks {
    std::vector<DiffInfo> unfinished;
    std::vector<DiffInfo> failed;
    std::string targetVersion; // empty: the events carry no version
};

// Followed by the failure's message; logged before a failure of the finishing loader is raised.
inline constexpr const char* kFinishLastPatchError = "HotFixFinishLastPatch Error ";

// The lists only (the patch step's loader).
PatchTasks LoadPatchTasks(HFPatchInfo& info);
// The finishing step's loader (see above). Any failure is logged and raised as HotfixException (Exception).
PatchTasks LoadFinishLastPatchTasks(HFPatchInfo& info);

} // namespace Vorex::Framework::Hotfix
