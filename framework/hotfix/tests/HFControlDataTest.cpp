// The control documents: members and defaults, absent entries, the checks on members that become paths, store
// addresses per app id, the archive list of an entry and the sizes and save paths of its archives.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "framework/core/kernel/VorexCore.h"
#include "framework/core/service/HttpBridge.h"
#include "framework/hotfix/control/HFControlData.h"
#include "framework/hotfix/error/HotfixException.h"
#include "framework/hotfix/tests/HotfixFixture.h"
#include "framework/http/service/HttpDownloadService.h"
#include "platform/engine/Engine.h"
#include "platform/json/JsonException.h"
#include "platform/testing/Files.h"
#include "platform/testing/NamedCase.h"

namespace {

using namespace Vorex::Framework::Hotfix;
using Platform::LogLevel;
using Vorex::Testing::WriteFile;

const std::string kMd5 = "0123456789abcdef0123456789abcdef";

class HFControlDataTest : public Vorex::Testing::HotfixFixture {
protected:
    HFPatchConfigData Entry() {
        HFPatchConfigData entry;
        entry.Type = HotFixType::Force;
        entry.SourceVersion = "1.0.1";
        entry.TargetVersion = "1.0.2";
        entry.PatchMd5 = kMd5;
        entry.PatchPath = "a/b/patch.zip";
        entry.PatchSize = 100;
        entry.PatchContentSize = 1000;
        entry.FpPatchMd5 = "fedcba9876543210fedcba9876543210";
        entry.FpPatchPath = "a/b/fp.zst";
        entry.FpPatchSize = 10;
        entry.FpPatchContentSize = 20;
        entry.OptionalPatchInfos = {{"optA", 7, 70, kMd5, "o/a.zip"}, {"optB", 5, 50, kMd5, "o/b"}};
        return entry;
    }
};

TEST_F(HFControlDataTest, MissingMembersTakeTheirDefaultsAndAbsentEntriesAreNoEntries) {
    const HFControlData data = HFControlData::FromJson(R"({
        "Channel": "ch", "AppRecommendPatchConfigData": null,
        "PatchConfigData": { "Type": 3, "SourceVersion": "1.0.0", "TargetVersion": "1.0.1", "PatchSize": 5000000000,
                             "PatchCompressType": 1,
                             "OptionalPatchInfos": [ { "PackageName": "x", "PatchPath": "o/x.zip" } ] },
        "TestingData": { "IDFAList": ["id1"] } })");
    EXPECT_EQ(data.Channel, "ch");
    EXPECT_EQ(data.Version, "");
    EXPECT_EQ(data.PatchConfigData.Type, HotFixType::Recommend);
    EXPECT_EQ(data.PatchConfigData.PatchSize, 5000000000);
    EXPECT_EQ(data.PatchConfigData.PatchCompressType, HotfixPatchCompressType::ZSTD);
    EXPECT_EQ(data.PatchConfigData.OpenTime, "");
    ASSERT_EQ(data.PatchConfigData.OptionalPatchInfos.size(), 1u);
    EXPECT_EQ(data.PatchConfigData.OptionalPatchInfos[0].PatchSize, 0);
    EXPECT_TRUE(HFPatchConfigData::HasEntry(data.PatchConfigData));
    // A null entry and a missing entry both read as an entry with defaults: no entry.
    EXPECT_FALSE(HFPatchConfigData::HasEntry(data.AppRecommendPatchConfigData));
    EXPECT_FALSE(HFPatchConfigData::HasEntry(data.TestingData.PatchConfigData));
    EXPECT_EQ(data.TestingData.IDFAList, std::vector<std::string>{"id1"});
    // A type without a target version is no entry either.
    HFPatchConfigData noTarget;
    noTarget.Type = HotFixType::Force;
    EXPECT_FALSE(HFPatchConfigData::HasEntry(noTarget));
}

struct BadDocumentCase : Vorex::Testing::NamedCase {
    const char* json;
    bool refusedMember;          // HotfixException InitError (else a JSON error)
    const char* memberInMessage; // named by the refusal
};

class HFControlDataBadTest : public HFControlDataTest, public ::testing::WithParamInterface<BadDocumentCase> {};

TEST_P(HFControlDataBadTest, FailsToRead) {
    const BadDocumentCase& c = GetParam();
    try {
        HFControlData::FromJson(c.json);
        ADD_FAILURE() << "read";
    } catch (const HotfixException& e) {
        EXPECT_TRUE(c.refusedMember) << e.what();
        EXPECT_EQ(e.errorType(), HotfixError::InitError);
        EXPECT_NE(e.BaseMessage().find(std::string("member ") + c.memberInMessage + " refused"), std::string::npos)
            << e.what();
    } catch (const Platform::JsonException& e) {
        EXPECT_FALSE(c.refusedMember) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HFControlDataBadTest,
    ::testing::Values(
        BadDocumentCase{{"NotJson"}, "<html>", false, ""}, BadDocumentCase{{"TopLevelArray"}, "[]", false, ""},
        BadDocumentCase{{"TypeAsText"}, R"({"PatchConfigData":{"Type":"2"}})", false, ""},
        BadDocumentCase{{"SizeAsText"}, R"({"PatchConfigData":{"PatchSize":"12"}})", false, ""},
        BadDocumentCase{{"EntryAsArray"}, R"({"PatchConfigData":[]})", false, ""},
        BadDocumentCase{{"OptionalAsObject"}, R"({"PatchConfigData":{"OptionalPatchInfos":{}}})", false, ""},
        BadDocumentCase{{"TargetClimbing"},
                        R"({"PatchConfigData":{"Type":2,"TargetVersion":".."}})",
                        true,
                        "PatchConfigData.TargetVersion"},
        BadDocumentCase{{"TargetWithSlash"},
                        R"({"PatchConfigData":{"Type":2,"TargetVersion":"1/../../x"}})",
                        true,
                        "PatchConfigData.TargetVersion"},
        BadDocumentCase{
            {"TargetTooLong"},
            R"({"PatchConfigData":{"Type":2,"TargetVersion":"12345678901234567890123456789012345678901234567890123456789012345"}})",
            true,
            "PatchConfigData.TargetVersion"},
        BadDocumentCase{{"SourceDot"},
                        R"({"PatchConfigData":{"Type":2,"TargetVersion":"2","SourceVersion":"."}})",
                        true,
                        "PatchConfigData.SourceVersion"},
        BadDocumentCase{
            {"Md5NotHex"},
            R"({"AppRecommendPatchConfigData":{"Type":4,"TargetVersion":"2","PatchMd5":"../0123456789abcdef0123456789ab"}})",
            true,
            "AppRecommendPatchConfigData.PatchMd5"},
        BadDocumentCase{{"ExtensionWithOtherCharacters"},
                        R"({"TestingData":{"PatchConfigData":{"Type":2,"TargetVersion":"2","FpPatchPath":"a.zip;x"}}})",
                        true,
                        "TestingData.PatchConfigData.FpPatchPath"},
        BadDocumentCase{
            {"OptionalExtensionTooLong"},
            R"({"PatchConfigData":{"Type":2,"TargetVersion":"2","OptionalPatchInfos":[{},{"PatchPath":"a.abcdefghijklmnopq"}]}})",
            true,
            "PatchConfigData.OptionalPatchInfos[1].PatchPath"}),
    Vorex::Testing::CaseName{});

TEST_F(HFControlDataTest, RealVersionsAndAbsentEntriesPass) {
    const HFControlData data = HFControlData::FromJson(
        R"({"PatchConfigData":{"Type":2,"SourceVersion":"1.0.3","TargetVersion":"1.0.4-rc_2","PatchMd5":")" + kMd5 +
        R"(","PatchPath":"p/1.0.4.zip","FpPatchPath":"noext"},
            "AppRecommendPatchConfigData":{"Type":0,"TargetVersion":"../ignored"},
            "TestingData":{"PatchConfigData":{"Type":1,"TargetVersion":"","PatchMd5":"x"}}})");
    EXPECT_EQ(data.PatchConfigData.TargetVersion, "1.0.4-rc_2");
}

TEST_F(HFControlDataTest, StoreAddressPerAppId) {
    struct Row {
        const char* name;
        const char* sub;
        const char* expected;
    };
    const Row rows[] = {
        {"empty", "", "store://main"},
        {"match", R"([{"appId":"a","url":"store://a"},{"appId":"b","url":"store://b"}])", "store://b"},
        {"emptyUrlSkipped", R"([{"appId":"b","url":""},{"appId":"b","url":"store://b2"}])", "store://b2"},
        {"emptyUrlOnly", R"([{"appId":"b","url":""}])", "store://main"},
        {"noMatch", R"([{"appId":"a","url":"store://a"},{"appId":"","url":"store://none"}])", "store://main"},
        {"null", "null", "store://main"},
        {"malformed", "[{", "store://main"},
    };
    for (const Row& row : rows) {
        HFPatchConfigData entry;
        entry.AppStoreUrl = "store://main";
        entry.SubChannelAppStoreUrl = row.sub;
        EXPECT_EQ(entry.GetAppStoreUrl("b"), row.expected) << row.name;
    }
    EXPECT_TRUE(m_log.HasContaining(LogLevel::Error, HFPatchConfigData::kGetAppStoreUrlFail));
    EXPECT_EQ(m_log.Count(LogLevel::Error), 1u);
}

TEST_F(HFControlDataTest, FirstPackageArchiveOnlyUntilAnUpdateHasFinished) {
    m_tagStates = {{"optA", OptionalTagState::Process}};
    const HFPatchConfigData first = Entry();
    ASSERT_EQ(first.AllPackagePatchInfos().size(), 1u);
    EXPECT_EQ(first.AllPackagePatchInfos()[0].PackageName(), HotfixService::FirstPackageName);
    EXPECT_EQ(first.GetPatchSize(), 10);
    EXPECT_EQ(first.GetPatchContentSize(), 20);

    for (auto change :
         {+[](HFPatchConfigData& e) { e.FpPatchSize = 0; }, +[](HFPatchConfigData& e) { e.FpPatchPath.clear(); }}) {
        HFPatchConfigData full = Entry();
        change(full);
        EXPECT_EQ(full.AllPackagePatchInfos().at(0).PackageName(), HotfixService::FullPackageName);
    }

    HotfixService::SetHasLaunchedGame(true);
    const HFPatchConfigData later = Entry();
    ASSERT_EQ(later.AllPackagePatchInfos().size(), 2u); // optB is in the state None
    EXPECT_EQ(later.AllPackagePatchInfos()[0].PackageName(), HotfixService::FullPackageName);
    EXPECT_EQ(later.AllPackagePatchInfos()[1].PackageName(), "optA");
    EXPECT_EQ(later.GetPatchSize(), 107);
    EXPECT_EQ(later.GetPatchContentSize(), 1070);

    // Deleting the version data clears the flag: the first-package archive is chosen again.
    HotfixService::ClearLaunchedGameFlag();
    EXPECT_EQ(Entry().AllPackagePatchInfos().at(0).PackageName(), HotfixService::FirstPackageName);
}

TEST_F(HFControlDataTest, SavePathsUrlsAndTheDeleteOfAVersionFolder) {
    HotfixService::SetHasLaunchedGame(true);
    m_tagStates = {{"optB", OptionalTagState::Complete}};
    HFPatchConfigData entry = Entry();
    entry.PatchMd5 = "m";
    const auto& archives = entry.AllPackagePatchInfos();
    ASSERT_EQ(archives.size(), 2u);
    EXPECT_EQ(archives[0].GetPatchSavePath(), HotfixTemp("DownloadTemp/1.0.1/1.0.2_m.zip"));
    EXPECT_EQ(archives[1].GetPatchSavePath(), HotfixTemp("DownloadTemp/1.0.1/1.0.2_" + kMd5)); // no extension
    EXPECT_EQ(entry.GetPatchUnzipPath(), HotfixTemp("UnzipTemp"));
    EXPECT_EQ(archives[0].GetUrls({"http://s1/", "http://s2/root"}),
              (std::vector<std::string>{"http://s1/a/b/patch.zip", "http://s2/root/a/b/patch.zip"}));

    WriteFile(archives[0].GetPatchSavePath(), "x");
    WriteFile(HotfixTemp("DownloadTemp/1.0.5/1.0.6_n.zip"), "other version");
    entry.DeletPatchFile();
    EXPECT_FALSE(std::filesystem::exists(HotfixTemp("DownloadTemp/1.0.1")));
    EXPECT_TRUE(std::filesystem::exists(HotfixTemp("DownloadTemp/1.0.5/1.0.6_n.zip")));
    entry.DeletPatchFile(); // nothing left: no error

    // Versions that do not form a path inside the download folder are refused, never joined.
    HFPatchConfigData climbing = Entry();
    climbing.SourceVersion = "..";
    EXPECT_THROW(climbing.AllPackagePatchInfos().at(0).GetPatchSavePath(), std::invalid_argument);
    EXPECT_THROW(climbing.DeletPatchFile(), std::invalid_argument);
    HFPatchConfigData empty = Entry();
    empty.SourceVersion.clear();
    EXPECT_THROW(empty.DeletPatchFile(), std::invalid_argument);
    EXPECT_TRUE(std::filesystem::exists(HotfixTemp("DownloadTemp/1.0.5/1.0.6_n.zip")));
}

TEST_F(HFControlDataTest, NeedDownloadSizeAsksTheDownloadServiceForIncompleteFiles) {
    const auto engine = StartEngine();
    HotfixService::SetHasLaunchedGame(true);
    const HFPatchConfigData entry = Entry(); // one archive of 100 bytes: the optional ones are absent
    const HFPackagePatchInfo& archive = entry.AllPackagePatchInfos().at(0);
    const std::string path = archive.GetPatchSavePath();

    EXPECT_EQ(entry.GetNeedDownloadSize(), 100);
    // A partly downloaded archive: the service counts what is still missing.
    WriteFile(path + ".temp", std::string(40, 'x'));
    EXPECT_EQ(entry.GetNeedDownloadSize(), 60);
    std::filesystem::remove(path + ".temp");
    WriteFile(path, std::string(100, 'x'));
    EXPECT_EQ(entry.GetNeedDownloadSize(), 0);
    for (const std::size_t length : {99u, 101u}) {
        WriteFile(path, std::string(length, 'x'));
        EXPECT_EQ(archive.GetNeedDownloadSize(), Vorex::Core::Service::HttpBridge::CalcRealDownloadSize(path, 100))
            << length;
    }
}

} // namespace
