#include "framework/core/utility/PathUtil.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "framework/core/base/VorexException.h"
#include "platform/engine/Application.h"
#include "platform/testing/FreshProcess.h"
#include "platform/testing/TempFolder.h"

using Vorex::Framework::PathUtil;
using Vorex::Framework::SearchOption;
using Vorex::Testing::TempFolder;

namespace {

void Touch(const std::string& path) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << "x";
}

// Each test starts from a fresh cache and puts the application back as it found it.
class PathUtilTest : public ::testing::Test {
protected:
    void SetUp() override { Vorex::Testing::FreshProcess(); }
    void TearDown() override { Vorex::Testing::FreshProcess(); }
    static void Configure(Platform::RuntimePlatform platform) {
        Platform::ApplicationConfig config;
        config.platform = platform;
        config.dataPath = "/pkg/data";
        config.streamingAssetsPath = "/pkg/streaming";
        Platform::Application::Configure(config);
    }
};

} // namespace

TEST_F(PathUtilTest, SeparatorsAndSimpleTextOperations) {
    EXPECT_EQ(PathUtil::FormatPathSeparator("a\\b/c"), "a/b/c");
    EXPECT_EQ(PathUtil::GetPathExt("dir/file"), "dir/file");
    EXPECT_EQ(PathUtil::GetPathExt("a.b.c"), "c");
    EXPECT_EQ(PathUtil::GetPathParentDirectory("a/b/c.txt"), "a/b");
    EXPECT_EQ(PathUtil::GetPathParentDirectory("a/b/"), std::nullopt);
    EXPECT_EQ(PathUtil::GetPathParentDirectory("ab"), std::nullopt);
    EXPECT_EQ(PathUtil::CombinePath("a", "b\\c", "d.txt"), "a/b/c/d.txt");
    EXPECT_EQ(PathUtil::CombinePath("a/", "", "/root", "x"), "/root/x");
}

TEST_F(PathUtilTest, IsChildPathNeedsASeparatorAfterTheParent) {
    EXPECT_FALSE(PathUtil::IsChildPath("a/bc", "a/b"));
    EXPECT_TRUE(PathUtil::IsChildPath("a/b/c", "a/b"));
    EXPECT_FALSE(PathUtil::IsChildPath("a/b", "a/b"));
    EXPECT_FALSE(PathUtil::IsChildPath("", "a"));
    EXPECT_FALSE(PathUtil::IsChildPath("a/b", ""));
    EXPECT_EQ(PathUtil::GetChildPaths({"a", "a/b", "a/b/c", ""}), (std::vector<std::string>{"a/b", "a/b/c", "a/b/c"}));
}

TEST_F(PathUtilTest, GetRelativePathIgnoresCaseOfThePrefix) {
    EXPECT_EQ(PathUtil::GetRelativePath("/Data/Root/", "/data/root/x/y.txt"), "x/y.txt");
    EXPECT_EQ(PathUtil::GetRelativePath("/Data/Root", "/data/root/X/y.txt"), "X/y.txt");
    EXPECT_EQ(PathUtil::GetRelativePath("/other", "/data/root/x/y.txt"), "/data/root/x/y.txt");
    EXPECT_EQ(PathUtil::GetRelativePath("", "a\\b"), "a/b");
    EXPECT_EQ(PathUtil::GetRelativePath("\\Data\\Root", "/data/root/x"), "x");
    EXPECT_EQ(PathUtil::GetRelativePath("/data/root", "/data/root"), "");
    const std::string cwd = std::filesystem::current_path().string();
    EXPECT_EQ(PathUtil::GetRelativePath(cwd + "/sub/f.txt"), "sub/f.txt");
}

TEST_F(PathUtilTest, IsASCIIRejectsEveryNonAsciiCharacter) {
    EXPECT_TRUE(PathUtil::IsASCII(""));
    EXPECT_TRUE(PathUtil::IsASCII("plain/path_01.txt"));
    EXPECT_FALSE(PathUtil::IsASCII("caf\xC3\xA9"));  // U+00E9
    EXPECT_FALSE(PathUtil::IsASCII("\xC4\x80"));     // U+0100: no byte below 0x80, not ASCII
    EXPECT_FALSE(PathUtil::IsASCII("\xE4\xB8\xAD")); // U+4E2D
    EXPECT_TRUE(PathUtil::IsASCII(std::vector<std::string>{"a", "b/c"}));
    EXPECT_FALSE(PathUtil::IsASCII(std::vector<std::string>{"a", "\xC4\x80"}));
}

TEST_F(PathUtilTest, PlatformNameAndBundlePath) {
    try {
        PathUtil::GetBundleRelativePath();
        FAIL() << "no getter installed";
    } catch (const Vorex::VorexException& e) {
        EXPECT_STREQ(e.what(), PathUtil::kPlatformNameNotInitialised);
    }
    EXPECT_THROW(PathUtil::GetPlatformName(), Vorex::VorexException);
    PathUtil::SetGetPlatformName([] { return std::string("Android"); });
    EXPECT_EQ(PathUtil::GetPlatformName(), "Android");
    EXPECT_EQ(PathUtil::GetBundleRelativePath(), std::string(PathUtil::kBundlesFolder) + "Android/");
    PathUtil::SetGetPlatformName([] { return std::string("iOS"); });
    EXPECT_EQ(PathUtil::GetPlatformName(), "iOS");
    EXPECT_EQ(PathUtil::GetBundleRelativePath(), std::string(PathUtil::kBundlesFolder) + "Android/");
}

TEST_F(PathUtilTest, LocationsFollowThePlatform) {
    Configure(Platform::RuntimePlatform::Android);
    EXPECT_EQ(PathUtil::DataPath(), "/pkg/data/Vorex/");
    EXPECT_EQ(PathUtil::ContentPath(), "jar:file:///pkg/data!/assets/");
    EXPECT_EQ(PathUtil::GetRelativePath(), "file:////pkg/data/Vorex/");
    Configure(Platform::RuntimePlatform::LinuxPlayer);
    EXPECT_EQ(PathUtil::DataPath(), "/pkg/data/Vorex/"); // cached by the first read
    EXPECT_EQ(PathUtil::ContentPath(), "/pkg/data//");
    EXPECT_EQ(PathUtil::GetRelativePath(), "file:///pkg/streaming/");

    PathUtil::ResetCachedState();
    EXPECT_EQ(PathUtil::DataPath(), "/pkg/data//");
    Configure(Platform::RuntimePlatform::IPhonePlayer);
    EXPECT_EQ(PathUtil::ContentPath(), "/pkg/data/Raw/");
    Configure(Platform::RuntimePlatform::LinuxEditor);
    EXPECT_EQ(PathUtil::GetRelativePath(), "file://" + std::filesystem::current_path().string() + "/Assets//");
}

TEST_F(PathUtilTest, CreateDirectoryRecuMakesTheFoldersAboveAFile) {
    TempFolder temp;
    PathUtil::CreateDirectoryRecu(temp / "a/b/c/file.txt");
    EXPECT_TRUE(std::filesystem::is_directory(temp / "a/b/c"));
    EXPECT_FALSE(std::filesystem::exists(temp / "a/b/c/file.txt"));
    EXPECT_THROW(PathUtil::CreateDirectoryRecu("file.txt"), std::invalid_argument);
    // A single folder part is never created.
    const std::filesystem::path cwd = std::filesystem::current_path();
    std::filesystem::current_path(temp.Path());
    PathUtil::CreateDirectoryRecu("lonely/file.txt");
    EXPECT_FALSE(std::filesystem::exists(temp / "lonely"));
    std::filesystem::current_path(cwd);
}

TEST_F(PathUtilTest, FolderEnumerationOverSeveralRoots) {
    TempFolder temp;
    Touch(temp / "r/s/deep/one.txt");
    Touch(temp / "r/two.bin");
    Touch(temp / "t/three.txt");
    Touch(temp / "t/u/four.txt");
    const std::string r = temp / "r", s = temp / "r/s", t = temp / "t";

    EXPECT_EQ(PathUtil::GetDirectories({r, s, temp / "missing", t, t}), (std::vector<std::string>{r, t}));
    EXPECT_EQ(PathUtil::GetDirectories({s, r}), (std::vector<std::string>{r}));
    EXPECT_EQ(PathUtil::GetChildDirectories({r, t}, SearchOption::TopDirectoryOnly),
              (std::vector<std::string>{s, temp / "t/u"}));
    EXPECT_EQ(PathUtil::GetChildDirectories({r, s}, SearchOption::AllDirectories),
              (std::vector<std::string>{s, temp / "r/s/deep"}));
    EXPECT_EQ(PathUtil::GetAllFiles({r, s, t}, "*.txt"),
              (std::vector<std::string>{temp / "r/s/deep/one.txt", temp / "t/three.txt", temp / "t/u/four.txt"}));
    EXPECT_EQ(PathUtil::GetAllFiles({r}, "tw?.*"), (std::vector<std::string>{temp / "r/two.bin"}));
}
