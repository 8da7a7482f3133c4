// Feeds app-bundle runtime settings ("VorexSetting/BuildinSetting/AABRuntimeSettings.json") to
// AABRuntimeSetting::Load the way the client reads them: through the file system, from the writable copy that
// shadows the built-in file. The built-in package and the writable package are set up once; each input replaces
// the writable copy.
// Invariants: a text is refused with JsonException or read into a setting, and reading it again gives the same
// values.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/core/filesystem/AABRuntimeSetting.h"
#include "framework/core/filesystem/InnerPackage.h"
#include "framework/core/filesystem/OuterPackage.h"
#include "framework/core/filesystem/VFileSystem.h"
#include "fuzz/support/FuzzSupport.h"
#include "platform/engine/Application.h"
#include "platform/json/JsonException.h"
#include "tools/content-builder/PackageBuilder.h"

using Vorex::Framework::Core::AAB::AABRuntimeSetting;
namespace FS = Vorex::Core::FileSystem;
namespace Builder = Vorex::Tools::ContentBuilder;

namespace {

std::string g_writableCopy;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const std::string base = Vorex::Fuzz::ScratchFolder();
    const std::string apk = base + "/base.apk";
    Builder::PackageDescription description;
    // Only a build that ships the file reads it; its writable copy is what each input sets.
    const std::string shipped = R"({"OpenFastFollowMode":false})";
    description.files.push_back({AABRuntimeSetting::AABRuntimeSettingsVirtualPath, {shipped.begin(), shipped.end()}});
    Builder::PackageOptions options;
    options.basePath = apk;
    Builder::PackageBuilder::Build(description, options);

    Platform::ApplicationConfig config;
    config.dataPath = apk;
    config.streamingAssetsPath = "jar:file://" + apk + "!/assets";
    config.persistentDataPath = base + "/persistent";
    Platform::Application::Configure(config);
    FS::InnerPackage::Init();
    FS::OuterPackage::Init();
    FS::VFileSystem::InstallPackageSources();
    g_writableCopy = FS::OuterPackage::GetRealPath(AABRuntimeSetting::AABRuntimeSettingsVirtualPath);
    std::filesystem::create_directories(std::filesystem::path(g_writableCopy).parent_path());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Vorex::Fuzz::WriteFile(g_writableCopy, std::span(data, size));
    try {
        const AABRuntimeSetting first = AABRuntimeSetting::Load();
        const AABRuntimeSetting again = AABRuntimeSetting::Load();
        Vorex::Fuzz::Check(first.OpenFastFollowMode == again.OpenFastFollowMode &&
                               first.FastFollowAssetPackCount == again.FastFollowAssetPackCount &&
                               first.MaxFastFollowAssetPackCount == again.MaxFastFollowAssetPackCount,
                           "reading the same settings twice gave other values");
    } catch (const Platform::JsonException&) {
    }
    return 0;
}
