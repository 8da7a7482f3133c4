// framework/core/filesystem/tests/InnerPackageFixture.h
//
// A built-in package in a fresh temporary folder, written by the content builder, with the application
// configured so that InnerPackage finds it; the package state and the application are reset afterwards.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/filesystem/InnerPackage.h"
#include "platform/engine/Application.h"
#include "platform/testing/FreshProcess.h"
#include "platform/testing/TempFolder.h"
#include "tools/content-builder/PackageBuilder.h"

namespace Vorex::Testing {

class InnerPackageFixture : public ::testing::Test {
protected:
    using Builder = Vorex::Tools::ContentBuilder::PackageBuilder;

    void TearDown() override { FreshProcess(); }

    // Points the application at `dataPath` the way an Android install does.
    void UseDataPath(const std::string& dataPath) {
        Platform::ApplicationConfig config;
        config.dataPath = dataPath;
        config.streamingAssetsPath = "jar:file://" + dataPath + "!/assets";
        config.persistentDataPath = m_dir / "persistent";
        Platform::Application::Configure(config);
    }

    // Builds with basePath defaulting to <tmp>/base.apk, configures the application and runs Init.
    Vorex::Tools::ContentBuilder::PackageLayout
    BuildAndInit(const Vorex::Tools::ContentBuilder::PackageDescription& description,
                 Vorex::Tools::ContentBuilder::PackageOptions options = {},
                 Vorex::Core::FileSystem::InnerPackageSettings settings = {}) {
        if (options.basePath.empty())
            options.basePath = m_dir / "base.apk";
        auto layout = Builder::Build(description, options);
        UseDataPath(options.basePath);
        Vorex::Core::FileSystem::InnerPackage::Init(settings);
        return layout;
    }

    TempFolder m_dir;
};

} // namespace Vorex::Testing
