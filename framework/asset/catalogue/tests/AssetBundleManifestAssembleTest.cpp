// The merged build source of the bundle manifest over real build folders: each folder's manifest bundle written
// by the content builder, "New" answering first, then the numbered folders from the highest down; the manifest
// written from it read back by the runtime's lookup.
#include "framework/asset/catalogue/AssetBundleManifestAssemble.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "framework/asset/catalogue/BundleManifestBuild.h"
#include "framework/asset/catalogue/VorexAssetBundleManifest.h"
#include "framework/asset/catalogue/VorexAssetException.h"
#include "platform/io/FileSystem.h"
#include "platform/io/IOException.h"
#include "platform/log/Log.h"
#include "platform/testing/TempFolder.h"
#include "tools/content-builder/BundleBuilder.h"
#include "tools/content-builder/Md5Hex.h"

namespace {

using namespace Vorex::Framework::Asset;
namespace CB = Vorex::Tools::ContentBuilder;

// Names whose UTF-16 order (the surrogate pair first) and UTF-8 byte order (U+E000 first) differ.
const std::string kPrivateUse = "\xee\x80\x80";        // U+E000
const std::string kSupplementary = "\xf0\x90\x80\x80"; // U+10000

class AssetBundleManifestAssembleTest : public ::testing::Test {
protected:
    // The path is read from its second component, so the tests work relative to the temporary folder.
    void SetUp() override {
        previous = std::filesystem::current_path();
        std::filesystem::current_path(dir.Path());
    }
    void TearDown() override { std::filesystem::current_path(previous); }

    // The manifest bundle "Android" of a build of `bundles` (name, content, dependencies), in `folder`.
    void BuildFolder(const std::string& folder,
                     const std::vector<std::tuple<std::string, std::string, std::vector<std::string>>>& bundles) {
        CB::BundleBuildDescription d;
        for (const auto& [name, content, deps] : bundles)
            d.bundles.push_back({name, {{"Assets/" + name + ".txt", {content.begin(), content.end()}}}, deps});
        for (const auto& f : CB::BundleBuilder::Build(d)) {
            if (f.name == "Android") {
                std::filesystem::create_directories("Bundles/Android/" + folder);
                Platform::FileSystem::WriteAllBytes("Bundles/Android/" + folder + "/Android", f.bytes);
            } else if (f.isBundle) {
                hashes[folder + "/" + f.name] = Platform::Hash128::Parse(CB::Md5Hex(f.bytes));
            }
        }
    }
    // The content hash of each built bundle, by "<folder>/<name>".
    std::map<std::string, Platform::Hash128> hashes;
    Vorex::Testing::TempFolder dir;
    std::filesystem::path previous;
    Platform::LogCapture log;
};

TEST_F(AssetBundleManifestAssembleTest, NewAnswersFirstThenTheHighestNumberedFolder) {
    BuildFolder("New", {{"ui", "ui new", {"common"}}, {"common", "common", {}}, {kSupplementary, "s", {}}});
    BuildFolder("1",
                {{"ui", "ui old", {}}, {"extra", "extra 1", {"old"}}, {"old", "old 1", {}}, {kPrivateUse, "p", {}}});
    BuildFolder("0", {{"extra", "extra 0", {}}, {"old", "old 0", {}}, {"first", "first", {}}});
    const AssetBundleManifestAssemble merged("Bundles/Android");

    EXPECT_EQ(merged.GetAllAssetBundles(),
              (std::vector<std::string>{"common", "extra", "first", "old", "ui", kSupplementary, kPrivateUse}))
        << "ordinal order of UTF-16 code units";
    EXPECT_EQ(merged.GetDirectDependencies("ui"), std::vector<std::string>{"common"}) << "New's entry";
    EXPECT_EQ(merged.GetDirectDependencies("extra"), std::vector<std::string>{"old"}) << "folder 1 before folder 0";
    EXPECT_EQ(merged.GetAssetBundleHash("ui"), hashes["New/ui"]);
    EXPECT_EQ(merged.GetAssetBundleHash("extra"), hashes["1/extra"]);
    EXPECT_EQ(merged.GetAssetBundleHash("first"), hashes["0/first"]);
    EXPECT_NE(hashes["New/ui"], hashes["1/ui"]);
    EXPECT_TRUE(merged.GetDirectDependencies("none").empty());
    EXPECT_EQ(merged.GetAssetBundleHash("none"), Platform::Hash128{});

    std::map<std::string, std::uint32_t> crcs;
    for (const auto& name : merged.GetAllAssetBundles())
        crcs[name] = static_cast<std::uint32_t>(name.size());
    VorexAssetBundleManifest manifest(BundleManifestBuild::Build(merged, true, &crcs));
    // Every name is found by the runtime's binary search, the two non-ASCII ones included.
    for (const auto& name : merged.GetAllAssetBundles()) {
        EXPECT_EQ(manifest.GetCrc(name), name.size()) << name;
        EXPECT_EQ(manifest.GetAssetBundleHash(name), merged.GetAssetBundleHash(name)) << name;
    }
    EXPECT_EQ(manifest.GetDirectDependencies("extra"), std::vector<std::string>{"old"});
    EXPECT_FALSE(log.HasContaining(Platform::LogLevel::Error, "no bundleInfo"));
    const std::map<std::string, std::uint32_t> none;
    EXPECT_THROW(BundleManifestBuild::Build(merged, true, &none), VorexAssetException) << "a CRC the map lacks";
}

TEST_F(AssetBundleManifestAssembleTest, AMissingOrDamagedFolderEndsTheBuild) {
    BuildFolder("New", {{"ui", "ui", {}}});
    BuildFolder("0", {{"ui", "ui", {}}});
    std::filesystem::create_directories("Bundles/Android/5"); // three folders: "1" is looked for and missing
    EXPECT_THROW(AssetBundleManifestAssemble("Bundles/Android"), Platform::IOException);
    std::filesystem::remove("Bundles/Android/5");

    Platform::FileSystem::WriteAllBytes("Bundles/Android/0/Android", std::vector<std::uint8_t>{'V', 'X', 'A', 'B', 1});
    try {
        AssetBundleManifestAssemble("Bundles/Android");
        ADD_FAILURE() << "a damaged manifest bundle was taken";
    } catch (const VorexAssetException& e) {
        EXPECT_NE(std::string(e.what()).find("no engine manifest in Bundles/Android/0/Android"), std::string::npos)
            << e.what();
    }
    EXPECT_THROW(AssetBundleManifestAssemble("Bundles"), VorexAssetException);
}

} // namespace
