// The mini-game tag list over a real package: the tag-with-bundles list read from the settings folder.
#include <gtest/gtest.h>

#include <filesystem>

#include "framework/asset/minigame/SubPackageInMiniGameUtil.h"
#include "framework/asset/tests/AssetFixture.h"
#include "framework/subpackage/VorexAssetException.h"
#include "framework/subpackage/catalogue/SubpackageTagWithBundles_generated.h"
#include "platform/io/FileSystem.h"

namespace {

using namespace Vorex::Testing;
using namespace Vorex::Testing::AssetTest;
namespace Sub = Vorex::Framework::Asset::Subpackage;
using Vorex::Framework::Asset::VorexAssetException;
using Entries = std::vector<std::pair<std::optional<std::string>, std::optional<std::vector<std::string>>>>;

// Builds the bytes of a list file. A nullopt tag or bundle list, or withInfos false, leaves that
// field out of the buffer, which is not the same as an empty string or vector.
std::vector<std::uint8_t> List(const Entries& entries, bool withInfos = true) {
    flatbuffers::FlatBufferBuilder b;
    std::vector<flatbuffers::Offset<Sub::SubpackageTagInfoFB>> infos;
    for (const auto& [tag, bundles] : entries) {
        // Starts as offset 0, which FlatBuffers treats as an absent field.
        flatbuffers::Offset<flatbuffers::Vector<flatbuffers::Offset<flatbuffers::String>>> names;
        if (bundles) {
            std::vector<flatbuffers::Offset<flatbuffers::String>> list;
            for (const auto& n : *bundles)
                list.push_back(b.CreateString(n));
            names = b.CreateVector(list);
        }
        // Strings and vectors have to be finished before the table that refers to them is started,
        // so they are created first, as arguments.
        infos.push_back(Sub::CreateSubpackageTagInfoFB(b, tag ? b.CreateString(*tag) : 0, names));
    }
    b.Finish(Sub::CreateSubpackageTagWithBundles(b, withInfos ? b.CreateVector(infos) : 0));
    return {b.GetBufferPointer(), b.GetBufferPointer() + b.GetSize()};
}

class SubPackageInMiniGameUtilTest : public AssetFixture {
protected:
    void StartWithList(const std::vector<std::uint8_t>& bytes) {
        PackageDescription description;
        description.files.push_back({std::string("VorexSetting/") + SubPackageInMiniGameUtil::FBFileName, bytes});
        BuildPackage(description);
        InitPackages();
    }
    // Puts a list in the writable folder. It is read in preference to the one in the package, so a
    // test can change what the next Int sees.
    void WriteOuterList(const std::vector<std::uint8_t>& bytes) const {
        std::filesystem::create_directories(Outer("VorexSetting"));
        Platform::FileSystem::WriteAllBytes(Outer("VorexSetting/SubpackageTagWithBundles.txt"), bytes);
    }
};

// base appears twice: ui and hero come first, then later and last replace them as a whole, without
// merging.
TEST_F(SubPackageInMiniGameUtilTest, ReadsEachTagsBundlesAndALaterEntryReplacesAnEarlierOne) {
    StartWithList(List({{"base", std::vector<std::string>{"ui", "hero"}},
                        {"empty", std::nullopt},
                        {"base", std::vector<std::string>{"later", "last"}},
                        {"none", std::vector<std::string>{}}}));
    EXPECT_EQ(SubPackageInMiniGameUtil::GetBundlesByTag("base"), nullptr) << "nothing before Int";
    SubPackageInMiniGameUtil::Int();
    // The second call shows that reading again replaces the map and adds nothing to it.
    SubPackageInMiniGameUtil::Int();
    const auto* base = SubPackageInMiniGameUtil::GetBundlesByTag("base");
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(*base, (std::vector<std::string>{"later", "last"}));
    ASSERT_NE(SubPackageInMiniGameUtil::GetBundlesByTag("empty"), nullptr) << "a tag without bundles: an empty list";
    EXPECT_TRUE(SubPackageInMiniGameUtil::GetBundlesByTag("empty")->empty());
    EXPECT_TRUE(SubPackageInMiniGameUtil::GetBundlesByTag("none")->empty());
    EXPECT_EQ(SubPackageInMiniGameUtil::GetBundlesByTag("other"), nullptr);
    EXPECT_TRUE(SubPackageInMiniGameUtil::Read(List({}, false)).empty()) << "a root without TagInfos lists no tags";
}

TEST_F(SubPackageInMiniGameUtilTest, AMissingOrBrokenFileRaisesAndKeepsWhatWasRead) {
    StartWithList(List({{"base", std::vector<std::string>{"ui"}}}));
    SubPackageInMiniGameUtil::Int();
    auto broken = List({{"base", std::vector<std::string>{"other"}}});
    // Half of a valid buffer no longer holds all that its offsets refer to, so the verifier
    // refuses it.
    broken.resize(broken.size() / 2);
    WriteOuterList(broken);
    EXPECT_THROW(SubPackageInMiniGameUtil::Int(), VorexAssetException);
    // A FlatBuffers buffer opens with the offset of its root; this one points far beyond the eight
    // bytes.
    WriteOuterList({0xff, 0xff, 0xff, 0x7f, 1, 2, 3, 4});
    EXPECT_THROW(SubPackageInMiniGameUtil::Int(), VorexAssetException);
    ASSERT_NE(SubPackageInMiniGameUtil::GetBundlesByTag("base"), nullptr);
    // Still the list from the first Int: neither other from the broken file nor an empty map.
    EXPECT_EQ(*SubPackageInMiniGameUtil::GetBundlesByTag("base"), std::vector<std::string>{"ui"});
}

TEST_F(SubPackageInMiniGameUtilTest, NoFileRaises) {
    StartWithList({});
    // A writable copy would be read first, so it is removed before a package without the list is
    // built; only then do both places lack the file.
    std::filesystem::remove(Outer("VorexSetting/SubpackageTagWithBundles.txt"));
    PackageDescription description;
    BuildPackage(description);
    InitPackages();
    EXPECT_THROW(SubPackageInMiniGameUtil::Int(), VorexAssetException);
    EXPECT_EQ(SubPackageInMiniGameUtil::GetBundlesByTag("base"), nullptr);
}

} // namespace
