#include <gtest/gtest.h>

#include "framework/core/filesystem/VFileSystem.h"
#include "framework/core/report/tests/ReportFixture.h"
#include "platform/json/JsonException.h"

namespace Vorex::Testing {
namespace {

using Core::ReportSystem::ReportUtil;
using Core::ReportSystem::VorexReportConf;

class ReportConfTest : public ReportFixture {};

TEST_F(ReportConfTest, MissingFileGivesEverythingOffAndEmpty) {
    const VorexReportConf conf = ReportUtil::LoadConf();
    EXPECT_FALSE(conf.enable);
    EXPECT_FALSE(conf.encryptData);
    EXPECT_EQ(conf.uploadInterval, 0);
    EXPECT_EQ(conf.uploadSize, 0);
    EXPECT_TRUE(conf.endPoint.empty());
    EXPECT_TRUE(conf.bannedStores.empty());
    EXPECT_TRUE(conf.encryptKey.empty());
    EXPECT_EQ(ReportUtil::ConfigPath(),
              std::string(Core::FileSystem::VFileSystem::kBuildinSettingFolder) + ReportUtil::kConfigFileName);
}

TEST_F(ReportConfTest, ReadsTheBuiltInFileAndSavesIndentedWritableCopy) {
    const std::string json = R"({"enable":true,"encryptData":true,"uploadInterval":7,"uploadSize":3,)"
                             R"("endPoint":"log.example","projectName":"p","channelName":"c",)"
                             R"("bannedStores":["a","b"],"encryptKey":"k","encryptVector":"v"})";
    BuildPackage({.files = {{.virtualPath = ReportUtil::ConfigPath(), .bytes = ToBytes(json)}}});
    NewProcess();
    InitPackages();
    VorexReportConf conf = ReportUtil::LoadConf();
    EXPECT_TRUE(conf.enable);
    EXPECT_TRUE(conf.encryptData);
    EXPECT_EQ(conf.uploadInterval, 7);
    EXPECT_EQ(conf.uploadSize, 3);
    EXPECT_EQ(conf.endPoint, "log.example");
    EXPECT_EQ(conf.projectName, "p");
    EXPECT_EQ(conf.channelName, "c");
    EXPECT_EQ(conf.bannedStores, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(conf.encryptKey, "k");
    EXPECT_EQ(conf.encryptVector, "v");

    conf.uploadSize = 9;
    ReportUtil::SaveConf(conf);
    const std::string saved = ReadFile(Outer(ReportUtil::ConfigPath()));
    EXPECT_NE(saved.find("\n    \"uploadSize\": 9"), std::string::npos) << saved;
    EXPECT_EQ(ReportUtil::LoadConf().uploadSize, 9); // the writable copy wins
}

TEST_F(ReportConfTest, BrokenFileRaisesAndLeavesTheSystemOff) {
    WriteFile(Outer(ReportUtil::ConfigPath()), "{\"enable\":tru");
    EXPECT_THROW(ReportUtil::LoadConf(), Platform::JsonException);
    Platform::LogCapture log;
    ReportManager manager;
    EXPECT_FALSE(manager.IsRunning());
    EXPECT_TRUE(log.HasContaining(Platform::LogLevel::Error, ReportUtil::kConfigFileName));
}

} // namespace
} // namespace Vorex::Testing
