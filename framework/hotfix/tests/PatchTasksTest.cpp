// The finishing loader settles an interrupted patch's work folder before the patch step takes its lists.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "framework/core/crypto/MD5Util.h"
#include "framework/core/filesystem/RedundantFileCheckSumInfo.h"
#include "framework/hotfix/control/HFControlData.h"
#include "framework/hotfix/model/HFPatchInfo.h"
#include "framework/hotfix/steps/PatchTasks.h"
#include "framework/hotfix/tests/HotfixFixture.h"
#include "platform/testing/Bytes.h"
#include "platform/testing/Files.h"

namespace {

using namespace Vorex::Framework::Hotfix;
using Vorex::Core::FileSystem::RedundantFileCheckSumInfo;
using Vorex::Testing::ReadFile;
using Vorex::Testing::WriteFile;

// The fixture adds one helper, which hashes a literal so that a change's checksum can be made to
// match the file written for it, or to miss it on purpose.
class PatchTasksTest : public Vorex::Testing::HotfixFixture {
protected:
    static std::string Md5(const std::string& text) {
        return Vorex::MD5Util::GetMD5FromBytes(Vorex::Testing::ToBytes(text));
    }
};

TEST_F(PatchTasksTest, FinishedFilesMoveInAndTemporaryOnesAreDeleted) {
    HFPatchInfo info;
    HFPatchConfigData config;
    config.Type = HotFixType::Force;
    config.SourceVersion = "1.0.0";
    config.TargetVersion = "1.0.1";
    // The pending task is recorded before StartPatch hands over its changes, and both name the
    // target 1.0.1.
    info.RecordPatchTask(std::span(&config, 1));
    const std::string checksum = RedundantFileCheckSumInfo::RedundantFileCheckSumInfoFB_RelativePath;
    // The sizes are the byte counts of the finished texts: "new b" has 5, "sums" has 4.
    info.StartPatch({DiffInfo("a/b.txt", PatchType::DIFF, Md5("new b"), 5, ""),
                     DiffInfo("a/c.txt", PatchType::NEW, Md5("new c"), 5, ""),
                     DiffInfo("a/d.txt", PatchType::NEW, Md5("new d"), 5, ""),
                     DiffInfo(checksum, PatchType::REPLACE, Md5("sums"), 4, "")},
                    "1.0.1");
    // Each change meets a different state: b is finished, c has only a half-written temporary
    // file, d has its final name but the wrong content, and the checksum file is finished.
    WriteFile(HotfixTemp("PatchTemp/a/b.txt"), "new b");
    WriteFile(HotfixTemp("PatchTemp/a/c.txt") + HotfixService::TempFileSuffix, "half");
    WriteFile(HotfixTemp("PatchTemp/a/d.txt"), "not what the manifest says");
    WriteFile(HotfixTemp("PatchTemp/" + checksum), "sums");
    WriteFile(Outer("a/b.txt"), "old b");

    const PatchTasks tasks = LoadFinishLastPatchTasks(info);
    EXPECT_EQ(ReadFile(Outer("a/b.txt")), "new b");
    EXPECT_FALSE(std::filesystem::exists(Outer("a/c.txt")));
    EXPECT_FALSE(std::filesystem::exists(HotfixTemp("PatchTemp/a/c.txt") + HotfixService::TempFileSuffix));
    // A file whose MD5 does not match is moved but its change stays to be applied again.
    EXPECT_EQ(ReadFile(Outer("a/d.txt")), "not what the manifest says");
    // The checksum file is the exception to the plain move: it arrives under its temporary name,
    // and its real name stays absent.
    EXPECT_EQ(ReadFile(Outer(RedundantFileCheckSumInfo::TempRedundantFileCheckSumInfoFB_RelativePath)), "sums");
    EXPECT_FALSE(std::filesystem::exists(Outer(checksum)));
    // Of the four changes, b and the checksum file are settled. The two left keep the order in
    // which StartPatch got them.
    ASSERT_EQ(tasks.unfinished.size(), 2u);
    EXPECT_EQ(tasks.unfinished[0].virtualPath, "a/c.txt");
    EXPECT_EQ(tasks.unfinished[1].virtualPath, "a/d.txt");
    EXPECT_EQ(tasks.targetVersion, "1.0.1");
    // Recorded: a restart finds the same.
    HFPatchInfo reloaded;
    // A second HFPatchInfo reads the stored record, so this checks what was saved and not what
    // info holds in memory.
    ASSERT_TRUE(reloaded.LoadProgressInfo());
    EXPECT_EQ(reloaded.GetUnFinishedPatchTaskList().size(), 2u);

    // The patch step's loader takes the lists only.
    const PatchTasks plain = LoadPatchTasks(info);
    EXPECT_EQ(plain.unfinished.size(), 2u);
    // This loader leaves the target version empty, where the finishing one gave 1.0.1 for the same
    // info.
    EXPECT_EQ(plain.targetVersion, "");
}

} // namespace
