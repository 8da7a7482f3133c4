// The preference cache in front of the real store file: write-through, cached misses, int keys and a restart.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "app-core/helpers/LocalDataHolder.h"
#include "platform/engine/Application.h"
#include "platform/storage/PlayerPrefs.h"
#include "platform/testing/FreshProcess.h"
#include "platform/testing/TempFolder.h"

namespace {

using OrbCore::LocalDataHolder;
using Platform::PlayerPrefs;

class LocalDataHolderTest : public ::testing::Test {
protected:
    // A new process on the same writable folder.
    void Start() {
        Vorex::Testing::FreshProcess();
        Platform::ApplicationConfig config;
        config.persistentDataPath = folder.Path();
        Platform::Application::Configure(config);
    }
    void SetUp() override { Start(); }
    void TearDown() override { Vorex::Testing::FreshProcess(); }

    Vorex::Testing::TempFolder folder;
};

TEST_F(LocalDataHolderTest, WritesThroughAndSurvivesARestart) {
    LocalDataHolder::SetInt("coins", 120);
    LocalDataHolder::SetBool("music", true);
    LocalDataHolder::SetBool("sound", false);
    LocalDataHolder::SetInt("gone", 5);
    LocalDataHolder::DeleteData("gone");
    EXPECT_EQ(PlayerPrefs::GetInt("coins"), 120);
    EXPECT_EQ(PlayerPrefs::GetInt("music"), 1);
    EXPECT_EQ(LocalDataHolder::GetInt("gone", -1), -1);
    PlayerPrefs::Save();

    Start();
    EXPECT_EQ(LocalDataHolder::GetInt("coins", 0), 120);
    EXPECT_EQ(LocalDataHolder::GetInt("music", 0), 1);
    EXPECT_EQ(LocalDataHolder::GetInt("sound", 7), 0);
    EXPECT_FALSE(PlayerPrefs::HasKey("gone"));
}

TEST_F(LocalDataHolderTest, AMissIsCachedSoLaterStoreChangesAreNotSeen) {
    EXPECT_EQ(LocalDataHolder::GetInt("level", 3), 3);
    PlayerPrefs::SetInt("level", 9);
    EXPECT_EQ(LocalDataHolder::GetInt("level", 0), 3);
    EXPECT_FALSE(PlayerPrefs::HasKey("other"));
}

TEST_F(LocalDataHolderTest, IntKeysUseTheirRegisteredTextAndUnregisteredOnesAreRefused) {
    EXPECT_THROW(LocalDataHolder::SetInt(7, 1), std::out_of_range);
    EXPECT_THROW(LocalDataHolder::SetBool(7, true), std::out_of_range);
    EXPECT_THROW(LocalDataHolder::GetInt(7, 0), std::out_of_range);
    try {
        LocalDataHolder::GetInt(7, 0);
    } catch (const std::out_of_range& e) {
        EXPECT_EQ(std::string(e.what()), std::string(LocalDataHolder::kUnregisteredKey) + "7");
    }

    LocalDataHolder::RegisterKey(7, "vibrate");
    LocalDataHolder::RegisterKey(7, "vibrate"); // again, same text: fine
    EXPECT_THROW(LocalDataHolder::RegisterKey(7, "other"), std::invalid_argument);
    LocalDataHolder::SetBool(7, true);
    EXPECT_EQ(PlayerPrefs::GetInt("vibrate"), 1);
    EXPECT_EQ(LocalDataHolder::GetInt(7, 0), 1);
    EXPECT_EQ(LocalDataHolder::GetInt("vibrate", 0), 1);
    EXPECT_FALSE(PlayerPrefs::HasKey("other"));
}

} // namespace
