/*
 * Builds small zip packages on disk, points the application's data path at them and checks what
 * BuiltinPackage then reads. Each switch configures the path first and resets the package second,
 * so the next access opens the new archive.
 */
#include "platform/storage/BuiltinPackage.h"

#include <gtest/gtest.h>

#include "platform/engine/Application.h"
#include "platform/io/IOException.h"
#include "platform/testing/Files.h"
#include "platform/testing/FreshProcess.h"
#include "platform/testing/TempFolder.h"

using namespace Platform;
using Vorex::Testing::TempFolder;
using Vorex::Testing::WriteFile;

namespace {
// Zips from inside the package's own folder, so that entry names start with "assets/" and not with
// the temporary path.
std::string MakePackage(const TempFolder& dir, const std::string& name, const std::string& content) {
    std::filesystem::create_directories(dir / (name + "/assets/data"));
    WriteFile(dir / (name + "/assets/data/a.txt"), content);
    std::string cmd = "cd '" + (dir / name) + "' && zip -q -r ../" + name + ".zip assets";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    return dir / (name + ".zip");
}

void UsePackage(const std::string& path) {
    ApplicationConfig config;
    config.dataPath = path;
    Application::Configure(config);
    BuiltinPackage::Reset();
}
} // namespace

TEST(BuiltinPackage, ReadsAssetsOfTheConfiguredPackageAndReopensAfterReset) {
    TempFolder dir;
    UsePackage(MakePackage(dir, "one", "first package"));
    EXPECT_FALSE(BuiltinPackage::IsOpen());
    EXPECT_TRUE(BuiltinPackage::Exists("data/a.txt"));
    EXPECT_TRUE(BuiltinPackage::IsOpen());
    // Names are relative to "assets/", so a full entry name is a miss.
    EXPECT_FALSE(BuiltinPackage::Exists("assets/data/a.txt"));
    EXPECT_EQ(BuiltinPackage::Size("data/a.txt"), 13u);
    // "first " takes bytes 0 to 5, so offset 6 with count 7 gives exactly "package".
    auto part = BuiltinPackage::Read("data/a.txt", 6, 7);
    EXPECT_EQ(std::string(part.begin(), part.end()), "package");

    UsePackage(MakePackage(dir, "two", "second"));
    auto all = BuiltinPackage::ReadAllBytes("data/a.txt");
    EXPECT_EQ(std::string(all.begin(), all.end()), "second");

    UsePackage(dir / "none.zip");
    EXPECT_THROW(BuiltinPackage::Open(), FileNotFoundException);
    Vorex::Testing::FreshProcess();
}
