// framework/asset/tests/AssetFixture.h
//
// The asset manager over real parts: a built-in package written by the content builder (optionally holding a
// settings file), the writable folder in a temporary folder, an engine with the framework hub, and every loader
// kind filled with recording loaders. Settings are written as files where the game would find them.
#pragma once
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "framework/asset/manager/AssetManager.h"
#include "framework/asset/manager/AssetManagerSetting.h"
#include "framework/asset/tests/RecordingLoader.h"
#include "framework/core/filesystem/VFileSystem.h"
#include "framework/core/filesystem/tests/EngineFileSystemFixture.h"
#include "framework/core/kernel/VorexCore.h"
#include "platform/log/Log.h"
#include "platform/testing/Bytes.h"

namespace Vorex::Testing::AssetTest {

class AssetFixture : public EngineFileSystemFixture {
protected:
    void SetUp() override {
        EngineFileSystemFixture::SetUp();
        Core::VorexCore::Instance();
        FillLoaderBuilders(builders);
    }
    void TearDown() override {
        // A load left pending holds its completion, which holds the asset manager's adapter, which holds the
        // loader: dropped here, so that the reset below frees the three instead of leaving them in a cycle.
        for (auto& loader : builders.built) {
            loader->pendingAssets.clear();
            loader->pendingScenes.clear();
        }
        EngineFileSystemFixture::TearDown();
    }

    // Writes the built-in package (with the settings file when given) and sets up both packages.
    void StartPackages(const std::optional<std::string>& builtInSettings = std::nullopt) {
        PackageDescription description;
        if (builtInSettings)
            description.files.push_back({AssetManagerSetting::FilePath(), Bytes(*builtInSettings)});
        BuildPackage(description);
        InitPackages();
    }

    static std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

    // The writable copy of the settings file.
    std::string WritableSettingsPath() const { return Outer(AssetManagerSetting::FilePath()); }
    void WriteSettings(const std::string& text) const { WriteFile(WritableSettingsPath(), text); }

    // Packages with a writable settings file of the given kind (and bundle subpackages as given), then Init.
    std::shared_ptr<RecordingLoader> InitWith(AssetLoaderType type, bool useSubPackage = false,
                                              const AssetLevel& level = std::nullopt) {
        WriteSettings(SettingsText(type, useSubPackage));
        AssetManager::Init(level);
        return builders.Last();
    }

    static std::string SettingsText(AssetLoaderType type, bool useSubPackage = false) {
        return R"({"assetLoaderType":)" + std::to_string(static_cast<int>(type)) +
               R"(,"bundleLoaderSetting":{"useSubPackage":)" + (useSubPackage ? "true" : "false") + "}}";
    }

    RecordedBuilders builders;
    Platform::LogCapture log;
};

} // namespace Vorex::Testing::AssetTest
