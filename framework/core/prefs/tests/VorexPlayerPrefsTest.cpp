#include "framework/core/prefs/VorexPlayerPrefs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "framework/core/base/VorexException.h"
#include "framework/core/prefs/VorexPlayerPrefsKeyDefine.h"
#include "platform/engine/Application.h"
#include "platform/storage/PlayerPrefs.h"
#include "platform/testing/FreshProcess.h"

using namespace Vorex::Core;
using Keys = VorexPlayerPrefsKeyDefine;

namespace {

class VorexPlayerPrefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Vorex::Testing::FreshProcess();
        root =
            std::filesystem::temp_directory_path() / ("vorex-prefs-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
        Platform::ApplicationConfig config;
        config.persistentDataPath = root.string();
        Platform::Application::Configure(config);
    }
    void TearDown() override {
        Vorex::Testing::FreshProcess();
        std::filesystem::remove_all(root);
    }
    std::filesystem::path root;
};

} // namespace

TEST_F(VorexPlayerPrefsTest, KeySetIsExactlyTheTenDeclaredKeys) {
    EXPECT_EQ(VorexPlayerPrefs::KeysSet().size(), 10u);
    EXPECT_TRUE(VorexPlayerPrefs::KeysSet().contains(Keys::CLEAR_OUTPACKAGE_FLAG));
    EXPECT_TRUE(VorexPlayerPrefs::KeysSet().contains(Keys::VOREX_FIRST_PACKAGE_HOTFIX_OCCURRED));
}

TEST_F(VorexPlayerPrefsTest, UnwrittenKeysGiveTheirDefaults) {
    EXPECT_EQ(VorexPlayerPrefs::GetInt(Keys::CLEAR_OUTPACKAGE_FLAG), 0);
    EXPECT_EQ(VorexPlayerPrefs::GetInt(Keys::CLEAR_OUTPACKAGE_FLAG, 7), 7);
    EXPECT_EQ(VorexPlayerPrefs::GetString(Keys::PRE_BUILD_GUID), "");
    EXPECT_EQ(VorexPlayerPrefs::GetFloat(Keys::FORCE_NOT_ENCODE_VERSION_FILE), 0.0f);
    EXPECT_FALSE(VorexPlayerPrefs::HasKey(Keys::CLEAR_OUTPACKAGE_FLAG));
}

TEST_F(VorexPlayerPrefsTest, UndeclaredKeyIsRefusedByEveryOperationAndNothingIsStored) {
    const std::string wrongCase = "Vorex_Asset_autoRetryDownloading";
    const std::string expected = VorexPlayerPrefs::kInvalidKeyPrefix + wrongCase + VorexPlayerPrefs::kInvalidKeySuffix;
    std::vector<std::function<void()>> calls = {
        [&] { VorexPlayerPrefs::SetInt(wrongCase, 1); }, [&] { VorexPlayerPrefs::GetInt(wrongCase); },
        [&] { VorexPlayerPrefs::GetInt(wrongCase, 3); }, [&] { VorexPlayerPrefs::SetFloat(wrongCase, 1); },
        [&] { VorexPlayerPrefs::GetFloat(wrongCase); },  [&] { VorexPlayerPrefs::SetString(wrongCase, "x"); },
        [&] { VorexPlayerPrefs::GetString(wrongCase); }, [&] { VorexPlayerPrefs::HasKey(wrongCase); },
        [&] { VorexPlayerPrefs::DeleteKey(wrongCase); },
    };
    for (auto& call : calls) {
        try {
            call();
            ADD_FAILURE() << "undeclared key accepted";
        } catch (const Vorex::VorexException& e) {
            EXPECT_EQ(e.what(), expected);
        }
    }
    EXPECT_FALSE(Platform::PlayerPrefs::HasKey(wrongCase));
}

TEST_F(VorexPlayerPrefsTest, DeleteAllTouchesOnlyDeclaredKeysOutsideTheExclusion) {
    for (const char* key : Keys::kAll)
        VorexPlayerPrefs::SetString(key, "v");
    Platform::PlayerPrefs::SetString("game_own_key", "kept");
    VorexPlayerPrefs::DeleteAllVorexKey(std::unordered_set<std::string>{Keys::PRE_BUILD_GUID});
    for (const char* key : Keys::kAll)
        EXPECT_EQ(VorexPlayerPrefs::HasKey(key), std::string(key) == Keys::PRE_BUILD_GUID) << key;
    VorexPlayerPrefs::DeleteAllVorexKey();
    EXPECT_FALSE(VorexPlayerPrefs::HasKey(Keys::PRE_BUILD_GUID));
    EXPECT_EQ(Platform::PlayerPrefs::GetString("game_own_key"), "kept");
}

TEST_F(VorexPlayerPrefsTest, SavedValuesSurviveARestart) {
    VorexPlayerPrefs::SetInt(Keys::CLEAR_OUTPACKAGE_FLAG, 1);
    VorexPlayerPrefs::SetString(Keys::COPY_FILE_ON_FIRST_LAUNCH_FLAG, "1.0.3");
    VorexPlayerPrefs::SetFloat(Keys::VOREX_FIRST_PACKAGE_HOTFIX_OCCURRED, 2.5f);
    VorexPlayerPrefs::Save();
    Platform::PlayerPrefs::ResetForTests(); // as a new process would start
    EXPECT_EQ(VorexPlayerPrefs::GetInt(Keys::CLEAR_OUTPACKAGE_FLAG), 1);
    EXPECT_EQ(VorexPlayerPrefs::GetString(Keys::COPY_FILE_ON_FIRST_LAUNCH_FLAG), "1.0.3");
    EXPECT_EQ(VorexPlayerPrefs::GetFloat(Keys::VOREX_FIRST_PACKAGE_HOTFIX_OCCURRED), 2.5f);
}
