// framework/hotfix/tests/ForcedEntry.h
//
// The patch entry the hot-fix tests and benchmarks record when they lay out an update by hand: forced, from 1 to
// 2, its archive "p.zip" (which the caller provides).
#pragma once
#include <string>

#include "framework/hotfix/control/HFControlData.h"

namespace Vorex::Testing {

inline Vorex::Framework::Hotfix::HFPatchConfigData ForcedEntry1To2() {
    Vorex::Framework::Hotfix::HFPatchConfigData entry;
    entry.Type = Vorex::Framework::Hotfix::HotFixType::Force;
    entry.SourceVersion = "1";
    entry.TargetVersion = "2";
    entry.PatchMd5 = std::string(32, 'a');
    entry.PatchPath = "p.zip";
    return entry;
}

} // namespace Vorex::Testing
