// framework/hotfix/tests/ForcedEntry.h
//
// The patch entries the hot-fix tests and benchmarks record when they lay out an update by hand: forced, with
// the given versions and archive (which the caller provides); ForcedEntry1To2 from 1 to 2 with "p.zip".
#pragma once
#include <string>
#include <utility>

#include "framework/hotfix/control/HFControlData.h"

namespace Vorex::Testing {

inline Vorex::Framework::Hotfix::HFPatchConfigData ForcedEntry(std::string source, std::string target,
                                                               std::string archive, std::string md5) {
    Vorex::Framework::Hotfix::HFPatchConfigData entry;
    entry.Type = Vorex::Framework::Hotfix::HotFixType::Force;
    entry.SourceVersion = std::move(source);
    entry.TargetVersion = std::move(target);
    entry.PatchMd5 = std::move(md5);
    entry.PatchPath = std::move(archive);
    return entry;
}

inline Vorex::Framework::Hotfix::HFPatchConfigData ForcedEntry1To2() {
    return ForcedEntry("1", "2", "p.zip", std::string(32, 'a'));
}

} // namespace Vorex::Testing
