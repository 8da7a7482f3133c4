#include "framework/core/report/ReportTags.h"

#include "platform/engine/Application.h"
#include "platform/engine/SystemInfo.h"

namespace Vorex::Core::ReportSystem {

ReportTags ReportTags::FromEngine() {
    ReportTags tags;
    tags.deviceId = Platform::SystemInfo::DeviceUniqueIdentifier();
    tags.platform = RuntimePlatformName();
    return tags;
}

std::string ReportTags::RuntimePlatformName() {
    using Platform::RuntimePlatform;
    switch (Platform::Application::GetPlatform()) {
    case RuntimePlatform::Android:
        return "Android";
    case RuntimePlatform::IPhonePlayer:
        return "IPhonePlayer";
    case RuntimePlatform::LinuxPlayer:
        return "LinuxPlayer";
    case RuntimePlatform::WindowsPlayer:
        return "WindowsPlayer";
    case RuntimePlatform::OSXPlayer:
        return "OSXPlayer";
    case RuntimePlatform::LinuxEditor:
        return "LinuxEditor";
    case RuntimePlatform::WindowsEditor:
        return "WindowsEditor";
    }
    return "Unknown";
}

} // namespace Vorex::Core::ReportSystem
