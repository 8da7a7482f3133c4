/*
 * Checks what the report system puts on disk: record files, plain or sealed, and the two id files.
 * Most tests write an offline configuration, report through a manager and read the files back,
 * waiting on LastWrittenId or stopping the manager first because writing happens in the
 * background. The id file tests use ReportIdStore directly and compare its answers with the stored
 * text.
 */
#include <gtest/gtest.h>

#include <regex>

#include "framework/core/crypto/EncryptUtil.h"
#include "framework/core/report/ReportConsts.h"
#include "framework/core/report/ReportIdStore.h"
#include "framework/core/report/tests/ReportFixture.h"

namespace Vorex::Testing {
namespace {

using Core::EncryptUtil;
using Core::ReportSystem::ReportBatch;
using Core::ReportSystem::ReportConsts;
using Core::ReportSystem::ReportIdStore;

class ReportWriteTest : public ReportFixture {
protected:
    // The mark in the file name decides whether the text is decrypted, so sealed files must come
    // from a run that used kKey and kVector.
    ReportBatch ReadBatch(const std::string& name) const {
        std::string text = ReadFile(Folder() + name);
        if (name.find(ReportConsts::kEncryptedMark) != std::string::npos)
            text = EncryptUtil::AesDecrypt(text, kKey, kVector);
        return ReportBatch::FromJson(text);
    }
};

TEST_F(ReportWriteTest, WithoutConfigurationNothingRunsOrIsWritten) {
    ReportManager manager;
    manager.Report("hotfix", "default", "x");
    EXPECT_FALSE(manager.IsRunning());
    // -1 tells a manager that never started from one that has started, whose ids count up from 0.
    EXPECT_EQ(manager.LastWrittenId(), -1);
    EXPECT_FALSE(std::filesystem::exists(Folder()));
}

TEST_F(ReportWriteTest, BannedStoreIsDropped) {
    VorexReportConf conf = OfflineConf();
    conf.bannedStores = {"banned"};
    WriteConf(conf);
    ReportManager manager;
    manager.Report("banned", "default", "dropped");
    manager.Report("hotfix", "default", "kept");
    // The ban applies before an id is given out: "kept" gets id 1, where a counted "dropped" would
    // have pushed it to 2.
    ASSERT_TRUE(WaitUntil([&] { return manager.LastWrittenId() == 1; }));
    manager.Stop();
    const auto files = RecordFiles();
    ASSERT_EQ(files.size(), 1u);
    const ReportBatch batch = ReadBatch(files[0]);
    ASSERT_EQ(batch.items.size(), 1u);
    EXPECT_EQ(batch.items[0].record.hint, "kept");
}

// Seven records give files of 5 and 2, plain or sealed with the configured key and marked "_ECTA".
class ReportFileFormatTest : public ReportWriteTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ReportFileFormatTest, SevenRecordsGiveFilesOfFiveAndTwo) {
    const bool encrypt = GetParam();
    VorexReportConf conf = OfflineConf();
    // Key and vector are set in both cases, so only encryptData decides whether new files are
    // sealed.
    conf.encryptData = encrypt;
    conf.encryptKey = kKey;
    conf.encryptVector = kVector;
    // Capturing begins before the manager exists, so its start-up messages are covered by the key
    // check at the end.
    Platform::LogCapture log;
    WriteConf(conf);
    {
        ReportManager manager;
        // The greatest unsigned 64-bit value; a signed conversion on the way to the uid text would
        // show up as -1. Account and player name are set before the reports because the records
        // carry them.
        manager.SetAccount(18446744073709551615ull, "user");
        manager.SetPlayerName("player");
        for (int i = 1; i <= 7; ++i)
            manager.Report("hotfix", "default", "hint " + std::to_string(i));
        ASSERT_TRUE(WaitUntil([&] { return manager.LastWrittenId() == 7; }));
    }
    const auto files = RecordFiles();
    ASSERT_EQ(files.size(), 2u);
    const std::regex name(encrypt ? R"(vorex_report_\d{14}_\d+_ECTA\.json)" : R"(vorex_report_\d{14}_\d+\.json)");
    std::vector<std::size_t> sizes;
    std::vector<std::int64_t> ids;
    for (const auto& file : files) {
        EXPECT_TRUE(std::regex_match(file, name)) << file;
        const std::string raw = ReadFile(Folder() + file);
        // A plain file shows the field name and the text "hint"; a sealed one must show neither.
        EXPECT_EQ(raw.find("hint") == std::string::npos, encrypt) << raw;
        const ReportBatch batch = ReadBatch(file);
        sizes.push_back(batch.items.size());
        for (const auto& item : batch.items)
            ids.push_back(item.record.numericId);
    }
    // Files need not be listed in the order they were written, so sizes and ids are sorted before
    // the comparison.
    std::sort(sizes.begin(), sizes.end());
    EXPECT_EQ(sizes, (std::vector<std::size_t>{2, 5}));
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<std::int64_t>{1, 2, 3, 4, 5, 6, 7}));

    // The first batch is recognised by its five records, not by its place in the list.
    const auto first = ReadBatch(files[0]).items.size() == 5 ? ReadBatch(files[0]) : ReadBatch(files[1]);
    const auto& record = first.items[0].record;
    EXPECT_EQ(first.items[0].topic, "default");
    EXPECT_EQ(record.uid, "18446744073709551615");
    EXPECT_EQ(record.userName, "user");
    EXPECT_EQ(record.playerName, "player");
    EXPECT_EQ(record.store, "hotfix");
    EXPECT_TRUE(std::regex_match(record.time, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)"))) << record.time;
    EXPECT_EQ(IdFile(ReportConsts::kGrownIdFile), 7);
    // Neither the key nor the vector may appear in a log message.
    for (const auto& entry : log.Entries()) {
        EXPECT_EQ(entry.message.find(kKey), std::string::npos);
        EXPECT_EQ(entry.message.find(kVector), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(PlainAndEncrypted, ReportFileFormatTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Encrypted" : "Plain"; });

TEST_F(ReportWriteTest, EncryptionWithoutValidCipherSettingsDoesNotStart) {
    struct Case {
        std::string key, vector;
    };
    // The vector "not-alnum-vector" has the 16 bytes of an AES block and the last key the 32 bytes
    // of an AES-256 key, so those cases turn on the characters and not on the length.
    for (const Case& c : {Case{"", ""}, Case{"short", kVector}, Case{kKey, "not-alnum-vector"},
                          Case{std::string(32, '\x01'), kVector}}) {
        VorexReportConf conf = OfflineConf();
        conf.encryptData = true;
        conf.encryptKey = c.key;
        conf.encryptVector = c.vector;
        WriteConf(conf);
        // A fresh capture for each case, so that the message of an earlier case cannot satisfy the
        // check.
        Platform::LogCapture log;
        ReportManager manager;
        manager.Report("hotfix", "default", "x");
        EXPECT_FALSE(manager.IsRunning()) << c.key;
        EXPECT_TRUE(log.Has(Platform::LogLevel::Error, Core::ReportSystem::ReportConsts::kBadCipherSettings));
        // A refused start must not fall back to writing plain files.
        EXPECT_TRUE(RecordFiles().empty());
    }
}

TEST_F(ReportWriteTest, IdsContinueFromTheGrownIdPastTheInt32Range) {
    std::filesystem::create_directories(Folder());
    WriteFile(Folder() + ReportConsts::kGrownIdFile, "2147483647");
    WriteOffline({{"hotfix", "a"}, {"hotfix", "b"}});
    // 2147483647 plus two records is 2147483649.
    EXPECT_EQ(IdFile(ReportConsts::kGrownIdFile), 2147483649);
}

TEST_F(ReportWriteTest, IdFilesThatAreNotNumbersAreRepaired) {
    std::filesystem::create_directories(Folder());
    struct Case {
        std::string reported, grown;
        std::int64_t wantReported, wantGrown;
    };
    // An unreadable or negative reported id becomes 0. An unreadable grown id becomes the reported
    // id, as in {"5", "x1"} giving 5 and 5: starting again from 0 would hand out ids that uploads
    // skip as already reported.
    for (const Case& c : {Case{"abc", "12", 0, 12}, Case{"5", "x1", 5, 5}, Case{"", "", 0, 0}, Case{"-3", "7", 0, 7}}) {
        WriteFile(Folder() + ReportConsts::kReportedIdFile, c.reported);
        WriteFile(Folder() + ReportConsts::kGrownIdFile, c.grown);
        ReportIdStore store(Folder());
        EXPECT_EQ(store.GetReportedId(), c.wantReported) << c.reported;
        EXPECT_EQ(store.GetGrownId(), c.wantGrown) << c.grown;
        // The repaired values must be in the files too, not only in the store's answers.
        EXPECT_EQ(IdFile(ReportConsts::kReportedIdFile), c.wantReported);
        EXPECT_EQ(IdFile(ReportConsts::kGrownIdFile), c.wantGrown);
    }
    std::filesystem::remove_all(Folder());
    ReportIdStore missing(Folder() + "none/");
    EXPECT_EQ(missing.GetReportedId(), 0);
}

TEST_F(ReportWriteTest, GrownIdGoingBackwardsIsLoggedAndStored) {
    std::filesystem::create_directories(Folder());
    ReportIdStore store(Folder());
    // Stored before capturing begins, so the log holds only what the step back from 9 to 4
    // produces.
    store.StoreGrownId(9);
    Platform::LogCapture log;
    store.StoreGrownId(4);
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error, std::string(ReportConsts::kGrownIdBackwards1) + "4" +
                                                       ReportConsts::kGrownIdBackwards2 + "9" +
                                                       ReportConsts::kGrownIdBackwards3));
    // The lower value is still written; the message does not block it.
    EXPECT_EQ(IdFile(ReportConsts::kGrownIdFile), 4);
}

} // namespace
} // namespace Vorex::Testing
