// framework/hotfix/model/UnzipTask.h
//
// UnzipTask — one downloaded patch archive still to be unpacked. PatchPath and UnzipPath are real paths in the
// writable package; when read back from the progress record they have been confined to the writable root.
#pragma once
#include <string>

#include "framework/hotfix/error/HotfixEnums.h"

namespace Vorex::Framework::Hotfix {

struct UnzipTask {
    std::string ResVersion;  // target version of the archive
    std::string PatchPath;   // real path of the downloaded archive
    std::string UnzipPath;   // real path of the folder to unpack into
    std::string PackageName; // package the archive belongs to
    HotfixPatchCompressType PatchCompressType = HotfixPatchCompressType::Zip;

    UnzipTask() = default;
    UnzipTask(std::string resVersion, std::string packageName, std::string patchPath, std::string unzipPath,
              HotfixPatchCompressType patchCompressType)
        : ResVersion(std::move(resVersion)), PatchPath(std::move(patchPath)), UnzipPath(std::move(unzipPath)),
          PackageName(std::move(packageName)), PatchCompressType(patchCompressType) {}

    bool operator==(const UnzipTask&) const = default;
};

} // namespace Vorex::Framework::Hotfix
