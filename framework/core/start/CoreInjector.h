// framework/core/start/CoreInjector.h
//
// CoreInjector — fills the platform hooks that lower layers read: the platform name for the path utilities,
// and the free-space query and disk-full test for the disk bridge. The start-up routine calls Regist before
// VorexFramework::Start. Main thread.
#pragma once
#include <cstdint>
#include <string>

namespace Vorex::Framework {

class CoreInjector {
public:
    static constexpr const char* kUnknownPlatform = "Unknown Platform.";
    // The platform name of the Android build (bundle folder "Bundles/Android/").
    static constexpr const char* kAndroidPlatformName = "Android";

    static void Regist();
    // kAndroidPlatformName on Android; a name per other runtime platform; raises kUnknownPlatform otherwise.
    static std::string GetPlatformName();
    // Free bytes of external storage.
    static std::int64_t CheckAvailableSpaceBytes();
};

} // namespace Vorex::Framework
