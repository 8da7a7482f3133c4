// framework/core/filesystem/tests/FileSystemFixture.h
//
// Both packages in a fresh temporary folder: a built-in package written by the content builder at
// <tmp>/base.apk and the writable folder <tmp>/persistent, with the application configured as an Android
// install. Each "launch" starts from the state of a new process (package state, stored preferences reloaded
// from disk), so tests can run several launches in a row; everything is reset after the test.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "framework/core/filesystem/InApkSetting.h"
#include "framework/core/filesystem/InnerPackage.h"
#include "framework/core/filesystem/OuterPackage.h"
#include "framework/core/filesystem/VFileSystem.h"
#include "framework/core/kernel/Logger.h"
#include "platform/engine/Application.h"
#include "platform/storage/PlayerPrefs.h"
#include "platform/testing/Bytes.h"
#include "platform/testing/Files.h"
#include "platform/testing/FreshProcess.h"
#include "platform/testing/TempFolder.h"
#include "tools/content-builder/PackageBuilder.h"

namespace Vorex::Testing {

class FileSystemFixture : public ::testing::Test {
protected:
    using PackageDescription = Vorex::Tools::ContentBuilder::PackageDescription;
    using PackageOptions = Vorex::Tools::ContentBuilder::PackageOptions;

    void SetUp() override {
        FreshProcess();
        Configure(BasePath());
    }

    void TearDown() override { FreshProcess(); }

    std::string BasePath() const { return m_dir / "base.apk"; }
    std::string Persistent() const { return m_dir / "persistent"; }
    std::string OuterRoot() const {
        return Persistent() + "/" + Vorex::Core::FileSystem::OuterPackage::kOuterFolderName;
    }
    std::string Outer(const std::string& virtualPath) const { return OuterRoot() + "/" + virtualPath; }

    Platform::ApplicationConfig AppConfig(const std::string& dataPath) const {
        Platform::ApplicationConfig config;
        config.dataPath = dataPath;
        config.streamingAssetsPath = "jar:file://" + dataPath + "!/assets";
        config.persistentDataPath = Persistent();
        return config;
    }
    void Configure(const std::string& dataPath) { Platform::Application::Configure(AppConfig(dataPath)); }

    // Forgets everything a process keeps in memory (mounted file sources included); files on disk stay.
    static void NewProcess() {
        using namespace Vorex::Core::FileSystem;
        InnerPackage::Reset();
        OuterPackage::ResetForTests();
        VFileSystem::InstallPackageSources();
        InApkSetting::SetResourceTextLoader(nullptr);
        Platform::PlayerPrefs::ResetForTests();
    }

    // Writes the built-in package (plain loose entries unless the description says otherwise).
    void BuildPackage(const PackageDescription& description, PackageOptions options = {}) {
        if (options.basePath.empty())
            options.basePath = BasePath();
        Vorex::Tools::ContentBuilder::PackageBuilder::Build(description, options);
        Configure(options.basePath);
    }

    // Both packages set up as the launcher's first two steps do.
    void InitPackages(Vorex::Core::FileSystem::InnerPackageSettings settings = {}) {
        Vorex::Core::FileSystem::InnerPackage::Init(settings);
        Vorex::Core::FileSystem::OuterPackage::Init();
    }

    TempFolder m_dir;
};

} // namespace Vorex::Testing
