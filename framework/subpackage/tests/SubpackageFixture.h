// framework/subpackage/tests/SubpackageFixture.h
//
// Subpackage catalogues over real parts: both packages in a temporary folder (FileSystemFixture), catalogues
// written by the content builder's SubpackageBuilder (or raw buffers) into the built-in package or the writable
// folder, and every bridge the containers use filled with the real core operation behind it. Bundles are saved
// under "Bundles/Android/".
#pragma once
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/core/filesystem/OuterPackage.h"
#include "framework/core/filesystem/VFileSystem.h"
#include "framework/core/filesystem/tests/FileSystemFixture.h"
#include "framework/core/utility/FileUtil.h"
#include "framework/core/utility/PathUtil.h"
#include "framework/subpackage/bridge/AssetsBridge.h"
#include "framework/subpackage/bridge/CoreBridge.h"
#include "platform/io/FileSystem.h"
#include "tools/content-builder/SubpackageBuilder.h"

namespace Vorex::Testing::SubpackageTest {

namespace CB = Vorex::Tools::ContentBuilder;
using Vorex::Framework::Asset::Subpackage::Bridge::AssetsBridge;
using Vorex::Framework::Asset::Subpackage::Bridge::CoreBridge;

inline std::vector<std::uint8_t> TextBytes(const std::string& text) {
    return {text.begin(), text.end()};
}

class SubpackageFixture : public FileSystemFixture {
protected:
    static constexpr const char* kBundleFolder = "Bundles/Android/";

    void SetUp() override {
        FileSystemFixture::SetUp();
        FillBridges();
    }

    // The bridges the containers and records use, backed by the real core operations. Reads are counted.
    void FillBridges() {
        using namespace Vorex::Core::FileSystem;
        CoreBridge::VFileSystem::InitGetVorexSettingPath(
            [](const std::string& f) { return VFileSystem::GetVorexSettingPath(f); });
        CoreBridge::VFileSystem::InitExistsFile([](const std::string& p) { return VFileSystem::ExistsFile(p); });
        CoreBridge::VFileSystem::InitReadAllBytes([this](const std::string& p) {
            ++reads;
            return VFileSystem::ReadAllBytes(p);
        });
        CoreBridge::PathUtil::InitFormatPathSeparator(
            [](const std::string& p) { return Vorex::Framework::PathUtil::FormatPathSeparator(p); });
        CoreBridge::OuterPackage::InitGetRealPath([](const std::string& p) { return OuterPackage::GetRealPath(p); });
        CoreBridge::OuterPackage::InitGetRootPath([] { return OuterPackage::GetRootPath(); });
        CoreBridge::FileUtil::InitSaveFileText([](const std::string& c, const std::string& f) {
            Vorex::Core::FileUtil::SaveFileText(std::string_view(c), f);
        });
        AssetsBridge::AssetBundleUtils::InitGetAssetBundleRelativePath(
            [](const std::string& ab) { return std::string(kBundleFolder) + ab; });
        AssetsBridge::AssetBundleUtils::InitGetAssetBundleRelativePathParts([](const std::string& ab) {
            return std::vector<std::string>{kBundleFolder, ab};
        });
    }

    // The built catalogues in the built-in package (and `extra` files beside them), both packages set up.
    void StartWith(const CB::BuiltSubpackage& built, std::vector<CB::PackageFile> extra = {}) {
        PackageDescription description;
        description.files = CB::SubpackageBuilder::ToPackageFiles(built);
        for (auto& f : extra)
            description.files.push_back(std::move(f));
        BuildPackage(description);
        InitPackages();
    }

    static CB::PackageFile SettingFile(const std::string& name, std::vector<std::uint8_t> bytes) {
        CB::PackageFile f;
        f.virtualPath = "VorexSetting/" + name;
        f.bytes = std::move(bytes);
        return f;
    }

    // A settings file of the writable folder.
    void WriteOuterSetting(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
        const std::string folder = Outer("VorexSetting");
        if (!Platform::FileSystem::DirectoryExists(folder))
            std::filesystem::create_directories(folder);
        Platform::FileSystem::WriteAllBytes(folder + "/" + name, bytes);
    }

    std::atomic<int> reads{0};
};

} // namespace Vorex::Testing::SubpackageTest

namespace Vorex::Testing::SubpackageTest {

// A buffer written by flatc from JSON text with one of the subpackage schemas ("SubpackageInfoFB", ...): the
// edge cases that the builder never writes.
inline std::vector<std::uint8_t> FlatcBuffer(const std::string& schema, const std::string& json) {
    TempFolder dir;
    const std::string jsonPath = dir.Path() + "/" + schema + ".json";
    Platform::FileSystem::WriteAllBytes(jsonPath, TextBytes(json));
    const std::string command = std::string(VOREX_FLATC) + " -b -o " + dir.Path() + " " + VOREX_SUBPACKAGE_SCHEMAS +
                                "/" + schema + ".fbs " + jsonPath;
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("flatc failed: " + command);
    return Platform::FileSystem::ReadAllBytes(dir.Path() + "/" + schema + ".bin");
}

// The output of a shell command.
inline std::string CommandOutput(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        throw std::runtime_error("cannot run " + command);
    char buffer[4096];
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        out.append(buffer, n);
    ::pclose(pipe);
    return out;
}

} // namespace Vorex::Testing::SubpackageTest
