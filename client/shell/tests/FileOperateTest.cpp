// The file and small helpers: path texts and their errors, reading with byte-order marks, writing that replaces
// the whole content without ever losing the old file, the time stamp, the awaiter and the two-key dictionary.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "client/shell/helpers/FileOperate.h"
#include "client/shell/tests/ShellTestSupport.h"
#include "platform/async/AsyncOperation.h"
#include "platform/engine/Engine.h"
#include "platform/io/IOException.h"
#include "platform/testing/PrivateMount.h"
#include "platform/testing/TempFolder.h"

namespace {

using namespace Vorex::Shell;
using namespace Vorex::Shell::Testing;

class FileOperateTest : public ShellTest {
protected:
    // Each test gets its own fixture object, and so its own folder; files written by one test
    // never reach another.
    Vorex::Testing::TempFolder folder;
};

// The unnamed stream closes at the end of the statement, so the bytes are on file before the
// caller reads them. Binary mode and the string's own length let NUL bytes and line ends through
// unchanged.
void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

TEST_F(FileOperateTest, PathTexts) {
    EXPECT_EQ(FileOperate::PathNormalize("C:\\game\\Assets/ui\\main.prefab"), "C:/game/Assets/ui/main.prefab");
    // The cut is at the last "Assets/", not the first: the earlier "Assets/x/" is dropped. The
    // match is case-sensitive, so the lower-case path below throws.
    EXPECT_EQ(FileOperate::AbsolutePath2Opposite("/home/p/Assets/x/Assets/ui/a.png"), "Assets/ui/a.png");
    EXPECT_THROW(FileOperate::AbsolutePath2Opposite("/home/p/assets/a.png"), std::out_of_range);
    EXPECT_EQ(FileOperate::GetDirectoryFromPath("a/b/c.txt"), "a/b");
    // A slash at index 0 leaves an empty directory, which differs from having no slash at all:
    // that throws.
    EXPECT_EQ(FileOperate::GetDirectoryFromPath("/c.txt"), "");
    EXPECT_THROW(FileOperate::GetDirectoryFromPath("c.txt"), std::out_of_range);
}

TEST_F(FileOperateTest, ReadDetectsByteOrderMarksAndAnswersNoneOnlyForAMissingFile) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    // All cases must decode to the same UTF-8 text. Texts holding NULs need explicit lengths, 6
    // and 12 bytes, or they would end at the first NUL. The UTF-32 mark FF FE 00 00 starts with
    // the UTF-16 mark FF FE, so the longer one has to be tried first.
    const Case cases[] = {
        {"plain", "h\xc3\xa9"},
        {"utf8-bom", "\xEF\xBB\xBFh\xc3\xa9"},
        {"utf16le", std::string("\xFF\xFE"
                                "h\0\xE9\0",
                                6)},
        {"utf16be", std::string("\xFE\xFF\0h\0\xE9", 6)},
        {"utf32le", std::string("\xFF\xFE\0\0h\0\0\0\xE9\0\0\0", 12)},
    };
    for (const Case& c : cases) {
        WriteBytes(folder / c.name, c.bytes);
        EXPECT_EQ(FileOperate::Read(folder / c.name), "h\xc3\xa9") << c.name;
    }
    WriteBytes(folder / "empty", "");
    EXPECT_EQ(FileOperate::Read(folder / "empty"), "");
    EXPECT_EQ(FileOperate::Read(folder / "missing"), std::nullopt);
}

TEST_F(FileOperateTest, WriteCreatesFoldersAndReplacesTheWholeContent) {
    const std::string path = folder.Path() + "\\new\\deep\\notes.txt";
    FileOperate::Write(path, "a long first content");
    const std::string normal = folder / "new/deep/notes.txt";
    EXPECT_EQ(FileOperate::Read(normal), "a long first content");
    // The second text is shorter, so bytes left over from the first would show.
    FileOperate::Write(normal, "short");
    EXPECT_EQ(FileOperate::Read(normal), "short");
    std::ifstream in(normal, std::ios::binary);
    EXPECT_EQ(in.get(), 's'); // no byte-order mark
    EXPECT_EQ(
        std::distance(std::filesystem::directory_iterator(folder / "new/deep"), std::filesystem::directory_iterator{}),
        1); // no temporary left
}

TEST_F(FileOperateTest, AFailedWriteKeepsTheOldFile) {
    VOREX_RUN_IN_PRIVATE_MOUNT_NAMESPACE();
    const std::string disk = folder / "disk";
    const auto mount = Vorex::Testing::PrivateMount::MountTmpfs(disk, "size=1m", false);
    // Mounting may not be possible where the test runs; it is then skipped, not failed.
    if (!mount)
        GTEST_SKIP() << mount.Error();
    FileOperate::Write(disk + "/save.txt", "kept");
    // 2 << 20 is 2,097,152 bytes, twice what the 1 MB disk holds, so the write runs out of space
    // midway.
    EXPECT_THROW(FileOperate::Write(disk + "/save.txt", std::string(2 << 20, 'x')), Platform::IOException);
    EXPECT_EQ(FileOperate::Read(disk + "/save.txt"), "kept");
}

TEST_F(FileOperateTest, TimeStampRoundsHalvesToEven) {
    using namespace std::chrono_literals;
    At(Utc(2024, 1, 31, 9, 0, 0, 499));
    EXPECT_EQ(FileOperate::GetTimeStamp(), "1706691600");
    // Rounding halves up would give 601 here, and cutting off the fraction would give 601 for the
    // next case, so the two ties together pin half-to-even.
    Platform::DeviceClock::SetManualUtc(Utc(2024, 1, 31, 9, 0, 0, 500)); // ...600.5: to the even 600
    EXPECT_EQ(FileOperate::GetTimeStamp(), "1706691600");
    Platform::DeviceClock::SetManualUtc(Utc(2024, 1, 31, 9, 0, 1, 500)); // ...601.5: to the even 602
    EXPECT_EQ(FileOperate::GetTimeStamp(), "1706691602");
    Platform::DeviceClock::SetManualUtc(Utc(2024, 1, 31, 9, 0, 0, 501));
    EXPECT_EQ(FileOperate::GetTimeStamp(), "1706691601");
}

TEST_F(FileOperateTest, AwaiterAndSmallHelpers) {
    Platform::Engine engine;
    auto pending = std::make_shared<Platform::AsyncOperation>();
    int continued = 0;
    {
        AsyncOperationAwaiter awaiter(pending);
        EXPECT_FALSE(awaiter.IsCompleted());
        // Had both callbacks run, the count would be 11; had the first been kept, 10.
        awaiter.OnCompleted([&] { continued += 10; });
        awaiter.OnCompleted([&] { ++continued; }); // replaces the first
        pending->Complete();
        EXPECT_TRUE(awaiter.IsCompleted());
        EXPECT_EQ(continued, 1);
    }
    auto done = std::make_shared<Platform::AsyncOperation>();
    done->Complete();
    AsyncOperationAwaiter ready(done); // completed before anybody waits: the waiter goes on at once
    EXPECT_TRUE(ready.IsCompleted());
    ready.GetResult();

    auto late = std::make_shared<Platform::AsyncOperation>();
    { AsyncOperationAwaiter gone(late); } // an awaiter dropped before completion leaves nothing behind
    EXPECT_NO_THROW(late->Complete());

    MultiKeyDictionary<std::string, int, std::string> table;
    EXPECT_FALSE(table.ContainsKey("a", 1));
    // Also shows that ContainsKey did not insert key 1 while looking for it.
    EXPECT_TRUE(table["a"].empty()); // the read added an empty inner map
    EXPECT_EQ(table.count("a"), 1u);
    table["b"][2] = "x";
    EXPECT_TRUE(table.ContainsKey("b", 2));
    EXPECT_FALSE(table.ContainsKey("b", 3));

    std::string left = "l", right = "r";
    ObjectSwapHelper::Swap(left, right);
    EXPECT_EQ(left, "r");
    EXPECT_EQ(AssetDatabaseHelper::Load<std::string>("Assets/a.txt"), nullptr);
}

} // namespace
