// The settings record: the working copy's copy rules and fallbacks, the quality presets, and loading the record
// from the built-in package the content builder writes, with the bad-input cases.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include <nlohmann/json.hpp>

#include "platform/engine/Application.h"
#include "platform/json/JsonRecord.h"
#include "platform/log/Log.h"
#include "platform/storage/BuiltinPackage.h"
#include "platform/storage/Resources.h"
#include "platform/testing/SourceTree.h"
#include "platform/testing/TempFolder.h"
#include "shadow-cache/ConfigData.h"
#include "shadow-cache/tests/ShadowCacheFixture.h"
#include "tools/content-builder/PackageBuilder.h"
#include "tools/content-builder/ResourceEntries.h"

namespace ShadowCache::Testing {
namespace {

using Settings = ShadowCacheTest;

// Init builds the working copy from the asset. Each field that must stay behind gets a value that
// would show if it travelled: a sample distance of 2, for instance, has to read back as 0.5.
TEST_F(Settings, TheWorkingCopyLeavesOutThePreviewAndTheSampleDistance) {
    ConfigData asset;
    asset.PCFSampleDistance = 2;
    asset.Debug_EditorPreview = true;
    asset.isBeingUsed = true;
    asset.RT_Size = ERTSize::_2048;
    asset.LightName = "moon";
    // The asset gets a list of its own on the heap, so the pointer comparison below can tell a
    // copied list from a shared one.
    asset.shaders = std::make_shared<std::vector<std::string>>(std::vector<std::string>{""});
    asset.Cascade3ShadowInfo->radius = 33;
    asset.Cascade3ShadowInfo->isBeingUsed = true;

    // The accessors read the copy made here, not the asset, so this has to succeed before any of
    // them is asked.
    ASSERT_TRUE(ConfigDataManager::Instance().Init(&asset));
    const ConfigDataManager& manager = ConfigDataManager::Instance();
    EXPECT_EQ(0.5f, manager.PCFSampleDistance());
    EXPECT_FALSE(manager.Debug_EditorPreview());
    EXPECT_FALSE(manager.GetConfigData()->isBeingUsed);
    EXPECT_EQ(2048, manager.RTSize());
    EXPECT_EQ("moon", manager.GetConfigData()->LightName);
    ASSERT_NE(nullptr, manager.Shaders());
    EXPECT_NE(asset.shaders.get(), manager.Shaders()); // a new array with the same entries
    EXPECT_EQ(*asset.shaders, *manager.Shaders());
    // The index is zero-based while the member names count from one: index 2 is
    // Cascade3ShadowInfo.
    auto copied = manager.GetShadowInfo(2);
    EXPECT_NE(asset.Cascade3ShadowInfo, copied);
    EXPECT_EQ(33, copied->radius);
    EXPECT_FALSE(copied->isBeingUsed);
    EXPECT_TRUE(copied->Equals(asset.Cascade3ShadowInfo.get())); // isBeingUsed is not compared
    // Valid indices are 0 to 5; the first one past each end gives null.
    EXPECT_EQ(nullptr, manager.GetShadowInfo(6));
    EXPECT_EQ(nullptr, manager.GetShadowInfo(-1));

    // The second asset differs in size, so a repeated copy would show as 512. The true result only
    // says that a working copy exists, not that this asset was taken.
    ConfigData other;
    other.RT_Size = ERTSize::_512;
    EXPECT_TRUE(ConfigDataManager::Instance().Init(&other)); // already initialised: the first asset stays
    EXPECT_EQ(2048, manager.RTSize());
}

// Needs a manager without a working copy at the start, so nothing here may call Init with a real
// asset.
TEST_F(Settings, WithoutAWorkingCopyTheAccessorsAnswerTheirFallbacks) {
    const ConfigDataManager& manager = ConfigDataManager::Instance();
    // A null asset is refused and creates no copy, which the fallbacks below confirm.
    EXPECT_FALSE(ConfigDataManager::Instance().Init(nullptr));
    EXPECT_EQ(1024, manager.RTSize());
    EXPECT_EQ(1, manager.CascadeType());
    EXPECT_EQ(1, manager.DynamicCascadeNum());
    EXPECT_FALSE(manager.DynamicShadowEnabled());
    EXPECT_EQ(0.5f, manager.PCFSampleDistance());
    EXPECT_EQ(0, manager.SunMoveDuration());
    EXPECT_EQ(nullptr, manager.Shaders());
    EXPECT_EQ(nullptr, manager.GetShadowInfo(0));
    ConfigDataManager::Instance().SetRTSize(2048); // nowhere to store it
    EXPECT_EQ(1024, manager.RTSize());
}

// The count is held between 0 and the number of cascades: 9 of 4 becomes 4, 7 of 6 becomes 6, -3
// becomes 0, and 2 of 4 stays as it is.
TEST_F(Settings, DynamicCascadeNumIsClampedToTheCascadeCountOnceWithAMessage) {
    struct Case {
        ECascadeType cascades;
        int dynamic;
        int expected;
    };
    for (const Case& c : {Case{ECascadeType::_4Cascade, 9, 4}, Case{ECascadeType::_6Cascade, 7, 6},
                          Case{ECascadeType::_2Cascade, -3, 0}, Case{ECascadeType::_4Cascade, 2, 2}}) {
        // Made anew for each case and before Init runs, so the count covers the messages of this
        // case alone.
        Platform::LogCapture capture;
        ConfigData asset;
        asset.CascadeType = c.cascades;
        asset.DynamicCascadeNum = c.dynamic;
        // Init is called on a plain record here. The manager keeps its first asset and would
        // ignore every case after the first.
        ConfigData copy;
        ASSERT_TRUE(copy.Init(&asset));
        EXPECT_EQ(c.expected, copy.DynamicCascadeNum) << c.dynamic;
        // One warning when the value had to change, none when it was already in range.
        EXPECT_EQ(c.expected == c.dynamic ? 0u : 1u, capture.Count(Platform::LogLevel::Warning)) << c.dynamic;
    }
}

// A preset writes both the config and the caller's list of radii, so the test checks the two
// against the same expected row.
TEST_F(Settings, QualityPresetsWriteSizeCountsAndAllSixRadii) {
    struct Case {
        EShadowCacheQuality quality;
        ERTSize size;
        ECascadeType cascades;
        int dynamic;
        std::vector<float> radii;
    };
    // These radii appear in neither preset table in this order, so an untouched list can be told
    // from a written one.
    const std::vector<float> start = {1, 2, 3, 4, 5, 6};
    // The four-cascade presets share the first table, the six-cascade presets the second.
    const std::vector<float> wide = {8, 16, 32, 64, 100, 160}, near = {5, 10, 20, 40, 80, 160};
    // The last two rows are the exceptions. The undefined value 9 gives 512, four cascades and no
    // dynamic ones but keeps the radii; Off leaves everything as it was.
    for (const Case& c : {Case{EShadowCacheQuality::Low, ERTSize::_512, ECascadeType::_4Cascade, 1, wide},
                          Case{EShadowCacheQuality::Medium, ERTSize::_1024, ECascadeType::_4Cascade, 1, wide},
                          Case{EShadowCacheQuality::High, ERTSize::_1024, ECascadeType::_6Cascade, 2, near},
                          Case{EShadowCacheQuality::Ultra, ERTSize::_2048, ECascadeType::_6Cascade, 3, near},
                          Case{static_cast<EShadowCacheQuality>(9), ERTSize::_512, ECascadeType::_4Cascade, 0, start},
                          Case{EShadowCacheQuality::Off, ERTSize::_4096, ECascadeType::_1Cascade, 5, start}}) {
        ConfigData config;
        // No preset uses 4096, one cascade or five dynamic cascades, so a field that a preset
        // failed to write would stand out.
        config.RT_Size = ERTSize::_4096, config.CascadeType = ECascadeType::_1Cascade, config.DynamicCascadeNum = 5;
        config.SetAllCascadeSize(&start);
        std::vector<float> radii = start;
        ApplyQualityPreset(c.quality, config, &radii);
        // A scoped enum has no stream output, so failures print the number instead.
        const int row = static_cast<int>(c.quality);
        EXPECT_EQ(c.size, config.RT_Size) << row;
        EXPECT_EQ(c.cascades, config.CascadeType) << row;
        EXPECT_EQ(c.dynamic, config.DynamicCascadeNum) << row;
        EXPECT_EQ(c.radii, radii) << row;
        // All six records are checked even for four cascades: Low also writes 100 and 160 into the
        // last two.
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(c.radii[static_cast<std::size_t>(i)], config.GetShadowInfo(i)->radius) << row;
    }
}

// A list of the wrong length is refused as a whole. Had five entries been written before the
// check, the first radius would be 9 and not the default 1.
TEST_F(Settings, SetAllCascadeSizeTakesOnlySixEntries) {
    ConfigData config;
    const std::vector<float> five = {9, 9, 9, 9, 9};
    Platform::LogCapture capture;
    EXPECT_FALSE(config.SetAllCascadeSize(&five));
    // A null list is refused in the same way as a short one.
    EXPECT_FALSE(config.SetAllCascadeSize(nullptr));
    EXPECT_EQ(1, config.GetShadowInfo(0)->radius);
    EXPECT_TRUE(capture.HasContaining(Platform::LogLevel::Error, "cascadeSizeArray needs 6 entries, got 5"));
}

// The record as the content builder writes it into the built-in package, read back through the resources.
class SettingsFile : public ShadowCacheTest {
protected:
    // Stores the text byte for byte, so it can also carry broken JSON. Without a text the entry is
    // left out, which is how the missing-file case is made.
    void Package(const std::optional<std::string>& text) {
        Vorex::Tools::ContentBuilder::PackageDescription description;
        if (text) {
            // The folder prefix and the extension belong to the package entry only; the loading
            // side asks for the bare path.
            const std::string entry =
                std::string("resources/") + ConfigDataManager::RESOURCES_FOLDER_CONFIG_PATH + ".json";
            description.rawEntries.push_back({entry, std::vector<std::uint8_t>(text->begin(), text->end())});
        }
        Build(description);
    }
    // Takes the description by value because it adds an entry of its own before writing the
    // package.
    void Build(Vorex::Tools::ContentBuilder::PackageDescription description) {
        // An unrelated entry keeps the package from being empty, so a missing record is tested
        // against a package that exists and has content.
        description.rawEntries.push_back({"resources/Other.txt", {'x'}});
        Vorex::Tools::ContentBuilder::PackageOptions options;
        options.basePath = folder.Path() + "/base.apk";
        Vorex::Tools::ContentBuilder::PackageBuilder::Build(description, options);
        Platform::ApplicationConfig config;
        config.dataPath = options.basePath;
        config.persistentDataPath = folder.Path() + "/persistent";
        Platform::Application::Configure(config);
        // The package is rewritten at the same path for every bad-input case. One opened earlier
        // has to be closed, or a later load could still read the previous content.
        Platform::BuiltinPackage::Close();
    }
    // The ordered JSON type keeps the fields in the order they were written, which the order check
    // on the stored text relies on. A parsed object also lets the tests remove or replace single
    // fields.
    static nlohmann::ordered_json Written(const ConfigData& record) {
        return nlohmann::ordered_json::parse(Platform::JsonRecord::ToJson(record));
    }

    // Each test has its own fixture object and therefore its own folder, so packages do not carry
    // over between tests.
    Vorex::Testing::TempFolder folder;
};

// Takes the whole way from record to JSON, package, resources and working copy. The values set
// here are the ones checked at the end.
TEST_F(SettingsFile, TheBuiltRecordLoadsFromTheResources) {
    ConfigData record;
    record.CascadeType = ECascadeType::_6Cascade;
    record.DynamicCascadeNum = 2;
    record.SunMoveDuration = 40;
    record.InitShaders();
    // Set on the sixth cascade and read back through index 5.
    record.Cascade6ShadowInfo->interval = 3.5f;
    Vorex::Tools::ContentBuilder::PackageDescription description;
    description.rawEntries.push_back(Vorex::Tools::ContentBuilder::ResourceEntries::JsonRecord(
        ConfigDataManager::RESOURCES_FOLDER_CONFIG_PATH, Written(record)));
    Build(description);

    // Loading only returns a record; the working copy comes from the separate Init call.
    auto loaded = ConfigDataManager::Instance().LoadConfigDataFromResources();
    ASSERT_NE(nullptr, loaded) << ConfigDataManager::Instance().LastLoadError();
    ASSERT_TRUE(ConfigDataManager::Instance().Init(loaded.get()));
    EXPECT_EQ(6, ConfigDataManager::Instance().CascadeType());
    EXPECT_EQ(2, ConfigDataManager::Instance().DynamicCascadeNum());
    EXPECT_EQ(40, ConfigDataManager::Instance().SunMoveDuration());
    EXPECT_EQ(3.5f, ConfigDataManager::Instance().GetShadowInfo(5)->interval);
    EXPECT_EQ(std::vector<std::string>{ConfigData::kBlitToCornerShaderName}, *ConfigDataManager::Instance().Shaders());

    // Stored in the record's field order.
    const std::string text = *Platform::Resources::LoadText(ConfigDataManager::RESOURCES_FOLDER_CONFIG_PATH);
    // Each search starts where the last name was found, so a field stored ahead of its predecessor
    // is not found and fails the check.
    std::size_t at = 0;
    Platform::ForEachJsonField<ConfigData>([&](const auto& field) {
        // The quotes are part of the search text, so a name that is only a piece of a longer one
        // does not match.
        const std::size_t next = text.find("\"" + std::string(field.name) + "\"", at);
        EXPECT_NE(std::string::npos, next) << field.name;
        // After a miss the position stays put. Moving it to npos would make every later field fail
        // too.
        at = next == std::string::npos ? at : next;
    });
}

// Parses the sample straight from the source tree with the static reader, without a package or a
// working copy.
TEST_F(SettingsFile, TheSamplePackagesRecordIsWellFormed) {
    std::ifstream in(Vorex::Testing::SourceFile("samples/resources/Setting/ShadowCacheConfig.json"));
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    EXPECT_NE(nullptr, ConfigDataManager::ReadConfigData(text, "samples", error)) << error;
}

TEST_F(SettingsFile, BadFilesNameTheFieldAndLeaveTheWorkingCopyAlone) {
    ConfigData good;
    // 2048 differs from the fallback of 1024, so it shows both that the earlier copy is still
    // there and that no bad file replaced it.
    good.RT_Size = ERTSize::_2048;
    ASSERT_TRUE(ConfigDataManager::Instance().Init(&good)); // an earlier working copy

    const std::string full = Written(ConfigData{}).dump();
    // Like the two helpers below, it starts from a fresh default record, so each case has exactly
    // one thing wrong.
    auto without = [&](const char* field) {
        auto json = Written(ConfigData{});
        json.erase(field);
        return json.dump();
    };
    auto with = [&](const char* field, nlohmann::json value) {
        auto json = Written(ConfigData{});
        json[field] = std::move(value);
        return json.dump();
    };
    // A null value means "remove this member", so this helper cannot write a JSON null.
    auto withCascade = [&](const char* member, nlohmann::json value) {
        auto json = Written(ConfigData{});
        if (value.is_null())
            json["Cascade2ShadowInfo"].erase(member);
        else
            json["Cascade2ShadowInfo"][member] = std::move(value);
        return json.dump();
    };
    struct Case {
        const char* name;
        std::optional<std::string> text;
        const char* expected; // after "ShadowCacheConfig load failed: Setting/ShadowCacheConfig: "
    };
    // The out-of-range rows have the right JSON type but a value the record does not accept: 3 is
    // no cascade type, 1000 no map size, and tile type 4 does not belong in the second cascade's
    // slot.
    const Case cases[] = {
        {"missing file", std::nullopt, "(file): missing"},
        {"truncated", full.substr(0, full.size() / 2), ""},
        {"field missing", without("SunMoveDuration"), "SunMoveDuration: missing"},
        {"cascade member missing", withCascade("interval", nullptr), "Cascade2ShadowInfo.interval: missing"},
        {"wrong type", with("CascadeType", "four"), "CascadeType"},
        {"wrong nested type", withCascade("radius", "far"), "Cascade2ShadowInfo.radius"},
        {"no cascade 3", with("CascadeType", 3), "CascadeType: value out of range"},
        {"odd map size", with("RT_Size", 1000), "RT_Size: value out of range"},
        {"cascade in the wrong slot", withCascade("tileType", 4), "Cascade2ShadowInfo.tileType: value out of range"},
        {"not an object", std::string("[1,2]"), ""},
    };
    for (const Case& c : cases) {
        // Packaging comes before the capture starts, so messages from the builder stay out of it.
        Package(c.text);
        Platform::LogCapture capture;
        EXPECT_EQ(nullptr, ConfigDataManager::Instance().LoadConfigDataFromResources()) << c.name;
        const std::string& error = ConfigDataManager::Instance().LastLoadError();
        // Searching backwards from position 0 can only match at the start, so this is a prefix
        // test.
        EXPECT_EQ(0u, error.rfind("ShadowCacheConfig load failed: Setting/ShadowCacheConfig: ", 0)) << error;
        EXPECT_NE(std::string::npos, error.find(c.expected)) << c.name << ": " << error;
        // The text kept as the last error is also the one that was logged.
        EXPECT_TRUE(capture.Has(Platform::LogLevel::Error, error)) << c.name;
        EXPECT_EQ(2048, ConfigDataManager::Instance().RTSize()) << c.name;
    }
}

} // namespace
} // namespace ShadowCache::Testing
