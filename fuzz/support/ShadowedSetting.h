// fuzz/support/ShadowedSetting.h
//
// For targets that feed a built-in settings file through the file system: a built-in package (in the scratch
// folder) that ships `virtualPath` with `shipped` bytes, both packages set up as the client starts them, and the
// path of the writable copy that shadows the built-in file, its folder made. Each input is then written there.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/core/filesystem/InnerPackage.h"
#include "framework/core/filesystem/OuterPackage.h"
#include "framework/core/filesystem/VFileSystem.h"
#include "fuzz/support/FuzzSupport.h"
#include "platform/engine/Application.h"
#include "tools/content-builder/PackageBuilder.h"

namespace Vorex::Fuzz {

inline std::string ShadowedSetting(const std::string& virtualPath, std::vector<std::uint8_t> shipped) {
    namespace FS = Vorex::Core::FileSystem;
    namespace Builder = Vorex::Tools::ContentBuilder;
    const std::string base = ScratchFolder();
    const std::string apk = base + "/base.apk";
    Builder::PackageDescription description;
    description.files.push_back({virtualPath, std::move(shipped)});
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
    const std::string writableCopy = FS::OuterPackage::GetRealPath(virtualPath);
    std::filesystem::create_directories(std::filesystem::path(writableCopy).parent_path());
    return writableCopy;
}

} // namespace Vorex::Fuzz
