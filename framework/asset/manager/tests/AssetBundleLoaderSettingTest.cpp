// The bundle loader's settings record in the settings file and the stored user choices: every field round-trips,
// the file is plain JSON keyed by field names (read back by an independent tool), the stored choices overlay the
// file's, they survive a restart of the process, saving drops invalid entries, and a full disk leaves the old
// file whole.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "framework/asset/manager/AssetBundleLoaderSetting.h"
#include "framework/asset/tests/AssetFixture.h"
#include "framework/core/prefs/VorexPlayerPrefs.h"
#include "framework/core/prefs/VorexPlayerPrefsKeyDefine.h"
#include "platform/engine/Application.h"
#include "platform/io/FileStream.h"
#include "platform/io/IOException.h"
#include "platform/storage/PlayerPrefs.h"
#include "platform/testing/ChildTest.h"
#include "platform/testing/NamedCase.h"
#include "platform/testing/PrivateMount.h"

namespace Vorex::Testing::AssetTest {
namespace {

using Core::VorexPlayerPrefs;
using Keys = Core::VorexPlayerPrefsKeyDefine;
using Platform::LogLevel;

// Every field of the file, none at its default (the format version is the current one, which Init keeps).
constexpr const char* kEveryField = R"({
  "assetLoaderType": 2,
  "removeFileExtension": true,
  "resourceLoaderSetting": {"MaxLoadingNum": 7, "AddScenePathPrefix": true, "ScenePathPrefix": "Res/",
                            "enableAssetLevel": true},
  "bundleLoaderSetting": {
    "defaultBundleCollectorSetting": {"maxGcNumPerFrame": 16, "cacheBundleCount": 5, "cacheBundleLifeCycle": 2.5},
    "useSubPackage": true,
    "enableAssetsDeleteLog": true,
    "enableBundleAccessTimeCheck": true,
    "enableOptionalPackageHasDuplicateAssets": true,
    "enableOptionalPackageHasDuplicateChunkData": true,
    "fullAsyncCallback": true,
    "remoteURL": ["http://cdn-a/res", "http://cdn-b/res"],
    "mode": 1,
    "maxAssetLoadRequests": 9,
    "SubpackageFBVersion": 3,
    "AssetBundleChunkSizeInMB": 512,
    "TargetiOSAssetSizeInMB": 2000,
    "TargetAndroidAssetSizeInMB": 1500,
    "ScenesInBuild": [{"Path": "Assets/Scenes/Login.scene", "Enable": true},
                      {"Path": "Assets/Scenes/Test.scene", "Enable": false}],
    "isFillFirstPackageAndroid": true,
    "isFillFirstPackageiOS": true,
    "isCarrierDataNetworkDownloadAllowed": true,
    "isSupportBackgroundDownload": false,
    "isBackgroundDownloadAllowed": false,
    "resourcesRootFolder": "Content/",
    "isRemoveResourcesRootFolder": true,
    "enableAssetLevel": true,
    "enableAssetLevel_GenerateAll": true,
    "assetAbsenceLogLevel": 2,
    "isAutoRetryDownloading": true,
    "obfuscateBundle": true,
    "webGLFreeBundle": false
  },
  "editorAssetSetting": {"AddAssetPathPrefix": false, "AssetPathPrefix": "Editor/", "enableAssetLevel": true}
})";

// Shared helpers for the settings tests, which compare parsed JSON instead of text so that spacing
// and key order do not matter.
class BundleLoaderSettingTest : public AssetFixture {
protected:
    static nlohmann::json Json(const std::string& text) { return nlohmann::json::parse(text); }
    // Reads the file anew on each call, so it shows what the last save left on disk.
    nlohmann::json SavedJson() const { return Json(ReadFile(WritableSettingsPath())); }
    // Looks up the live record on each call, so changes made by the static setters show at once.
    // The manager must have loaded its settings first, through Init or InitSetting.
    const AssetBundleLoaderSetting& Current() const { return *AssetManager::AssetSetting()->bundleLoaderSetting; }
};

// Since no field in the text is at its default, a field that was skipped on reading or writing
// would come back as its default or be absent, and the final comparison would fail.
TEST_F(BundleLoaderSettingTest, EveryFieldRoundTripsWithoutLoss) {
    StartPackages();
    WriteSettings(kEveryField);
    auto setting = AssetManagerSetting::LoadSetting();
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
    // The next three checks tie the integers in the file to their enumerators: 2, 1 and 2 in the
    // text above. The round trip alone would also pass if two enumerators were swapped.
    EXPECT_EQ(setting->assetLoaderType, AssetLoaderType::EditorAssets);
    EXPECT_EQ(setting->bundleLoaderSetting->mode, SubpackageMode::AddUnrecordedAssetToFirstpackage);
    EXPECT_EQ(setting->bundleLoaderSetting->assetAbsenceLogLevel, AssetAbsenceLogLevel::EditorOnly);
    ASSERT_TRUE(AssetManagerSetting::SaveSetting(setting));
    EXPECT_EQ(SavedJson(), Json(kEveryField));
}

// An independent reader sees plain JSON whose keys are the field names and whose enumerations are integers.
TEST_F(BundleLoaderSettingTest, TheSavedFileIsPlainJsonForOtherTools) {
    StartPackages();
    WriteSettings(kEveryField);
    ASSERT_TRUE(AssetManagerSetting::SaveSetting(AssetManagerSetting::LoadSetting()));
    // The quotes keep a path with spaces in one piece, and 2>&1 puts the tool's error text into
    // the output that the assertion prints.
    const std::string command = "python3 -m json.tool --sort-keys '" + WritableSettingsPath() + "' 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    std::array<char, 4096> buffer{};
    // Reads until the end of the stream, so the tool is not blocked on a full pipe when pclose
    // waits for it.
    while (std::fgets(buffer.data(), buffer.size(), pipe))
        output += buffer.data();
    // The exit status is 0 only if the tool ran and accepted the file as JSON.
    ASSERT_EQ(::pclose(pipe), 0) << output;
    // The strings include the single space that json.tool prints after a colon. Enumerations must
    // appear as bare integers, not as names.
    for (const char* line : {R"("assetLoaderType": 2)", R"("mode": 1)", R"("assetAbsenceLogLevel": 2)",
                             R"("cacheBundleLifeCycle": 2.5)", R"("Path": "Assets/Scenes/Login.scene")"})
        EXPECT_NE(output.find(line), std::string::npos) << line << " in\n" << output;
    // Editor labels and the scatter flag are not part of the file.
    EXPECT_EQ(output.find("enableAssetsDeleteLogContent"), std::string::npos) << output;
    EXPECT_EQ(output.find("useBundleScatter"), std::string::npos) << output;
}

// First start: no file anywhere. The default record (no scene list) is saved and reads back.
TEST_F(BundleLoaderSettingTest, AFirstStartSavesTheDefaults) {
    StartPackages();
    auto setting = AssetManagerSetting::LoadSetting();
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
    ASSERT_TRUE(std::filesystem::exists(WritableSettingsPath()));
    // The saved file is checked, not the record in memory, so these are the defaults as another
    // start would read them. The scene list must be an empty array and not null or absent.
    const auto saved = SavedJson();
    EXPECT_EQ(saved.at("assetLoaderType"), 0);
    EXPECT_EQ(saved.at("bundleLoaderSetting").at("ScenesInBuild"), nlohmann::json::array());
    EXPECT_EQ(saved.at("bundleLoaderSetting").at("maxAssetLoadRequests"), 4);
    EXPECT_EQ(saved.at("bundleLoaderSetting").at("TargetAndroidAssetSizeInMB"), 0);
}

TEST_F(BundleLoaderSettingTest, SavingDropsEmptyAddressesAndScenesWithoutAPath) {
    StartPackages();
    // Two of the four addresses are bad, one empty and one null. Three of the four scenes are bad:
    // an empty path, a null entry and an entry with no Path key, which leaves the path at its
    // empty default.
    WriteSettings(R"({"bundleLoaderSetting":{"remoteURL":["http://cdn/a","",null,"http://cdn/b"],
        "ScenesInBuild":[{"Path":"A.scene","Enable":true},{"Path":"","Enable":true},null,{"Enable":true}]}})");
    auto setting = AssetManagerSetting::LoadSetting();
    ASSERT_TRUE(AssetManagerSetting::SaveSetting(setting));
    const auto saved = SavedJson().at("bundleLoaderSetting");
    // The order of the remaining addresses is compared too, since JSON arrays are equal only
    // element by element.
    EXPECT_EQ(saved.at("remoteURL"), Json(R"(["http://cdn/a","http://cdn/b"])"));
    EXPECT_EQ(saved.at("ScenesInBuild"), Json(R"([{"Path":"A.scene","Enable":true}])"));

    // A null record must be refused with false and a logged error, not dereferenced.
    EXPECT_FALSE(AssetManagerSetting::SaveSetting(nullptr));
    EXPECT_TRUE(log.HasContaining(LogLevel::Error, AssetManagerSetting::kSettingNull));
}

// The built-in package is read-only: a save writes the writable copy, which the next start reads.
TEST_F(BundleLoaderSettingTest, SavingABuiltInRecordWritesTheWritableCopy) {
    // Here the text goes into the built-in package, while WriteSettings in the other tests writes
    // the writable file.
    StartPackages(SettingsText(AssetLoaderType::Resources));
    auto setting = AssetManagerSetting::LoadSetting();
    // Changed from the built-in value, so the two copies differ and the checks below can tell
    // which one was read.
    setting->assetLoaderType = AssetLoaderType::EditorAssets;
    ASSERT_TRUE(AssetManagerSetting::SaveSetting(setting));
    EXPECT_EQ(SavedJson().at("assetLoaderType"), 2);
    // A fresh start must pick the writable copy: the editor loader is built, where the built-in
    // text would have asked for the resources one.
    AssetManager::Init();
    EXPECT_EQ(builders.Last()->name, "editor");
}

TEST_F(BundleLoaderSettingTest, TheFormatVersionIsForcedAndBundleScatterStaysOff) {
    StartPackages();
    // The file asks for version 2, and after InitSetting the record must hold the constant
    // instead.
    WriteSettings(R"({"bundleLoaderSetting":{"SubpackageFBVersion":2}})");
    AssetManager::InitSetting();
    EXPECT_EQ(Current().SubpackageFBVersion, AssetBundleLoaderSetting::SUBPACKAGE_FB_VERSION);
    AssetBundleLoaderSetting setting;
    // The setter is called with true on purpose: the getter must still answer false.
    setting.SetUseBundleScatter(true);
    EXPECT_FALSE(setting.UseBundleScatter());
    EXPECT_EQ(setting.enableAssetsDeleteLogContent.hint, AssetBundleLoaderSetting::kAssetsDeleteLogHint);
}

// The three user choices as the file gives them, what is stored, whether the game runs, and what Init leaves.
struct Choices {
    bool carrier;
    bool background;
    bool retry;
};

// One row of the table. NamedCase is the base, so each row starts with the name in its own braces,
// followed by the fields in the order declared here.
struct OverlayCase : NamedCase {
    Choices file;
    // Whether the application can download in the background at all. When false, the background
    // choice ends up off while playing, whatever is stored.
    bool supportBackground;
    std::optional<std::int32_t> stored; // the same value under all three keys, or none stored
    // The overlay applies only while the game runs; otherwise the record stays as the file gave
    // it.
    bool playing;
    Choices expected;
};

// In each row the file's choices differ from the expected ones wherever the overlay should act.
// Stored 2 shows that only 1 allows: three true values become false. With background unsupported
// and 1 stored, {false, true, false} becomes {true, false, true}. The last row has the same input
// outside play and stays {false, true, false}, so even the forced switch-off is skipped.
const OverlayCase kOverlays[] = {
    {{"NothingStoredKeepsTheFile"}, {true, false, true}, true, std::nullopt, true, {true, false, true}},
    {{"StoredOneAllows"}, {false, false, false}, true, 1, true, {true, true, true}},
    {{"StoredZeroForbids"}, {true, true, true}, true, 0, true, {false, false, false}},
    {{"StoredTwoReadsAsNotAllowed"}, {true, true, true}, true, 2, true, {false, false, false}},
    {{"UnsupportedBackgroundIsForcedOff"}, {false, true, false}, false, 1, true, {true, false, true}},
    {{"OutsidePlayNothingChanges"}, {false, true, false}, false, 1, false, {false, true, false}},
};

class StoredChoices : public BundleLoaderSettingTest, public ::testing::WithParamInterface<OverlayCase> {};

TEST_P(StoredChoices, OverlayTheFile) {
    const auto& c = GetParam();
    // JSON needs the words true and false, which a bool does not give when joined to a string.
    auto flag = [](bool on) { return on ? "true" : "false"; };
    StartPackages();
    WriteSettings(std::string(R"({"bundleLoaderSetting":{"isCarrierDataNetworkDownloadAllowed":)") +
                  flag(c.file.carrier) + R"(,"isSupportBackgroundDownload":)" + flag(c.supportBackground) +
                  R"(,"isBackgroundDownloadAllowed":)" + flag(c.file.background) + R"(,"isAutoRetryDownloading":)" +
                  flag(c.file.retry) + "}}");
    // With nothing stored the keys stay absent, which differs from a stored 0: absent keeps the
    // file's value, 0 overrides it.
    if (c.stored)
        for (const char* key : {Keys::SUBPACKAGE_ALLOW_CARRIER_DATA_NETWORK_DOWNLOADING_STORE_KEY,
                                Keys::SUBPACKAGE_ALLOW_BACKAGEGROUND_DOWNLOADING_STORE_KEY,
                                Keys::SUBPACKAGE_AUTO_RETRY_DOWNLOADING_STORE_KEY})
            VorexPlayerPrefs::SetInt(key, *c.stored);
    // Must come before InitSetting, which decides on the overlay by this flag.
    Platform::Application::SetPlaying(c.playing);
    AssetManager::InitSetting();
    EXPECT_EQ(Current().isCarrierDataNetworkDownloadAllowed, c.expected.carrier);
    EXPECT_EQ(Current().isBackgroundDownloadAllowed, c.expected.background);
    EXPECT_EQ(Current().isAutoRetryDownloading, c.expected.retry);
}

// CaseName takes each test's name from its row, so a failure shows the case and not just an index.
INSTANTIATE_TEST_SUITE_P(Cases, StoredChoices, ::testing::ValuesIn(kOverlays), CaseName{});

TEST_F(BundleLoaderSettingTest, TheStaticSettersStoreAndMirrorTheChoices) {
    StartPackages();
    // Asked before any settings are loaded: the getters must answer false and not fail on a
    // missing record.
    EXPECT_FALSE(AssetBundleLoaderSetting::GetCarrierDataNetworkDownloadingAllowed());
    EXPECT_FALSE(AssetBundleLoaderSetting::IsBackgroundDownloadAllowed());
    EXPECT_FALSE(AssetBundleLoaderSetting::IsAutoRetryDownloading());

    // Background support is off in this file, so the setters below meet one choice that can be
    // stored but not applied.
    WriteSettings(
        R"({"bundleLoaderSetting":{"isSupportBackgroundDownload":false,"isBackgroundDownloadAllowed":false}})");
    AssetManager::InitSetting();
    AssetBundleLoaderSetting::SetCarrierDataNetworkDownloading(true);
    AssetBundleLoaderSetting::SetAllowDownloadInBackground(true);
    AssetBundleLoaderSetting::SetAutoRetryDownloading(true);
    // Checked without another InitSetting: the setters update the live record as well as the
    // store.
    EXPECT_TRUE(Current().isCarrierDataNetworkDownloadAllowed);
    EXPECT_TRUE(Current().isAutoRetryDownloading);
    // Stored, but not applied where the application cannot download in the background.
    EXPECT_EQ(VorexPlayerPrefs::GetInt(Keys::SUBPACKAGE_ALLOW_BACKAGEGROUND_DOWNLOADING_STORE_KEY), 1);
    EXPECT_FALSE(Current().isBackgroundDownloadAllowed);
    // The getter follows the choice in effect, not the stored 1.
    EXPECT_FALSE(AssetBundleLoaderSetting::IsBackgroundDownloadAllowed());
    EXPECT_TRUE(AssetBundleLoaderSetting::GetCarrierDataNetworkDownloadingAllowed());
    EXPECT_TRUE(AssetBundleLoaderSetting::IsAutoRetryDownloading());
}

// Serves two ends: its presence tells the child test to run, and its value is the data directory
// that both processes share.
constexpr const char* kChildEnv = "VOREX_ASSET_CHOICES_CHILD_DIR";

// The three choices made in one process are what the next process reads.
TEST_F(BundleLoaderSettingTest, TheChoicesSurviveARestart) {
    StartPackages();
    // The child runs a single test by its full name, so renaming that test means changing this
    // string too.
    const pid_t child = Vorex::Testing::SpawnChildTest("BundleLoaderSettingChild.StoresTheThreeChoices",
                                                       {std::string(kChildEnv) + "=" + Persistent()});
    ASSERT_GT(child, 0);
    int status = 0;
    // Waits for the child to end, so its stored choices are on disk before this process reads
    // them.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child killed by a signal has no valid exit status, hence the WIFEXITED test first.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child failed";

    Platform::PlayerPrefs::ResetForTests(); // this process starts over from the stored file
    // The file says false three times, so the true values below can only come from what the child
    // stored. Background support is left out and keeps its default, which allows that choice to
    // apply.
    WriteSettings(R"({"bundleLoaderSetting":{"isCarrierDataNetworkDownloadAllowed":false,
        "isBackgroundDownloadAllowed":false,"isAutoRetryDownloading":false}})");
    AssetManager::InitSetting();
    EXPECT_TRUE(Current().isCarrierDataNetworkDownloadAllowed);
    EXPECT_TRUE(Current().isBackgroundDownloadAllowed);
    EXPECT_TRUE(Current().isAutoRetryDownloading);
}

// The child side; skipped unless started by the test above.
TEST(BundleLoaderSettingChild, StoresTheThreeChoices) {
    // In an ordinary run of the whole test program the variable is unset, and the test skips
    // without touching any stored choice.
    const char* persistent = std::getenv(kChildEnv);
    if (persistent == nullptr)
        GTEST_SKIP() << "runs only as the child of TheChoicesSurviveARestart";
    // Points the application at the parent's directory. This has to happen before the setters, or
    // the choices would be stored somewhere the parent does not look.
    Platform::ApplicationConfig config;
    config.persistentDataPath = persistent;
    Platform::Application::Configure(config);
    // No settings are loaded in this process, so the setters must store their values without a
    // live record to mirror them into.
    AssetBundleLoaderSetting::SetCarrierDataNetworkDownloading(true);
    AssetBundleLoaderSetting::SetAllowDownloadInBackground(true);
    AssetBundleLoaderSetting::SetAutoRetryDownloading(true);
}

// Uses up the free space of the file system that holds path. The write error is the expected way
// out, and the file stays behind to keep the space taken.
void FillUp(const std::string& path) {
    Platform::FileStream filler(path, Platform::FileMode::Create, Platform::FileAccess::Write);
    const std::vector<std::uint8_t> chunk(64 * 1024, 0x5a);
    try {
        // The bound stops the loop if the path is not on the small mount: 1000 chunks of 64 KiB
        // are 65,536,000 bytes, while 1 MiB is full after 16.
        for (int i = 0; i < 1000; ++i)
            filler.Write(chunk);
    } catch (const Platform::IOException&) {
        return;
    }
    // FAIL returns from the enclosing function, which is why this helper has to return void. The
    // calling test would go on after it.
    FAIL() << "64 MB fitted into a 1 MiB file system";
}

// A save on a full disk reports the failure and leaves the old file whole.
TEST_F(BundleLoaderSettingTest, ASaveOnAFullDiskKeepsTheOldFile) {
    // Comes first, so that the mount below is made in a private namespace and the rest of the
    // system does not see it.
    VOREX_RUN_IN_PRIVATE_MOUNT_NAMESPACE();
    // Lays a file system of 1 MiB over the data directory. The object is kept to the end of the
    // test, because the files below live on that mount.
    const auto mount = PrivateMount::MountTmpfs(Persistent(), "size=1m", false);
    // Mounting may not be permitted where the test runs; that is reported as a skip, not as a
    // failure.
    if (!mount)
        GTEST_SKIP() << mount.Error();
    StartPackages();
    const std::string old = SettingsText(AssetLoaderType::Resources);
    // The old file must be written while there is still room, before the filler takes the rest.
    WriteSettings(old);
    FillUp(Persistent() + "/filler");

    auto setting = AssetManagerSetting::LoadSetting();
    // 64 addresses of 256 characters add 16,384 characters to the record, so the new text is far
    // larger than the old one and needs space that is gone.
    setting->bundleLoaderSetting->remoteURL.assign(64, std::string(256, 'u'));
    EXPECT_FALSE(AssetManagerSetting::SaveSetting(setting));
    EXPECT_TRUE(log.HasContaining(LogLevel::Error, AssetManagerSetting::kSaveFailed));
    // Compared byte for byte: a save that truncated the file before writing would leave it empty
    // or cut short.
    EXPECT_EQ(ReadFile(WritableSettingsPath()), old);
    // Lists the settings file's own directory, so a partly written helper file left there by the
    // failed save would show up as an extra name.
    std::vector<std::string> left;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(WritableSettingsPath()).parent_path()))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{AssetManagerSetting::kFileName}) << "no temporary file stays";
}

} // namespace
} // namespace Vorex::Testing::AssetTest
