/*
 * Normalises the path of a file change and reads the patch manifest.
 */
#include "framework/hotfix/model/DiffInfo.h"

#include <algorithm>

#include "platform/json/JsonRecord.h"

namespace Vorex::Framework::Hotfix {

DiffInfo::DiffInfo(std::string_view virtualPath_, PatchType patchType_)
    : virtualPath(virtualPath_), patchType(patchType_) {
    // "a\b.txt" becomes "a/b.txt"; paths given to the five-argument constructor stay as passed.
    std::replace(virtualPath.begin(), virtualPath.end(), '\\', '/');
}

DiffData DiffData::FromJson(std::string_view json) {
    return Platform::JsonRecord::FromJson<DiffData>(json);
}

} // namespace Vorex::Framework::Hotfix
