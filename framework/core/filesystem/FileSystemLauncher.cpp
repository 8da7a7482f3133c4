/*
 * Turns the build-time setting and the saved settings into the start-up state of both packages,
 * then runs the work left for this launch. InnerPackage comes first because reading the settings
 * already needs its archives. What the last two steps return becomes the launch result.
 */
#include "framework/core/filesystem/FileSystemLauncher.h"

#include "framework/core/filesystem/FileSystemSetting.h"
#include "framework/core/filesystem/InApkSetting.h"
#include "framework/core/filesystem/InnerPackage.h"
#include "framework/core/filesystem/OuterPackage.h"
#include "framework/core/filesystem/OuterPackageFileChecker.h"
#include "framework/core/filesystem/VFileSystem.h"
#include "framework/core/kernel/Logger.h"

namespace Vorex::Core::FileSystem {

Framework::VorexLaunchErrorFlag FileSystemLauncher::Execute() {
    InnerPackageSettings settings;
    settings.isAAB = InApkSetting::LoadSetting().obbMode == VorexObbBuild::AAB;
    // Read once the archives are open: the writable package has no root yet, so this is the built-in copy.
    settings.isCombineFile = [] { return FileSystemSetting::LoadLocalConfig().isCombineFile; };
    InnerPackage::Init(settings);

    OuterPackage::Init();
    Logger::SetFileOpener([](const std::string& virtualPath) {
        return VFileSystem::OpenFile(virtualPath, Platform::FileMode::Append, Platform::FileAccess::Write);
    });
    OuterPackageFileChecker::Install();

    VFileSystem::ApplyPendingMoves();

    // Both results are held in locals because the operands of | have no fixed evaluation order,
    // and the clean-up runs before the copy.
    const std::int32_t processed = OuterPackage::ProcessOutPackageContent();
    const std::int32_t copied = OuterPackage::CopyFileInner2Outer(false);
    return static_cast<Framework::VorexLaunchErrorFlag>(processed | copied);
}

} // namespace Vorex::Core::FileSystem
