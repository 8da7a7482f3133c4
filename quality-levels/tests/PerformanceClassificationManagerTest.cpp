// The manager applies a level's settings in authored order, tolerates a missing pack or entry, and keeps exactly one
// shader-quality keyword on; the stored pack is read whole or refused, naming the field.
#include "quality-levels/PerformanceClassificationManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "platform/bundles/AssetBundle.h"
#include "platform/bundles/BundleFormat.h"
#include "platform/log/Log.h"
#include "platform/render/ShaderGlobals.h"
#include "platform/testing/FreshProcess.h"
#include "platform/testing/TempFolder.h"
#include "tools/content-builder/BundleBuilder.h"

using namespace ArtCode::TATools;
using Platform::LogLevel;

namespace {

// Shared log of the names of the settings that ran, in the order they ran. It outlives a single
// test, so SetUp empties it.
std::vector<std::string>& Applied() {
    static std::vector<std::string> applied;
    return applied;
}

// Records its name when applied; throws when told to.
class RecordingSetting : public CustomSetting {
public:
    RecordingSetting() : CustomSetting("记录") {}
    int strength = 0;
    // Not listed in Fields, so a stored pack cannot switch it on; tests set it directly.
    bool fail = false;
    void ApplyCustomSetting() override {
        // The throw comes before the name is recorded, so a failing setting leaves no trace in
        // Applied.
        if (fail)
            throw std::runtime_error("setting broke");
        Applied().push_back(GetName());
    }
    // The base fields are joined in so that "active" can be read from a stored setting along with
    // "strength".
    static constexpr auto Fields() {
        return std::tuple_cat(CustomSetting::Fields(),
                              std::make_tuple(Platform::MakeJsonField("strength", &RecordingSetting::strength)));
    }
};

std::shared_ptr<RecordingSetting> Setting(const std::string& name, bool active = true) {
    auto s = std::make_shared<RecordingSetting>();
    s->SetName(name);
    s->active = active;
    return s;
}

// The smallest pack that isValid accepts: the five names, each with a default-made entry and no
// settings.
std::shared_ptr<PerformanceClassificationDataPack> FullPack() {
    auto pack = std::make_shared<PerformanceClassificationDataPack>("pack");
    for (int i = 0; i < kPerformanceLevelCount; ++i)
        pack->leveledData.Set(std::string(PerformanceLevelName(static_cast<PerformanceLevel>(i))),
                              std::make_shared<PerformanceClassificationData>());
    return pack;
}

class ManagerTest : public ::testing::Test {
protected:
    // The reset comes first, so that each test starts with a new manager at VeryHigh without pack
    // or handlers. The type is registered after it, ready for the tests that read stored settings.
    void SetUp() override {
        Vorex::Testing::FreshProcess();
        Applied().clear();
        CustomSettingTypes::RegisterType<RecordingSetting>("RecordingSetting");
    }
    // Taken after the reset in SetUp, which forgets the old instance.
    PerformanceClassificationManager& Mgr() { return PerformanceClassificationManager::GetInstance(); }
};

// Counts through the manager's own list of names, so keywords outside that list are not noticed.
int EnabledShaderKeywords() {
    int on = 0;
    for (const auto& name : PerformanceClassificationManager::GetInstance().ShaderLevelToArray())
        on += Platform::ShaderGlobals::IsKeywordEnabled(PerformanceClassificationManager::ShaderLevelToKeyworld(name));
    return on;
}

} // namespace

TEST_F(ManagerTest, StartsAtVeryHighWithTheEightShaderLevels) {
    // Asks for the instance without setting anything, so the values below are those of the
    // constructor.
    auto& fresh = PerformanceClassificationManager::GetInstance();
    EXPECT_EQ(fresh.GetCurLevel(), PerformanceLevel::VeryHigh);
    EXPECT_EQ(fresh.ShaderLevelToArray(), (std::vector<std::string>{"Mb_VeryLow", "Ar_Low", "Ar_Mid", "Ar_High",
                                                                    "IOS_Low", "IOS_Mid", "IOS_High", "PC"}));
    EXPECT_EQ(PerformanceClassificationManager::ShaderLevelToKeyworld("IOS_Mid"), "SHADERQUALITY_IOS_MID");
    EXPECT_EQ(PerformanceClassificationData().shaderQuality, 7);
    // Default entries carry shader level 7, so the current keyword has to be the last in the list.
    fresh.SetPerformanceDataPack(FullPack());
    EXPECT_EQ(fresh.GetCurShaderLevelKeyword(), "SHADERQUALITY_PC");
}

TEST_F(ManagerTest, KeywordMutexLeavesExactlyTheChosenLevelOn) {
    // The keywords are written out by hand, so the test also checks the spelling that
    // ShaderLevelToKeyworld produces, not just that it agrees with itself.
    const char* keywords[] = {"SHADERQUALITY_MB_VERYLOW", "SHADERQUALITY_AR_LOW",  "SHADERQUALITY_AR_MID",
                              "SHADERQUALITY_AR_HIGH",    "SHADERQUALITY_IOS_LOW", "SHADERQUALITY_IOS_MID",
                              "SHADERQUALITY_IOS_HIGH",   "SHADERQUALITY_PC"};
    // Starting with all eight on shows that the call turns the other seven off, rather than merely
    // finding them off.
    for (const char* k : keywords)
        Platform::ShaderGlobals::EnableKeyword(k);
    for (int level = 0; level < 8; ++level) {
        Mgr().SetKeywordMutex(0, level);
        EXPECT_EQ(EnabledShaderKeywords(), 1) << level;
        // A count of one would also be reached with the wrong keyword on, so the chosen one is
        // checked by name.
        EXPECT_TRUE(Platform::ShaderGlobals::IsKeywordEnabled(keywords[level])) << level;
    }
    // The loop ended with level 7 on, so AR_HIGH has to be turned on anew before the one-argument
    // form is tried.
    Mgr().SetKeywordMutex(0, 3);
    EXPECT_TRUE(Platform::ShaderGlobals::IsKeywordEnabled("SHADERQUALITY_AR_HIGH"));
    Mgr().SetKeywordMutex(3); // the one-argument form does nothing
    EXPECT_TRUE(Platform::ShaderGlobals::IsKeywordEnabled("SHADERQUALITY_AR_HIGH"));
    Mgr().SetKeywordMutex(0, 8); // outside the list: all off, nothing read past its end
    EXPECT_EQ(EnabledShaderKeywords(), 0);
}

TEST_F(ManagerTest, ValidOnlyWithEveryLevelAndNoNullEntry) {
    EXPECT_FALSE(Mgr().isValid()); // no pack
    Mgr().SetPerformanceDataPack(FullPack());
    EXPECT_TRUE(Mgr().isValid());
    // Each level is taken out once and nulled once, so a check that skipped the first or last
    // position would fail here.
    for (int i = 0; i < kPerformanceLevelCount; ++i) {
        auto missing = FullPack();
        missing->leveledData.entries.erase(missing->leveledData.entries.begin() + i);
        Mgr().SetPerformanceDataPack(missing);
        EXPECT_FALSE(Mgr().isValid()) << "missing " << i;
        auto nulled = FullPack();
        // The key stays and only the value is null, which gets past the name test in isValid and
        // has to be caught by the second one.
        nulled->leveledData.entries[static_cast<std::size_t>(i)].second = nullptr;
        Mgr().SetPerformanceDataPack(nulled);
        EXPECT_FALSE(Mgr().isValid()) << "null " << i;
    }
}

TEST_F(ManagerTest, ChangeLevelAndApplyRunsActiveSettingsInOrderThenRaisesChangeLevel) {
    auto pack = FullPack();
    // A reference to the slot inside the pack, not a copy. It stays usable because FullPack has
    // added all five keys, so the list of levels does not grow afterwards.
    auto& high = *pack->leveledData.Find("High");
    // Zeta is added before Alpha so that sorting by name would give a different result from
    // authored order. Off and Null stand between them to show that a skipped setting does not stop
    // the walk.
    high->customSettingObjs.Set("Zeta", Setting("Zeta"));
    high->customSettingObjs.Set("Off", Setting("Off", false));
    high->customSettingObjs.Set("Null", nullptr);
    high->customSettingObjs.Set("Alpha", Setting("Alpha"));
    (*pack->leveledData.Find("Low"))->customSettingObjs.Set("LowOnly", Setting("LowOnly"));
    Mgr().SetPerformanceDataPack(pack);

    Platform::LogCapture log;
    Mgr().ChangeLevelAndApply(PerformanceLevel::High); // no handler: nothing raised, nothing breaks
    EXPECT_EQ(Applied(), (std::vector<std::string>{"Zeta", "Alpha"}));
    // The line carries the number of the level, 3 for High, not its name.
    EXPECT_TRUE(log.Has(LogLevel::Info, "性能等级设置到 3"));

    std::vector<std::string> seenAtEvent;
    std::shared_ptr<PerformanceClassificationData> raisedWith;
    Mgr().AddChangeLevel([&](const std::shared_ptr<PerformanceClassificationData>& data) {
        // Copies the list at the moment of the event. Had the handler run before the settings, the
        // copy would be empty.
        seenAtEvent = Applied();
        raisedWith = data;
    });
    // Drops the names from the High run, so that only what Low applies can show up below.
    Applied().clear();
    Mgr().ChangeLevelAndApply(PerformanceLevel::Low);
    EXPECT_EQ(seenAtEvent, std::vector<std::string>{"LowOnly"});
    // Compares pointers: the handler is given the pack's own entry, not a copy of it.
    EXPECT_EQ(raisedWith, *pack->leveledData.Find("Low"));

    // Changing without applying: the next apply takes the new level.
    Applied().clear();
    Mgr().ChangeToLevel(PerformanceLevel::High);
    EXPECT_TRUE(Applied().empty());
    Mgr().ApplyPerformanceData();
    EXPECT_EQ(Applied(), (std::vector<std::string>{"Zeta", "Alpha"}));
}

TEST_F(ManagerTest, WithoutAPackOrAnEntryNothingIsApplied) {
    Platform::LogCapture log;
    // The level changes even without a pack, which is why the messages below name Medium rather
    // than VeryHigh.
    Mgr().ChangeLevelAndApply(PerformanceLevel::Medium); // no pack at all
    EXPECT_TRUE(log.Has(LogLevel::Info, "not find performance data by level : Medium"));
    EXPECT_EQ(Mgr().GetCurPerformanceData(), nullptr);
    EXPECT_EQ(Mgr().GetCurSpecificCustomSetting("Any"), nullptr);
    EXPECT_EQ(Mgr().GetCurShaderLevelKeyword(), "");
    Mgr().ApplyCustomSetting("Any");
    // The error line is the text of the failure, then the fixed middle part, then the setting's
    // name.
    EXPECT_TRUE(log.Has(LogLevel::Error, "not find performance data by level : Medium + ApplyCustomSetting: Any"));
    Mgr().SetCurPerformanceData(std::make_shared<PerformanceClassificationData>()); // nowhere to store: ignored

    auto pack = FullPack();
    // Empties the slot but leaves the key, so Find succeeds and the null value itself has to be
    // treated as no entry.
    pack->leveledData.Find("VeryLow")->reset();
    Mgr().SetPerformanceDataPack(pack);
    log.Clear();
    // The level passed in counts here. The current one is still Medium, so the message shows which
    // of the two was used.
    Mgr().ApplyPerformanceData(PerformanceLevel::VeryLow);
    EXPECT_TRUE(log.Has(LogLevel::Info, "not find performance data by level : VeryLow"));
    EXPECT_TRUE(Applied().empty());
}

TEST_F(ManagerTest, ApplyCustomSettingRunsOneSettingAndCatchesItsFailure) {
    auto pack = FullPack();
    // VeryHigh is the level a new manager starts at, so ApplyCustomSetting finds these settings
    // without a level change.
    auto& top = *pack->leveledData.Find("VeryHigh");
    top->customSettingObjs.Set("Off", Setting("Off", false));
    auto broken = Setting("Broken");
    broken->fail = true;
    top->customSettingObjs.Set("Broken", broken);
    Mgr().SetPerformanceDataPack(pack);

    Platform::LogCapture log;
    Mgr().ApplyCustomSetting("Off"); // inactive settings still run by name
    EXPECT_EQ(Applied(), std::vector<std::string>{"Off"});
    Mgr().ApplyCustomSetting("Broken");
    EXPECT_TRUE(log.Has(LogLevel::Error, "setting broke + ApplyCustomSetting: Broken"));
    Mgr().ApplyCustomSetting("Absent");
    // Looks for the tail only, because the text in front of it comes from the manager's own
    // constant.
    EXPECT_TRUE(log.HasContaining(LogLevel::Error, " + ApplyCustomSetting: Absent"));
    // The whole-level walk does not catch a setting's failure.
    EXPECT_THROW(Mgr().ApplyPerformanceData(*top), std::runtime_error);
    // The lookup hands out the stored object itself, and its failed runs have not removed it from
    // the dictionary.
    EXPECT_EQ(Mgr().GetCurSpecificCustomSetting("Broken"), broken);
}

TEST_F(ManagerTest, CopiesShareSettingsButNotDictionaries) {
    auto pack = FullPack();
    Mgr().SetPerformanceDataPack(pack);
    auto data = std::make_shared<PerformanceClassificationData>();
    data->customSettingObjs.Set("A", Setting("A"));
    data->postProcessData->postProcessDict.Set("Bloom", std::make_shared<PostProcessObject>("Bloom", true));
    // Copied before the later change to `data`, so the last check can tell a dictionary of its own
    // from a shared one.
    const PerformanceClassificationData copy(*data);
    EXPECT_EQ(copy.qualitySettingData, data->qualitySettingData);
    EXPECT_NE(copy.postProcessData, data->postProcessData);
    // These are pointer comparisons, so they show the same object in both dictionaries and not
    // just equal contents.
    EXPECT_EQ(*copy.postProcessData->postProcessDict.Find("Bloom"),
              *data->postProcessData->postProcessDict.Find("Bloom"));
    EXPECT_EQ(*copy.customSettingObjs.Find("A"), *data->customSettingObjs.Find("A"));

    Mgr().SetCurPerformanceData(data);
    // The entry is kept by pointer, so later edits through `data` are edits of the pack's entry.
    EXPECT_EQ(Mgr().GetCurPerformanceData(), data);
    // Adds a second setting to the source only. The copy still counts one, since its list was
    // duplicated when it was made.
    data->customSettingObjs.Set("B", Setting("B"));
    EXPECT_EQ(copy.customSettingObjs.size(), 1u);
}

TEST_F(ManagerTest, PackInitializeSnapshotsTheEngineAndRefusesAFilledPack) {
    // The values differ from the defaults of QualitySettingData (0, FullRes, 0), so a snapshot
    // that was never taken would be noticed.
    Platform::QualitySettings::values().vSyncCount = 2;
    Platform::QualitySettings::values().masterTextureLimit = 1;
    Platform::QualitySettings::SetLodBias(0.5f);
    PerformanceClassificationDataPack pack;
    pack.Initialize();
    ASSERT_EQ(pack.leveledData.size(), 5u);
    EXPECT_EQ(pack.leveledData.entries[0].first, "VeryLow");
    EXPECT_EQ(pack.leveledData.entries[4].first, "VeryHigh");
    // A middle entry, Medium, is looked at to show that the snapshot is not limited to the first
    // or last level.
    const auto& snap = *pack.leveledData.entries[2].second->qualitySettingData;
    EXPECT_EQ(snap.vSyncCount, 2);
    // The texture limit of 1 set above arrives as the enum value 1, HalfRes.
    EXPECT_EQ(snap.textureQuality, TextureQuality::HalfRes);
    EXPECT_EQ(snap.lodBias, 0.5f);
    // The second call meets VeryLow from the first one and throws.
    EXPECT_THROW(pack.Initialize(), std::logic_error);
}

// The stored pack, written by the content builder and loaded from a real bundle.
class StoredPackTest : public ManagerTest {
protected:
    // Takes pairs of asset name and JSON, writes them as data records into one bundle on disk and
    // opens it again, so the tests go through the same registered reader as any other bundle
    // asset.
    std::shared_ptr<Platform::AssetBundle> Open(const std::vector<std::pair<std::string, std::string>>& packs) {
        namespace CB = Vorex::Tools::ContentBuilder;
        // Has to be done before an asset is loaded, since the bundle finds FromJson through this
        // registration.
        PerformanceClassificationDataPack::RegisterPackRecordType();
        // The bundle's name is also the file name that is opened at the end, "out/q".
        CB::BundleDescription bundle{"q", {}, {}};
        for (const auto& [name, json] : packs) {
            const auto bytes =
                Platform::BundleFormat::WriteDataRecord({PerformanceClassificationDataPack::kPackRecordType, json});
            bundle.assets.push_back({"Assets/Q/" + name, bytes, Platform::BundleFormat::kDataAsset});
        }
        CB::BundleBuildDescription build;
        build.bundles.push_back(bundle);
        CB::BundleBuilder::WriteFolder(CB::BundleBuilder::Build(build), std::filesystem::path(dir.Path()) / "out",
                                       false);
        return Platform::AssetBundle::LoadFromFile(std::filesystem::path(dir.Path()) / "out/q");
    }
    // A member of the fixture, and each test gets a fixture object of its own, so bundles named
    // "q" from different tests do not meet.
    Vorex::Testing::TempFolder dir;
};

TEST_F(StoredPackTest, ReadsLevelsAndSettingsInStoredOrder) {
    // "Second" is stored before "First" to tell stored order from sorted order. "First" has no
    // name and is inactive, "Gone" is null, and "High" is a null level, so each optional path of
    // the reader is taken once.
    const std::string json = R"({"leveledData":[
        {"key":"VeryLow","value":{"shaderQuality":1,"qualitySettingData":{"vSyncCount":0,"lodBias":0.5},
          "postProcessData":{"postProcessDict":[{"key":"Bloom","value":{"name":"Bloom","isActive":false}}]},
          "customSettingObjs":[{"key":"Second","value":{"type":"RecordingSetting","name":"Second","strength":2}},
                               {"key":"First","value":{"type":"RecordingSetting","active":false}},
                               {"key":"Gone","value":null}]}},
        {"key":"Low","value":{}},{"key":"Medium","value":{}},{"key":"High","value":null},{"key":"VeryHigh","value":{}}]})";
    const auto bundle = Open({{"pack.asset", json}});
    ASSERT_NE(bundle, nullptr);
    const auto pack = bundle->LoadAsset<PerformanceClassificationDataPack>("pack.asset");
    ASSERT_NE(pack, nullptr);
    ASSERT_EQ(pack->leveledData.size(), 5u);
    const auto& low = *pack->leveledData.Find("VeryLow");
    EXPECT_EQ(low->shaderQuality, 1);
    EXPECT_EQ(low->qualitySettingData->lodBias, 0.5f);
    EXPECT_FALSE((*low->postProcessData->postProcessDict.Find("Bloom"))->isActive);
    // The null setting is counted too, because it keeps its key and its place.
    ASSERT_EQ(low->customSettingObjs.size(), 3u);
    EXPECT_EQ(low->customSettingObjs.entries[0].first, "Second");
    // The cast shows that the factory for the stored type name was used, since a plain
    // CustomSetting would give null here.
    const auto second = std::dynamic_pointer_cast<RecordingSetting>(low->customSettingObjs.entries[0].second);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->strength, 2);
    // Named after its type, as its record has no "name"; the key "First" is not used for that.
    EXPECT_EQ(low->customSettingObjs.entries[1].second->GetName(), "RecordingSetting");
    EXPECT_FALSE(low->customSettingObjs.entries[1].second->IsActive());
    EXPECT_EQ(low->customSettingObjs.entries[2].second, nullptr);
    // Medium was stored as {}, so the shader level is the default and not 0.
    EXPECT_EQ((*pack->leveledData.Find("Medium"))->shaderQuality, 7);

    Mgr().SetPerformanceDataPack(pack);
    EXPECT_FALSE(Mgr().isValid()); // "High" is null
    Mgr().ChangeLevelAndApply(PerformanceLevel::VeryLow);
    // "First" is inactive and "Gone" is null, which leaves "Second"; its record has no "active"
    // member, so the default of true holds.
    EXPECT_EQ(Applied(), std::vector<std::string>{"Second"});
}

TEST_F(StoredPackTest, BadShapesAreRefusedWholeNamingTheField) {
    // One row per kind of refusal: the asset's name, its JSON, and a piece of text that the log
    // has to contain. The shader row uses 8, the first value past the end, and the member row
    // checks that a factory's own message gets the path in front.
    const struct {
        const char* name;
        const char* json;
        const char* field;
    } cases[] = {
        {"nolist.asset", R"({"levels":[]})", "leveledData: missing"},
        {"badkey.asset", R"({"leveledData":[{"key":3,"value":{}}]})", "leveledData[0].key"},
        {"twice.asset", R"({"leveledData":[{"key":"Low","value":{}},{"key":"Low","value":{}}]})", "named twice"},
        {"shader.asset", R"({"leveledData":[{"key":"Low","value":{"shaderQuality":8}}]})",
         "leveledData[0].value.shaderQuality"},
        {"type.asset",
         R"({"leveledData":[{"key":"Low","value":{"customSettingObjs":[{"key":"X","value":{"type":"Nope"}}]}}]})",
         "customSettingObjs[0].value.type: unknown setting type 'Nope'"},
        {"member.asset",
         R"({"leveledData":[{"key":"Low","value":{"customSettingObjs":[{"key":"X","value":{"type":"RecordingSetting","strength":"hard"}}]}}]})",
         "customSettingObjs[0].value: JSON member 'strength'"},
        {"snapshot.asset", R"({"leveledData":[{"key":"Low","value":{"qualitySettingData":{"vSyncCount":true}}}]})",
         "qualitySettingData: JSON member 'vSyncCount'"},
    };
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& c : cases)
        files.emplace_back(c.name, c.json);
    // All rows share one bundle. It still opens, because a bad record is refused only when that
    // asset is loaded.
    const auto bundle = Open(files);
    ASSERT_NE(bundle, nullptr);
    for (const auto& c : cases) {
        // A new capture for each row, so a message from an earlier row cannot satisfy a later one.
        Platform::LogCapture log;
        EXPECT_EQ(bundle->LoadAsset<PerformanceClassificationDataPack>(c.name), nullptr) << c.name;
        bool named = false;
        // The whole log is searched, because the reason need not be the only line written or the
        // last.
        for (const auto& e : log.Entries())
            named = named || e.message.find(c.field) != std::string::npos;
        // On failure the last logged line is printed, with an empty text when nothing was logged
        // so that back() is not called on an empty list.
        EXPECT_TRUE(named) << c.name << ": " << (log.Entries().empty() ? "" : log.Entries().back().message);
    }
}
