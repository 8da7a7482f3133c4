// The local resource version data: its storage forms (file or preference, encoded or plain) read and written by
// an independent AES tool, fresh data for a new package, damaged stored copies, the encoding self-test and its
// permanent switch-off, and saves that fail for real.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "framework/core/prefs/VorexPlayerPrefs.h"
#include "framework/core/prefs/VorexPlayerPrefsKeyDefine.h"
#include "framework/hotfix/control/HFControlData.h"
#include "framework/hotfix/tests/HotfixFixture.h"
#include "framework/hotfix/version/HotfixLocalConfig.h"
#include "framework/hotfix/version/ResVersionData.h"
#include "platform/json/JsonRecord.h"
#include "platform/testing/Files.h"
#include "platform/testing/NamedCase.h"
#include "platform/testing/PrivateMount.h"

namespace {

using namespace Vorex::Framework::Hotfix;
using Keys = Vorex::Core::VorexPlayerPrefsKeyDefine;
using Platform::LogLevel;
using Vorex::Core::VorexPlayerPrefs;
using Vorex::Testing::ReadFile;
using Vorex::Testing::WriteFile;

// openssl enc over a text, with the key text padded by blanks to 32 characters as EncryptUtil pads it.
std::string OpenSsl(const std::string& input, const std::string& keyText, bool decrypt) {
    // AES-256 takes a 32-byte key, and resize both pads a shorter text and cuts a longer one.
    // "vorex-hf-data.json" has 18 characters, so 14 blanks follow it.
    std::string key = keyText;
    key.resize(32, ' ');
    std::string hex;
    char digits[3];
    // Reading the bytes as unsigned keeps values from 0x80 up at two hex digits. A signed char
    // would be widened to a negative int and print as eight. A padding blank becomes "20", and the
    // whole key becomes 64 digits.
    for (unsigned char c : key) {
        std::snprintf(digits, sizeof digits, "%02x", c);
        hex += digits;
    }
    // The process id in the name keeps test processes running side by side from overwriting each
    // other's input.
    const std::string in = std::filesystem::temp_directory_path() / ("vorex-openssl-" + std::to_string(::getpid()));
    // Only Base64 input gets a closing newline. When encrypting, an added newline would become
    // part of the plain text and break the exact comparisons.
    WriteFile(in, decrypt ? input + "\n" : input);
    // ECB uses no initialization vector, so none is passed. With -nosalt no salt header is
    // written, and -A keeps the Base64 on a single line, the form in which the tests store it.
    const std::string command = "openssl enc -aes-256-ecb -K " + hex + " -nosalt -base64 -A " + (decrypt ? "-d " : "") +
                                "-in '" + in + "' 2>/dev/null";
    std::string out;
    // If the tool can't be started or rejects its input, its messages are discarded and the result
    // is empty or short, which shows up as a failed comparison in the test.
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n;
        // Output is appended by count, not as a C string, so a zero byte in it would not cut the
        // text. The loop ends when fread returns 0.
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, n);
        ::pclose(pipe);
    }
    std::filesystem::remove(in);
    return out;
}

// The helpers reach the stored text without going through Load or Save, so a test can check what
// was written or play another writer. Where they look depends on the settings in force, so Apply
// has to come first.
class ResVersionDataTest : public Vorex::Testing::HotfixFixture {
protected:
    // The settings belong to the ResVersionData class, not to one object. Calling this again in
    // the same test switches the storage form for the calls after it.
    void Apply(bool inFile, bool encode, const std::string& ver = "1.0.0") {
        HotfixLocalConfig config;
        config.saveOuterPackageVersionInFile = inFile;
        config.encodeOuterPackageVersion = encode;
        config.ver = ver;
        ResVersionData::InitHotfixLocalConfigSettingValue(&config);
    }
    // The text comes back as stored, still encoded if encoding is on. A missing preference reads
    // as an empty string.
    std::string StoredText() {
        return ResVersionData::SaveInFile() ? ReadFile(ResVersionData::LocalVerDataPath())
                                            : VorexPlayerPrefs::GetString(Keys::HOTFIX_LOCAL_RES_VERSION_DATA_KEY, "");
    }
    void Store(const std::string& text) {
        if (ResVersionData::SaveInFile()) {
            WriteFile(ResVersionData::LocalVerDataPath(), text);
        } else {
            VorexPlayerPrefs::SetString(Keys::HOTFIX_LOCAL_RES_VERSION_DATA_KEY, text);
            VorexPlayerPrefs::Save();
        }
    }
    // The tests compare whole texts, so the member order and the lack of blanks matter here. The
    // patch info is written as an empty object, even while a task is pending.
    static std::string Json(const std::string& version, const std::string& build) {
        return R"({"ResVersion":")" + version + R"(","BuildGUID":")" + build + R"(","hFPatchInfo":{}})";
    }
};

// The key text depends on the storage place: the file name for a file, the preference key for a
// preference. The plain cases leave it empty because it is read only when encode is set.
struct StorageCase : Vorex::Testing::NamedCase {
    bool inFile;
    bool encode;
    const char* key;
};

class ResVersionDataStorageTest : public ResVersionDataTest, public ::testing::WithParamInterface<StorageCase> {};

// The first Load finds nothing stored, so it makes fresh data from the configured version and the
// current build GUID and stores it at once. That is the text checked next.
TEST_P(ResVersionDataStorageTest, StoredFormIsReadableByAnIndependentTool) {
    const StorageCase& c = GetParam();
    Apply(c.inFile, c.encode);
    std::unique_ptr<ResVersionData> data = ResVersionData::Load();
    ASSERT_TRUE(data);
    EXPECT_EQ(data->ResVersion, "1.0.0");
    EXPECT_EQ(data->BuildGUID, "build-1");
    const std::string stored = StoredText();
    EXPECT_EQ(c.encode ? OpenSsl(stored, c.key, true) : stored, Json("1.0.0", "build-1"));
    // The file must exist in the file cases and must be absent in the preference ones, so the data
    // is not written to both places.
    EXPECT_EQ(std::filesystem::exists(ResVersionData::LocalVerDataPath()), c.inFile);

    // What another writer stored is what the next start reads.
    const std::string next = Json("2.5.0", "build-1");
    // The build GUID stays "build-1", so the data counts as belonging to this package. With
    // another GUID the next Load would drop 2.5.0 and start fresh.
    Store(c.encode ? OpenSsl(next, c.key, false) : next);
    Restart();
    Apply(c.inFile, c.encode);
    data = ResVersionData::Load();
    ASSERT_TRUE(data);
    EXPECT_EQ(data->ResVersion, "2.5.0");
    EXPECT_EQ(m_log.Count(LogLevel::Error), 0u);
}

INSTANTIATE_TEST_SUITE_P(Forms, ResVersionDataStorageTest,
                         ::testing::Values(StorageCase{{"FileEncoded"}, true, true, "vorex-hf-data.json"},
                                           StorageCase{{"FilePlain"}, true, false, ""},
                                           StorageCase{
                                               {"PreferenceEncoded"}, false, true, "VorexHotfixResVersionDataKey"},
                                           StorageCase{{"PreferencePlain"}, false, false, ""}),
                         Vorex::Testing::CaseName{});

// The stored build GUID decides whether data is kept. The test moves the version away from the
// default and leaves work pending, so a fresh start can be told from a kept one.
TEST_F(ResVersionDataTest, ANewPackageStartsFromFreshData) {
    Apply(true, true, "1.0.0");
    std::unique_ptr<ResVersionData> data = ResVersionData::Load();
    ASSERT_TRUE(data);
    data->ResVersion = "1.0.7";
    HFPatchConfigData config;
    config.Type = HotFixType::Force;
    config.SourceVersion = "1.0.7";
    config.TargetVersion = "1.0.8";
    data->hFPatchInfo->RecordPatchTask(std::span(&config, 1));
    ASSERT_TRUE(data->Save());
    // This leftover gives the later check its meaning: the folder exists before the new package
    // starts and must be gone after.
    WriteFile(HotfixTemp("PatchTemp/a/b.txt"), "half patched");

    // Same package: the data and its pending work come back.
    Restart();
    Apply(true, true, "1.0.0");
    data = ResVersionData::Load();
    ASSERT_TRUE(data);
    EXPECT_EQ(data->ResVersion, "1.0.7");
    EXPECT_EQ(data->hFPatchInfo->CurPatchTargetRes(), "1.0.8");

    // Another package: fresh data with the default version, no patch work folder, an empty record.
    m_buildGuid = "build-2";
    // The stored data still says "build-1" while the package now says "build-2", so the next Load
    // replaces it and takes 1.1.0 from the configuration, not the 1.0.7 reached by patching.
    Restart();
    Apply(true, true, "1.1.0");
    data = ResVersionData::Load();
    ASSERT_TRUE(data);
    EXPECT_EQ(data->ResVersion, "1.1.0");
    EXPECT_EQ(data->BuildGUID, "build-2");
    EXPECT_FALSE(data->hFPatchInfo->HasUnFinishPatch());
    EXPECT_FALSE(std::filesystem::exists(HotfixTemp("PatchTemp")));
    // The record is loaded from storage by a separate object, which shows that the pending task
    // was cleared there too and not just in the data's own copy.
    HFPatchInfo record;
    ASSERT_TRUE(record.LoadProgressInfo());
    EXPECT_FALSE(record.HasUnFinishPatch());
}

TEST_F(ResVersionDataTest, DamagedStoredCopiesGiveFreshData) {
    Apply(true, true);
    // Plain JSON where an encoded text belongs is not Base64: logged, deleted, made again encoded.
    const std::string plain = Json("9.9.9", "build-1");
    // The opening brace is outside the Base64 alphabet, so decoding fails before any decryption.
    // The 9.9.9 inside would give away a stored text that was accepted by mistake.
    Store(plain);
    std::unique_ptr<ResVersionData> data = ResVersionData::Load();
    ASSERT_TRUE(data);
    EXPECT_EQ(data->ResVersion, "1.0.0");
    EXPECT_TRUE(m_log.HasContaining(LogLevel::Error, std::string(ResVersionData::kDecryptFileFailed) + plain +
                                                         ResVersionData::kExceptionPart));
    EXPECT_EQ(OpenSsl(StoredText(), HotfixService::LocalVerDataFile, true), Json("1.0.0", "build-1"));

    // Base64 that does not decrypt under the key is no text: fresh data, nothing logged.
    m_log.Clear();
    Store(OpenSsl(Json("9.9.9", "build-1"), "another key", false));
    data = ResVersionData::Load();
    ASSERT_TRUE(data);
    EXPECT_EQ(data->ResVersion, "1.0.0");
    // The log was cleared before this load, so the error from the first damaged copy is not
    // counted here.
    EXPECT_EQ(m_log.Count(LogLevel::Error), 0u);

    // Text that decrypts but is no version data: logged with the text, fresh data.
    Store(OpenSsl(R"({"ResVersion":5})", HotfixService::LocalVerDataFile, false));
    // ResVersion holds the number 5 where a string belongs. Decryption succeeds and the failure
    // comes one step later, when the JSON is read into the record.
    data = ResVersionData::Load();
    ASSERT_TRUE(data);
    EXPECT_EQ(data->ResVersion, "1.0.0");
    EXPECT_TRUE(
        m_log.HasContaining(LogLevel::Error, std::string(ResVersionData::kDeserializeFailed) + R"({"ResVersion":5})"));
}

TEST_F(ResVersionDataTest, PreferenceStorageWithoutAValueStoresFreshData) {
    Apply(false, true);
    // Applying the settings stores nothing by itself; the value appears only with the first Load.
    EXPECT_FALSE(VorexPlayerPrefs::HasKey(Keys::HOTFIX_LOCAL_RES_VERSION_DATA_KEY));
    ASSERT_TRUE(ResVersionData::Load());
    EXPECT_TRUE(VorexPlayerPrefs::HasKey(Keys::HOTFIX_LOCAL_RES_VERSION_DATA_KEY));
    // A stored text that is not Base64 is deleted under its key, then made again.
    Store("not base64 {");
    ASSERT_TRUE(ResVersionData::Load());
    EXPECT_TRUE(m_log.HasContaining(LogLevel::Error, std::string(ResVersionData::kDecryptPrefFailed) + "not base64 {"));
    // The replacement is encoded under the preference key, not under the file name used for file
    // storage.
    EXPECT_EQ(OpenSsl(StoredText(), Keys::HOTFIX_LOCAL_RES_VERSION_DATA_KEY, true), Json("1.0.0", "build-1"));
}

TEST_F(ResVersionDataTest, UpdateResVersionTakesThePendingTarget) {
    Apply(true, false);
    std::unique_ptr<ResVersionData> data = ResVersionData::Load();
    ASSERT_TRUE(data);
    // With the file removed, any save shows itself by bringing it back, so its absence below
    // proves that none happened.
    std::filesystem::remove(ResVersionData::LocalVerDataPath());
    data->UpdateResVersion(); // nothing pending: no change, no save
    EXPECT_EQ(data->ResVersion, "1.0.0");
    EXPECT_FALSE(std::filesystem::exists(ResVersionData::LocalVerDataPath()));

    HFPatchConfigData config;
    config.Type = HotFixType::Force;
    config.SourceVersion = "1.0.0";
    config.TargetVersion = "1.0.1";
    data->hFPatchInfo->RecordPatchTask(std::span(&config, 1));
    data->UpdateResVersion();
    EXPECT_EQ(data->ResVersion, "1.0.1");
    // The new version is saved by the update itself, without a call to Save. The text still has an
    // empty patch info, since pending tasks are kept in the separate progress record.
    EXPECT_EQ(StoredText(), Json("1.0.1", "build-1"));
}

TEST_F(ResVersionDataTest, EncodingSwitchedOffStaysOff) {
    // The built-in self-test text passes on this machine: encoding stays on, nothing stored.
    Apply(true, true);
    EXPECT_TRUE(ResVersionData::EncodeVersionData());
    EXPECT_FALSE(VorexPlayerPrefs::HasKey(Keys::FORCE_NOT_ENCODE_VERSION_FILE));

    // A device on which the self-test fails turns encoding off and says so for good.
    ResVersionData::SetEncodeSelfTestTextForTests(OpenSsl("something else", HotfixService::LocalVerDataFile, false));
    Apply(true, true);
    EXPECT_FALSE(ResVersionData::EncodeVersionData());
    // The switch-off is kept as a preference, which is how it outlives the process.
    EXPECT_EQ(VorexPlayerPrefs::GetInt(Keys::FORCE_NOT_ENCODE_VERSION_FILE, 0), 1);
    ResVersionData::SetEncodeSelfTestTextForTests("not base64 at all");
    Apply(true, true);
    EXPECT_FALSE(ResVersionData::EncodeVersionData());

    // Encoding is asked for again in a new process and still stays off, so the next Load stores
    // plain JSON.
    Restart();
    Vorex::Testing::FreshProcess();
    Configure(BasePath());
    Start();
    Apply(true, true);
    EXPECT_FALSE(ResVersionData::EncodeVersionData());
    ASSERT_TRUE(ResVersionData::Load());
    EXPECT_EQ(StoredText(), Json("1.0.0", "build-1"));
}

TEST_F(ResVersionDataTest, DeleteRemovesTheDataAndTheLaunchedFlag) {
    Apply(false, true);
    HotfixService::SetHasLaunchedGame(true);
    ResVersionData::Delete(); // nothing stored: only the flag
    EXPECT_FALSE(HotfixService::HasLaunchedGame());
    // The fallback of -1 tells a missing key from a stored one: the flag is written as 0, not
    // removed.
    EXPECT_EQ(VorexPlayerPrefs::GetInt(Keys::VOREX_HOTFIX_HAS_LAUNCHED_GAME_KEY, -1), 0);

    ASSERT_TRUE(ResVersionData::Load());
    ResVersionData::Delete();
    EXPECT_FALSE(VorexPlayerPrefs::HasKey(Keys::HOTFIX_LOCAL_RES_VERSION_DATA_KEY));

    // Delete works on the storage place currently set, so the file form needs its own round after
    // switching to it.
    Apply(true, true);
    ASSERT_TRUE(ResVersionData::Load());
    HotfixService::SetHasLaunchedGame(true);
    ResVersionData::Delete();
    EXPECT_FALSE(std::filesystem::exists(ResVersionData::LocalVerDataPath()));
    EXPECT_FALSE(HotfixService::HasLaunchedGame());
    // The progress record is not the data's to delete.
    EXPECT_TRUE(std::filesystem::exists(RecordPath()));
}

// A full work folder makes the write fail for real: false, logged, and the stored version is the old one, whole.
TEST_F(ResVersionDataTest, FullDiskKeepsTheOldVersionFile) {
    // The mount below must not reach the rest of the system, so the test body runs in its own
    // mount namespace.
    VOREX_RUN_IN_PRIVATE_MOUNT_NAMESPACE();
    // The small file system is mounted before the first Load, so the version file is created on
    // it. Where mounting is not permitted the test is skipped, not failed.
    auto mount = Vorex::Testing::PrivateMount::MountTmpfs(HotfixTemp(""), "size=1m", false);
    if (!mount)
        GTEST_SKIP() << mount.Error();
    Apply(true, true);
    std::unique_ptr<ResVersionData> data = ResVersionData::Load();
    ASSERT_TRUE(data);
    const std::string before = StoredText();
    FillUp(HotfixTemp("filler"));
    // The 8000 digits make the new text far longer than the old one, and Base64 adds another
    // third, so the save needs room that the filled mount no longer has.
    data->ResVersion = std::string(8000, '7');
    EXPECT_FALSE(data->Save());
    EXPECT_TRUE(m_log.HasContaining(LogLevel::Error, ResVersionData::kSaveFailed));
    EXPECT_EQ(StoredText(), before);
    // Loading again shows that the old copy is still readable and complete, not just present.
    EXPECT_EQ(ResVersionData::Load()->ResVersion, "1.0.0");
}

class LocalConfigTest : public Vorex::Testing::HotfixFixture {
protected:
    // The usual setup is left out because the configuration file has to be in the package before
    // it is built. Each test calls Ship first instead.
    void SetUp() override {}
    void Ship(const std::string& text) {
        // The order matters: the base setup prepares the package description, the file is added to
        // it, the package is built, and only then does the start read it.
        FileSystemFixture::SetUp();
        m_package.files.push_back({HotfixLocalConfigHelper::LocalConfigPath(), Vorex::Testing::ToBytes(text)});
        BuildPackage(m_package);
        Start();
    }
};

TEST_F(LocalConfigTest, BuiltInFileOrDefaults) {
    Ship(R"({"ver":"3.2.1","saveOuterPackageVersionInFile":false,"codeVersion":1,"serverUrls":["http://a"]})");
    HotfixLocalConfig config = HotfixLocalConfigHelper::LoadLocalConfig();
    EXPECT_EQ(config.Version(), "3.2.1");
    EXPECT_FALSE(config.saveOuterPackageVersionInFile);
    EXPECT_TRUE(config.encodeOuterPackageVersion);
    // The file says 1, yet the loaded record carries the program's own code version: the loader
    // does not take this value from the file.
    EXPECT_EQ(config.codeVersion, HotfixLocalConfig::HOTFIX_CODE_VERSION);
    EXPECT_EQ(config.serverUrls, std::vector<std::string>{"http://a"});
    // A key missing from the file keeps its default, as here and for encodeOuterPackageVersion
    // above.
    EXPECT_EQ(config.preDownloadSpeedLimit, 1024);

    // Applied without a configuration given, the built-in one is used.
    ResVersionData::InitHotfixLocalConfigSettingValue(nullptr);
    EXPECT_FALSE(ResVersionData::SaveInFile());
    EXPECT_EQ(ResVersionData::DefaultResVersion(), "3.2.1");
}

// The tools' save, where the built-in content is a folder (a desktop build): the whole file replaced, its folder
// made first, and what a later read takes back.
TEST_F(LocalConfigTest, SaveReplacesTheBuiltInFileInItsFolder) {
    Ship("{}");
    Platform::ApplicationConfig app = AppConfig(BasePath());
    // Pointing the built-in content at a plain folder makes it writable, unlike the archive entry
    // of an installed package. The new process and start that follow run with this path.
    app.streamingAssetsPath = m_dir / "StreamingAssets";
    Platform::Application::Configure(app);
    NewProcess();
    Start();
    const std::filesystem::path file =
        std::filesystem::path(m_dir / "StreamingAssets") / HotfixLocalConfigHelper::LocalConfigPath();

    HotfixLocalConfig config;
    config.ver = "1.2.3";
    config.serverUrls = {"http://a", "http://b"};
    config.testMode = HotfixTestMode::OnlyNormal;
    config.codeVersion = 1;
    // The first save finds no file and has to make the folder; the second, with 1.2.4, finds a
    // file to replace.
    ASSERT_TRUE(HotfixLocalConfigHelper::SaveLocalConfig(&config));
    EXPECT_EQ(config.codeVersion, HotfixLocalConfig::HOTFIX_CODE_VERSION) << "set on the caller's record";
    config.ver = "1.2.4";
    ASSERT_TRUE(HotfixLocalConfigHelper::SaveLocalConfig(&config));

    const std::string text = ReadFile(file.string());
    EXPECT_NE(text.find('\n'), std::string::npos) << "indented";
    // The text is parsed directly and not through LoadLocalConfig, which sets the code version
    // itself and would hide a wrong value in the file.
    const auto saved = Platform::JsonRecord::FromJson<HotfixLocalConfig>(text);
    EXPECT_EQ(saved.ver, "1.2.4");
    EXPECT_EQ(saved.serverUrls, config.serverUrls);
    EXPECT_EQ(saved.testMode, HotfixTestMode::OnlyNormal);
    EXPECT_EQ(saved.codeVersion, HotfixLocalConfig::HOTFIX_CODE_VERSION);
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path()))
        left.push_back(entry.path().filename().string());
    // After two saves the folder holds exactly one entry, the configuration file.
    EXPECT_EQ(left, std::vector<std::string>{HotfixLocalConfigHelper::kLocalConfigFile}) << "no temporary file stays";
    EXPECT_EQ(m_log.Count(LogLevel::Error), 0u);
}

TEST_F(LocalConfigTest, SaveRefusesNoConfigAndAnInstalledPackage) {
    Ship("{}");
    EXPECT_FALSE(HotfixLocalConfigHelper::SaveLocalConfig(nullptr));
    EXPECT_TRUE(m_log.Has(LogLevel::Error, Vorex::Testing::HotfixLine(HotfixLocalConfigHelper::kLocalConfigNull)));

    // The Android install of the fixture: the built-in content is an archive entry, addressed by URL.
    HotfixLocalConfig config;
    EXPECT_FALSE(HotfixLocalConfigHelper::SaveLocalConfig(&config));
    EXPECT_TRUE(m_log.HasContaining(LogLevel::Error, std::string(HotfixLocalConfigHelper::kSaveFailed) +
                                                         HotfixLocalConfigHelper::kInsideArchive + "jar:file://"));
    // Treated as a relative path, the URL would have created a folder called "jar:file:" in the
    // current directory.
    EXPECT_FALSE(std::filesystem::exists("jar:file:")) << "no folder named after the URL";
}

TEST_F(LocalConfigTest, MalformedFileGivesTheDefaults) {
    // A number where the version string belongs makes the whole file unusable. The loader logs it
    // and returns a default record, whose version is empty.
    Ship(R"({"ver": 5})");
    const HotfixLocalConfig config = HotfixLocalConfigHelper::LoadLocalConfig();
    EXPECT_EQ(config.ver, "");
    EXPECT_TRUE(config.saveOuterPackageVersionInFile);
    EXPECT_TRUE(m_log.HasContaining(LogLevel::Error, HotfixLocalConfigHelper::kLoadFailed));
}

} // namespace
