// framework/core/filesystem/InApkSetting.h
//
// InApkSetting — the build-time setting "InApkSetting" that the build places among the engine's built-in text
// resources: how the build splits its content into expansion files. LoadSetting loads it afresh on every call
// and never fails: a missing resource or bad JSON is logged ("Get InApkSetting failed.") and gives obbMode None.
// The resource store is the engine's built-in resources (Platform::Resources) unless another is installed with
// SetResourceTextLoader.
// Threads: any thread once the loader is installed (installation happens at start-up).
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "platform/json/JsonFields.h"

namespace Vorex::Core::FileSystem {

enum class VorexObbBuild : std::int32_t {
    None = 0,
    Engine = 1, // the engine's own split into a main binary and an expansion file
    Vorex = 2,  // the framework's own expansion-file build
    AAB = 3,    // app bundle with an install-time split archive
};

struct InApkSetting {
    static constexpr const char* kFileName = "InApkSetting.json";
    static constexpr const char* kResourceName = "InApkSetting";
    static constexpr const char* kLoadFailed = "Get InApkSetting failed.";
    static constexpr const char* kResourceMissing = "InApkSetting: no built-in text resource named ";

    VorexObbBuild obbMode = VorexObbBuild::None;

    static InApkSetting LoadSetting();

    // Loads a built-in text resource by name; none when there is no such resource.
    using ResourceTextLoader = std::function<std::optional<std::string>(std::string_view name)>;
    static void SetResourceTextLoader(ResourceTextLoader loader);

    static constexpr auto Fields() { return std::make_tuple(PLATFORM_JSON_FIELD(InApkSetting, obbMode)); }
};

} // namespace Vorex::Core::FileSystem
