// framework/asset/catalogue/tests/CatalogueFixture.h
//
// Bundle catalogues over real parts: bundles and catalogues written by the content builder's BundleBuilder into
// a built-in package (packed into a content file, as a release build does, or loose), the writable folder in a
// temporary folder for overrides, the platform named "Android". The default build: "ui" (three icons, one with a
// "_low" variant) depending on "common", and the cycle "a" -> "b" -> "a".
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/asset/catalogue/AssetBundleUtils.h"
#include "framework/core/filesystem/tests/EngineFileSystemFixture.h"
#include "framework/core/utility/PathUtil.h"
#include "platform/io/FileSystem.h"
#include "platform/log/Log.h"
#include "platform/testing/SourceTree.h"
#include "platform/testing/TempFolder.h"
#include "tools/content-builder/BundleBuilder.h"

namespace Vorex::Testing::AssetTest {

namespace CB = Vorex::Tools::ContentBuilder;

inline std::vector<std::uint8_t> TextBytes(const std::string& text) {
    return {text.begin(), text.end()};
}

inline CB::BundleBuildDescription DefaultBuild() {
    CB::BundleBuildDescription d;
    d.bundles = {
        {"ui",
         {{"Assets/UI/Icons/Sword.png", TextBytes("sword")},
          {"Assets/UI/Icons/Shield.png", TextBytes("shield")},
          {"Assets/UI/Icons/Sword.png_low", TextBytes("sword low")}},
         {"common"}},
        {"common", {{"Assets/Common/Font.txt", TextBytes("font")}}, {}},
        {"a", {{"Assets/Cycle/A.txt", TextBytes("a")}}, {"b"}},
        {"b", {{"Assets/Cycle/B.txt", TextBytes("b")}}, {"a"}},
    };
    d.unloadableBundles = {"common"};
    d.writePathMap = true;
    return d;
}

class CatalogueFixture : public EngineFileSystemFixture {
protected:
    static constexpr const char* kBundleFolder = "Bundles/Android/";

    void SetUp() override {
        EngineFileSystemFixture::SetUp();
        Framework::PathUtil::SetGetPlatformName([] { return std::string("Android"); });
    }

    // Builds the catalogues into the built-in package and sets up both packages.
    std::vector<CB::BuiltBundleFile> StartWith(const CB::BundleBuildDescription& d, bool packed = true) {
        auto files = CB::BundleBuilder::Build(d);
        PackageDescription description;
        description.files = CB::BundleBuilder::ToPackageFiles(files, kBundleFolder, packed);
        BuildPackage(description);
        InitPackages();
        return files;
    }

    // A file of the writable folder's bundle folder (an override of the built-in one).
    void WriteOuter(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
        const std::string path = Outer(std::string(kBundleFolder) + name);
        Platform::FileSystem::CreateDirectory(path.substr(0, path.rfind('/')));
        Platform::FileSystem::WriteAllBytes(path, bytes);
    }

    static const CB::BuiltBundleFile& FileNamed(const std::vector<CB::BuiltBundleFile>& files,
                                                const std::string& name) {
        for (const auto& f : files)
            if (f.name == name)
                return f;
        throw std::runtime_error("no built file " + name);
    }

    Platform::LogCapture log;
};

// Runs a shell command and returns what it printed; fails the test on a non-zero exit.
inline std::string Shell(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return out;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, n);
    EXPECT_EQ(::pclose(pipe), 0) << command << "\n" << out;
    return out;
}

// flatc's binary for `json` under the catalogue schema `schema` ("AssetMapBundleFB.fbs", ...).
inline std::vector<std::uint8_t> Flatc(const std::string& schema, const std::string& json) {
    TempFolder dir;
    const std::string path = Vorex::Testing::SourceFile("framework/asset/catalogue/" + schema).string();
    std::ofstream(dir / "case.json") << json;
    Shell("cd '" + dir.Path() + "' && flatc -b '" + path + "' case.json 2>&1");
    return Platform::FileSystem::ReadAllBytes(dir / "case.bin");
}

} // namespace Vorex::Testing::AssetTest
