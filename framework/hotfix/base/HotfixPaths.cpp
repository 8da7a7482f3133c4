#include "framework/hotfix/base/HotfixPaths.h"

#include "framework/core/base/TextFormat.h"
#include "framework/core/base/VorexException.h"
#include "framework/core/filesystem/OuterPackage.h"

namespace Vorex::Framework::Hotfix {

std::string HotfixPaths::WritableRoot() {
    // Before the writable package is set up its root is empty and a path would land at "/".
    if (!Core::FileSystem::OuterPackage::IsInitialized())
        throw Vorex::VorexException(kNoWritablePackage);
    return Core::FileSystem::OuterPackage::GetRootPath();
}

std::string HotfixPaths::WritableRealPath(const std::string& virtualPath) {
    WritableRoot();
    return Core::FileSystem::OuterPackage::GetRealPath(virtualPath);
}

std::string HotfixPaths::PatchProgressRecordPath() {
    return WritableRealPath(HotfixTempFolder) + "/" + PatchProgressRecordFile;
}

std::string HotfixPaths::GetDownloadTempFolder(const std::string& version) {
    return Core::FormatNumbered("{0}/{1}", {DownloadTempFolder, version});
}

} // namespace Vorex::Framework::Hotfix
