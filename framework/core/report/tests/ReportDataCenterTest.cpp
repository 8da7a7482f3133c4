#include "framework/core/report/ReportDataCenter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <clocale>
#include <filesystem>
#include <string_view>

#include "framework/core/report/ReportConsts.h"
#include "framework/core/report/ReportRecord.h"
#include "platform/io/FileStream.h"
#include "platform/io/IOException.h"
#include "platform/log/Log.h"
#include "platform/testing/Files.h"
#include "platform/testing/PrivateMount.h"
#include "platform/testing/ScopedLocale.h"
#include "platform/testing/TempFolder.h"

namespace Vorex::Testing {
namespace {

using Core::ReportSystem::ReportBatch;
using Core::ReportSystem::ReportConsts;
using Core::ReportSystem::ReportDataCenter;
using Core::ReportSystem::ReportDataCenterOptions;
using Core::ReportSystem::ReportItem;
using Core::ReportSystem::ReportRecord;

// 2024-03-05 07:08:09 UTC.
const auto kRecordTime = std::chrono::system_clock::time_point(std::chrono::seconds(1709622489));

std::vector<ReportItem> Items(std::int64_t first, std::int64_t last) {
    std::vector<ReportItem> items;
    for (std::int64_t id = first; id <= last; ++id) {
        ReportRecord record;
        record.id = std::to_string(id);
        record.time = ReportRecord::FormatTime(kRecordTime);
        record.hint = "hint " + std::to_string(id);
        record.store = ReportConsts::Store::HOTFIX;
        record.numericId = id;
        items.push_back({ReportConsts::Topic::DEFAULT, record});
    }
    return items;
}

std::vector<std::int64_t> Ids(const std::vector<ReportRecord>& records) {
    std::vector<std::int64_t> ids;
    for (const auto& r : records)
        ids.push_back(r.numericId);
    return ids;
}

ReportDataCenterOptions Plain(const std::string& folder) {
    ReportDataCenterOptions options;
    options.folder = folder;
    return options;
}

std::vector<std::string> RecordFiles(const std::string& folder) {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().rfind("vorex_report", 0) == 0)
            files.push_back(entry.path().string());
    return files;
}

// Fills the file system holding `path` until a write is refused for want of space.
void FillUp(const std::string& path) {
    Platform::FileStream filler(path, Platform::FileMode::Create, Platform::FileAccess::Write);
    const std::vector<std::uint8_t> chunk(64 * 1024, 0x5a);
    try {
        for (int i = 0; i < 1000; ++i)
            filler.Write(chunk);
    } catch (const Platform::IOException&) {
        return;
    }
    FAIL() << "64 MB fitted into a 1 MiB file system";
}

} // namespace

// A batch that cannot be saved (the disk is full) is logged with the failure and its path, stays in memory (its
// records are still read for upload), and is written by the next save once there is room.
TEST(ReportDataCenterTest, AFailedSaveIsLoggedAndTheBatchIsWrittenLater) {
    VOREX_RUN_IN_PRIVATE_MOUNT_NAMESPACE();
    TempFolder temp;
    const std::string disk = temp / "disk";
    const auto mount = PrivateMount::MountTmpfs(disk, "size=1m", false);
    if (!mount)
        GTEST_SKIP() << mount.Error();
    const std::string folder = disk + "/" + ReportConsts::kReportFolder;
    std::filesystem::create_directories(folder);
    ReportDataCenter center(Plain(folder));
    FillUp(disk + "/filler");

    {
        Platform::LogCapture log;
        EXPECT_EQ(center.SavePending(Items(1, 3)), 3);
        ASSERT_EQ(center.QueuedFiles().size(), 1u);
        const std::string path = center.QueuedFiles()[0];
        // kSaveError: head "{0}" (the failure) middle "{1}" (the path).
        const std::string_view format = ReportConsts::kSaveError;
        const std::string head(format.substr(0, format.find("{0}")));
        const std::string tail =
            std::string(format.substr(format.find("{0}") + 3, format.find("{1}") - format.find("{0}") - 3)) + path;
        ASSERT_EQ(format.substr(format.find("{1}")), "{1}");
        std::size_t saveErrors = 0;
        for (const auto& entry : log.Entries()) {
            if (entry.level != Platform::LogLevel::Error || entry.message.rfind(head, 0) != 0)
                continue;
            ++saveErrors;
            ASSERT_GT(entry.message.size(), head.size() + tail.size()) << entry.message; // the failure is named
            EXPECT_EQ(entry.message.substr(entry.message.size() - tail.size()), tail) << entry.message;
        }
        EXPECT_EQ(saveErrors, 1u);
    }
    EXPECT_TRUE(RecordFiles(folder).empty());
    EXPECT_EQ(center.LastWrittenId(), -1);
    const auto group = center.GetNextGroup(0, 10);
    ASSERT_TRUE(group.has_value());
    EXPECT_EQ(Ids(group->logs), (std::vector<std::int64_t>{1, 2, 3}));

    std::filesystem::remove(disk + "/filler");
    Platform::LogCapture log;
    center.SavePending({});
    EXPECT_EQ(log.Count(Platform::LogLevel::Error), 0u);
    EXPECT_EQ(center.LastWrittenId(), 3);
    const auto files = RecordFiles(folder);
    ASSERT_EQ(files.size(), 1u);
    const ReportBatch written = ReportBatch::FromJson(ReadFile(files[0]));
    ASSERT_EQ(written.items.size(), 3u);
    EXPECT_EQ(written.items[2].record.hint, "hint 3");
}

// Record times and files keep their one fixed form under a locale with a decimal comma and day-first dates.
TEST(ReportDataCenterTest, RecordFilesKeepTheirFormUnderAGermanLocale) {
    TempFolder temp;
    const std::string folder = temp / ReportConsts::kReportFolder;
    std::filesystem::create_directories(folder);
    ScopedLocale german(ScopedLocale::kGerman);
    if (!german)
        GTEST_SKIP() << german.Error();
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");

    EXPECT_EQ(ReportRecord::FormatTime(kRecordTime), "2024-03-05T07:08:09Z");
    ReportDataCenter center(Plain(folder));
    std::vector<ReportItem> items = Items(4294967296, 4294967297); // ids above the 32-bit range
    center.SavePending(items);
    const auto files = RecordFiles(folder);
    ASSERT_EQ(files.size(), 1u);
    const std::string text = ReadFile(files[0]);
    EXPECT_NE(text.find("\"time\":\"2024-03-05T07:08:09Z\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"id\":\"4294967297\""), std::string::npos) << text;
    const ReportBatch read = ReportBatch::FromJson(text);
    ASSERT_EQ(read.items.size(), 2u);
    EXPECT_EQ(read.items[1].record.numericId, 4294967297);
    EXPECT_EQ(read.items[1].record.time, "2024-03-05T07:08:09Z");
}

} // namespace Vorex::Testing
