/*
 * Hands the lower layers functions rather than results, so the platform is looked up and the disk
 * queried only when a hook is called.
 */
#include "framework/core/start/CoreInjector.h"

#include <stdexcept>

#include "framework/core/device/DiskUtils.h"
#include "framework/core/device/DiskUtilsBridge.h"
#include "framework/core/utility/PathUtil.h"
#include "platform/engine/Application.h"

namespace Vorex::Framework {

void CoreInjector::Regist() {
    PathUtil::SetGetPlatformName(&CoreInjector::GetPlatformName);
    // This wrapper supplies the fixed argument true, which a hook called without arguments cannot
    // pass; IsHardDiskFull goes in directly.
    DiskUtilsBridge::SetCheckAvailableSpaceBytes(&CoreInjector::CheckAvailableSpaceBytes);
    DiskUtilsBridge::SetIsHardDiskFull(&DiskUtils::IsHardDiskFull);
}

std::string CoreInjector::GetPlatformName() {
    using Platform::RuntimePlatform;
    // Player and editor share a name on Linux and Windows; a value with no case leaves the switch
    // and reaches the throw.
    switch (Platform::Application::GetPlatform()) {
    case RuntimePlatform::Android:
        return kAndroidPlatformName;
    case RuntimePlatform::IPhonePlayer:
        return "iOS";
    case RuntimePlatform::LinuxPlayer:
    case RuntimePlatform::LinuxEditor:
        return "Linux";
    case RuntimePlatform::WindowsPlayer:
    case RuntimePlatform::WindowsEditor:
        return "Windows";
    case RuntimePlatform::OSXPlayer:
        return "OSX";
    }
    throw std::runtime_error(kUnknownPlatform);
}

std::int64_t CoreInjector::CheckAvailableSpaceBytes() {
    return DiskUtils::CheckAvailableSpaceBytes(true);
}

} // namespace Vorex::Framework
