/*
 * Checks how the runtime setting and its pack table are read from the built-in and writable
 * packages. Each test builds a package first, then loads the setting and queries its two
 * dictionaries, which read the table on demand. The damage cases run the same path with a broken
 * table and then repair it through the writable package, so they also cover recovery within one
 * setting object.
 */
#include "framework/core/filesystem/AABRuntimeSetting.h"

#include <gtest/gtest.h>

#include "framework/core/base/VorexException.h"
#include "framework/core/filesystem/detail/FileSystemText.h"
#include "framework/core/filesystem/tests/AABAssetPackInfoWriter.h"
#include "framework/core/filesystem/tests/FileSystemFixture.h"
#include "platform/testing/NamedCase.h"

using namespace Vorex::Framework::Core::AAB;
using Vorex::Testing::ToBytes;
using Vorex::Testing::WriteAABAssetPackInfo;
using Vorex::Testing::WriteFile;

namespace {

class AABRuntimeSettingTest : public Vorex::Testing::FileSystemFixture {
protected:
    // Builds the built-in package and initialises from it, so it must run before Load. Files
    // written through Outer go to the writable package instead.
    void Package(std::vector<Vorex::Tools::ContentBuilder::PackageFile> files) {
        PackageDescription d;
        d.files = std::move(files);
        BuildPackage(d);
        InitPackages();
    }
};

} // namespace

TEST_F(AABRuntimeSettingTest, LoadNeedsTheBuiltInFile) {
    Package({});
    // Only the writable copy exists here, so its true must not show up: Load is expected to return
    // the defaults.
    WriteFile(Outer(AABRuntimeSetting::AABRuntimeSettingsVirtualPath), R"({"OpenFastFollowMode":true})");
    AABRuntimeSetting defaults = AABRuntimeSetting::Load();
    EXPECT_FALSE(defaults.OpenFastFollowMode);
    EXPECT_EQ(defaults.MaxFastFollowAssetPackCount, 2);
    EXPECT_EQ(defaults.FastFollowAssetPackCount, 0);
    EXPECT_TRUE(defaults.FastFollowAssetPackName2AssetLevel2ResNamesDict().empty());
    EXPECT_TRUE(defaults.FastFollowAssetPackName2AssetLevel2ExtractSizeDict().empty());
    EXPECT_EQ(AABRuntimeSetting::GetFastFollowAssetPackName(3),
              Vorex::Core::FileSystem::detail::FormatText(AABRuntimeSetting::kFastFollowAssetPackNameFormat, {"3"}));

    // The writable file from the first half is still in place, and now meets a built-in file that
    // disagrees with it.
    NewProcess();
    Package({{AABRuntimeSetting::AABRuntimeSettingsVirtualPath,
              ToBytes(R"({"OpenFastFollowMode":false,"FastFollowAssetPackCount":2})")}});
    // With the built-in file present, its writable copy is the one read.
    const AABRuntimeSetting loaded = AABRuntimeSetting::Load();
    EXPECT_TRUE(loaded.OpenFastFollowMode);
    // The built-in file says 2, but the writable copy lacks the field. A result of 0 shows that
    // the two files are not merged field by field.
    EXPECT_EQ(loaded.FastFollowAssetPackCount, 0);
    EXPECT_EQ(loaded.MaxFastFollowAssetPackCount, 2);
}

TEST_F(AABRuntimeSettingTest, TablesMergeRepeatedPacksAndLevels) {
    // fast_follow_0 appears twice, and both entries hold HIGH. Its names are appended, giving c
    // then e, while the later size replaces the earlier: 700, not 1200.
    const auto buffer = WriteAABAssetPackInfo({
        {"fast_follow_0", {{"NORMAL_ASSET_LEVEL", {"a", "b"}, 1000}, {"HIGH", {"c"}, 500}}},
        {"fast_follow_1", {{"NORMAL_ASSET_LEVEL", {"d"}, std::nullopt}}},
        {"fast_follow_0", {{"HIGH", {"e"}, 700}}},
    });
    Package({{AABRuntimeSetting::AABAssetPackInfoFBVirtualPath, buffer, true, 0}});
    AABRuntimeSetting setting = AABRuntimeSetting::Load();
    const auto& names = setting.FastFollowAssetPackName2AssetLevel2ResNamesDict();
    const auto& sizes = setting.FastFollowAssetPackName2AssetLevel2ExtractSizeDict();
    ASSERT_EQ(names.size(), 2u);
    ASSERT_EQ(sizes.size(), 2u);
    EXPECT_EQ(names.at("fast_follow_0").at(AABRuntimeSetting::NORMAL_ASSET_LEVEL),
              (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(names.at("fast_follow_0").at("HIGH"), (std::vector<std::string>{"c", "e"}));
    EXPECT_EQ(sizes.at("fast_follow_0").at("NORMAL_ASSET_LEVEL"), 1000);
    EXPECT_EQ(sizes.at("fast_follow_0").at("HIGH"), 700);
    // A size left out of the buffer still gets an entry, with the value 0.
    EXPECT_EQ(sizes.at("fast_follow_1").at("NORMAL_ASSET_LEVEL"), 0);
    // Equal addresses show that a second call returns the same dictionary, not a fresh copy.
    EXPECT_EQ(&names, &setting.FastFollowAssetPackName2AssetLevel2ResNamesDict());
}

namespace {

// A valid table cut short, or with its root offset pointing past its end.
struct DamageCase : Vorex::Testing::NamedCase {
    void (*damage)(std::vector<std::uint8_t>& table);
};

// Three bytes cannot hold the four-byte root offset. That offset is little-endian, so 0xF0 in byte
// 0 makes it at least 240.
const DamageCase kDamages[] = {
    {{"Empty"}, [](std::vector<std::uint8_t>& t) { t.clear(); }},
    {{"ThreeBytes"}, [](std::vector<std::uint8_t>& t) { t.resize(3); }},
    {{"Half"}, [](std::vector<std::uint8_t>& t) { t.resize(t.size() / 2); }},
    {{"RootOffsetPastTheEnd"}, [](std::vector<std::uint8_t>& t) { t[0] = 0xF0; }},
};

class AABRuntimeSettingDamageTest : public AABRuntimeSettingTest, public ::testing::WithParamInterface<DamageCase> {};

} // namespace

// A damaged table fails verification before any field is read; nothing is kept, so a later use tries again.
TEST_P(AABRuntimeSettingDamageTest, DamagedTableFailsVerificationAndIsRetried) {
    const auto good = WriteAABAssetPackInfo({{"fast_follow_0", {{"NORMAL_ASSET_LEVEL", {"a"}, 1}}}});
    // Damage is done to a copy, because the intact bytes are needed for the repair below.
    auto damaged = good;
    GetParam().damage(damaged);
    Package({{AABRuntimeSetting::AABAssetPackInfoFBVirtualPath, damaged}});
    // Load must succeed despite the broken table, which is first read by the dictionary call
    // below.
    AABRuntimeSetting setting = AABRuntimeSetting::Load();
    EXPECT_THROW(setting.FastFollowAssetPackName2AssetLevel2ExtractSizeDict(), Vorex::VorexException);
    // A repaired writable copy is read on the next use.
    WriteFile(Outer(AABRuntimeSetting::AABAssetPackInfoFBVirtualPath), std::string(good.begin(), good.end()));
    EXPECT_EQ(setting.FastFollowAssetPackName2AssetLevel2ResNamesDict().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Tables, AABRuntimeSettingDamageTest, ::testing::ValuesIn(kDamages),
                         Vorex::Testing::CaseName{});
