// The progress record on disk: its standard FlatBuffers layout (flatc reads what we write and we read what flatc
// writes), what it keeps of the model, damaged files, and saves that never leave a half-written file.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/hotfix/control/HFControlData.h"
#include "framework/hotfix/model/HFPatchInfo.h"
#include "framework/hotfix/model/PatchProgressRecord.h"
#include "framework/hotfix/record/HFPatchInfoFB_generated.h"
#include "framework/hotfix/tests/ForcedEntry.h"
#include "framework/hotfix/tests/HotfixFixture.h"
#include "platform/testing/Files.h"
#include "platform/testing/NamedCase.h"
#include "platform/testing/PrivateMount.h"
#include "platform/testing/SourceTree.h"

namespace {

using namespace Vorex::Framework::Hotfix;
using Bytes = std::vector<std::uint8_t>;
using Platform::LogLevel;
using Vorex::Testing::ReadFile;
using Vorex::Testing::ReadFileBytes;
using Vorex::Testing::WriteFile;

std::string Schema() {
    return Vorex::Testing::SourceFile("framework/hotfix/record/HFPatchInfoFB.fbs").string();
}

class PatchProgressRecordTest : public Vorex::Testing::HotfixFixture {
protected:
    // flatc -b over a JSON text: the record another FlatBuffers writer makes.
    Bytes FlatcBinary(const std::string& json) {
        WriteFile(m_dir / "record.json", json);
        const std::string command = "cd '" + m_dir.Path() + "' && flatc -b '" + Schema() + "' record.json 2>/dev/null";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return ReadFileBytes(m_dir / "record.bin");
    }
    // flatc --json over our bytes.
    nlohmann::json FlatcJson(const Bytes& bytes) {
        WriteFile(m_dir / "ours.bin", bytes);
        const std::string command = "cd '" + m_dir.Path() + "' && flatc --json --strict-json --raw-binary '" +
                                    Schema() + "' -- ours.bin 2>/dev/null";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return nlohmann::json::parse(ReadFile(m_dir / "ours.json"));
    }
    // A model with one pending version holding the given changes, and two errors.
    void Fill(HFPatchInfo& info, const std::vector<DiffInfo>& changes) {
        const std::vector<HFPatchConfigData> configs = {
            Vorex::Testing::ForcedEntry("1.0.1", "1.0.2", "full.zip", "0123456789abcdef0123456789abcdef")};
        info.RecordPatchTask(configs);
        info.StartPatch(changes, "1.0.2");
        info.EnterStep(PatchSubStep::Patch);
        info.TriggerError(HotfixException("first", HotfixError::DownloadError));
        info.TriggerError(HotfixException("second", HotfixError::UnzipError));
    }
};

TEST_F(PatchProgressRecordTest, FlatcReadsWhatTheModelWrites) {
    DiffInfo flagged("assets/a.bundle", PatchType::DIFF, "md5a", 12, "http://a");
    flagged.isInFirst = true;
    flagged.isInAll = true;
    flagged.referenceTags = {"tag"};
    HFPatchInfo info;
    Fill(info, {flagged, DiffInfo("b.txt", PatchType::REPLACE, "md5b", 0, "")});
    info.PatchFailed(DiffInfo("b.txt", PatchType::REPLACE));
    ASSERT_TRUE(info.SavePatchProgressInfo()); // the failure went to the journal; this folds it into the record

    const nlohmann::json json = FlatcJson(ReadFileBytes(RecordPath()));
    const auto& entry = json.at("UnFinishedPatchProgress").at(0);
    EXPECT_EQ(entry.at("PatchResVersion"), "1.0.2");
    EXPECT_EQ(entry.at("PatchStep"), 2);
    const auto& diff = entry.at("UnFinishedPatchTaskList").at(0);
    EXPECT_EQ(diff.at("VirtualPath"), "assets/a.bundle");
    EXPECT_EQ(diff.at("FileSize"), 12);
    // DIFF (0) and the flags are defaults, not stored; tags are never kept.
    EXPECT_FALSE(diff.contains("PatchType"));
    EXPECT_FALSE(diff.contains("IsInFP"));
    EXPECT_FALSE(diff.contains("IsInAll"));
    EXPECT_FALSE(diff.contains("ReferenceTags"));
    const auto& failed = entry.at("FailedPatchTaskList").at(0);
    EXPECT_EQ(failed.at("PatchType"), 3);
    EXPECT_FALSE(failed.contains("FileSize"));
    const auto& task = entry.at("UnfinishedUnzipTasklist").at(0);
    EXPECT_EQ(task.at("PackageName"), HotfixService::FullPackageName);
    EXPECT_EQ(task.at("UnzipPath"), HotfixTemp("UnzipTemp"));
    EXPECT_EQ(json.at("RecordErrorInfo"),
              nlohmann::json::parse(R"([{"ErrorType":5,"ErrorMsg":"first"},{"ErrorType":7,"ErrorMsg":"second"}])"));

    // Read back, the flags are false and the tags gone; every error is now an earlier run's.
    HFPatchInfo reloaded;
    ASSERT_TRUE(reloaded.LoadProgressInfo());
    const std::vector<DiffInfo> list = reloaded.GetUnFinishedPatchTaskList();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0], DiffInfo("assets/a.bundle", PatchType::DIFF, "md5a", 12, "http://a"));
    EXPECT_EQ(reloaded.GetFailedPatchTaskList().at(0).patchType, PatchType::REPLACE);
    EXPECT_EQ(reloaded.GetCurPatchStep(), PatchSubStep::Patch);
    ASSERT_EQ(reloaded.LoadedErrorList().size(), 2u);
    EXPECT_EQ(reloaded.LoadedErrorList()[1].Message(), "[UnzipError] second");
    EXPECT_TRUE(reloaded.NewErrorList().empty());
    EXPECT_TRUE(
        m_log.Has(LogLevel::Error, Vorex::Testing::HotfixLine(std::string(HFPatchInfo::kLoadedError) + "first")));

    // Errors of earlier runs stay ahead of this run's.
    reloaded.TriggerError(HotfixException("third", HotfixError::CheckFail));
    const nlohmann::json again = FlatcJson(ReadFileBytes(RecordPath()));
    EXPECT_EQ(again.at("RecordErrorInfo").at(2).at("ErrorMsg"), "third");
}

TEST_F(PatchProgressRecordTest, TheModelReadsWhatFlatcWrites) {
    Bytes bytes = FlatcBinary(R"({
      "UnFinishedPatchProgress": [
        { "PatchStep": 1,
          "UnFinishedPatchTaskList": [ { "VirtualPath": "x/y.bin", "FileMd5": "m", "FileSize": 5000000000,
                                         "PatchType": 2, "IsInFP": 1, "ReferenceTags": ["t"] } ],
          "FailedPatchTaskList": [ { "FileMd5": "q", "DownloadUrl": "w" } ],
          "UnfinishedUnzipTasklist": [ { "ResVersion": "2", "PackageName": "p",
                                         "PatchPath": ")" +
                                    Outer("HotFixTemp/DownloadTemp/1/2_m.zip") + R"(",
                                         "UnzipPath": ")" +
                                    Outer("HotFixTemp/UnzipTemp") + R"(",
                                         "PatchCompressType": 1 } ] },
        { "PatchResVersion": "3" } ],
      "RecordErrorInfo": [ { "ErrorType": 9, "ErrorMsg": "gone" }, { "ErrorMsg": "plain" } ] })");
    HFPatchInfo info;
    ASSERT_TRUE(info.LoadProgressInfo(bytes));
    std::fill(bytes.begin(), bytes.end(), 0xEE); // the model views none of the caller's bytes
    ASSERT_EQ(info.PatchProgressCount(), 2u);
    // No PatchResVersion string: the version reads as absent (empty).
    EXPECT_EQ(info.CurPatchTargetRes(), "");
    EXPECT_EQ(info.GetCurPatchStep(), PatchSubStep::Unzip);
    EXPECT_EQ(info.GetUnFinishedPatchTaskList().at(0), DiffInfo("x/y.bin", PatchType::NEW, "m", 5000000000, ""));
    EXPECT_EQ(info.GetFailedPatchTaskList().at(0), DiffInfo("", PatchType::DIFF, "q", 0, "w"));
    EXPECT_EQ(info.GetUnFinishedUnzipTask().at(0),
              UnzipTask("2", "p", Outer("HotFixTemp/DownloadTemp/1/2_m.zip"), Outer("HotFixTemp/UnzipTemp"),
                        HotfixPatchCompressType::ZSTD));
    ASSERT_EQ(info.LoadedErrorList().size(), 2u);
    EXPECT_EQ(info.LoadedErrorList()[0].errorType(), HotfixError::HttpStatusCode404Error);
    EXPECT_EQ(info.LoadedErrorList()[1].Message(), "[Null] plain");
}

TEST_F(PatchProgressRecordTest, AnEmptyModelWritesTwoEmptyVectors) {
    HFPatchInfo info;
    ASSERT_TRUE(info.SavePatchProgressInfo());
    EXPECT_EQ(FlatcJson(ReadFileBytes(RecordPath())),
              nlohmann::json::parse(R"({"UnFinishedPatchProgress":[],"RecordErrorInfo":[]})"));
    HFPatchInfo reloaded;
    EXPECT_TRUE(reloaded.LoadProgressInfo());
    EXPECT_FALSE(reloaded.HasUnFinishPatch());
    // No file at all is no error either.
    std::filesystem::remove(RecordPath());
    EXPECT_TRUE(HFPatchInfo().LoadProgressInfo());
    EXPECT_EQ(m_log.Count(LogLevel::Error), 0u);
}

// What a damage maker may use: flatc over a JSON text, and the real path of a writable-package path.
struct DamageTools {
    std::function<Bytes(const std::string& json)> flatc;
    std::function<std::string(const std::string& path)> outer;
};

struct DamagedCase : Vorex::Testing::NamedCase {
    // Makes the damaged bytes from a good record (or with flatc).
    std::function<Bytes(const DamageTools&, const Bytes& good)> make;
    std::size_t entriesKept; // entries read before the failure
};

class PatchProgressRecordDamageTest : public PatchProgressRecordTest,
                                      public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(PatchProgressRecordDamageTest, IsAReadFailureThatKeepsWhatWasReadBefore) {
    HFPatchInfo writer;
    Fill(writer, {DiffInfo("a", PatchType::NEW, "m", 1, "u")});
    const DamageTools tools{[this](const std::string& json) { return FlatcBinary(json); },
                            [this](const std::string& path) { return Outer(path); }};
    const Bytes damaged = GetParam().make(tools, ReadFileBytes(RecordPath()));
    WriteFile(RecordPath(), damaged);

    HFPatchInfo info;
    EXPECT_FALSE(info.LoadProgressInfo());
    EXPECT_TRUE(m_log.HasContaining(LogLevel::Error, HFPatchInfo::kLoadFailed));
    EXPECT_EQ(info.PatchProgressCount(), GetParam().entriesKept);
    EXPECT_TRUE(info.LoadedErrorList().empty());
    // The next save replaces the damaged file with a good one.
    EXPECT_TRUE(info.SavePatchProgressInfo());
    EXPECT_TRUE(HFPatchInfo().LoadProgressInfo());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PatchProgressRecordDamageTest,
    ::testing::Values(DamagedCase{{"ZeroLength"}, [](auto&, const Bytes&) { return Bytes{}; }, 0},
                      DamagedCase{
                          {"Truncated"},
                          [](auto&, const Bytes& good) { return Bytes(good.begin(), good.begin() + good.size() / 2); },
                          0},
                      DamagedCase{{"RootOffsetOutside"},
                                  [](auto&, const Bytes& good) {
                                      Bytes bytes = good;
                                      bytes[0] = 0xF0;
                                      bytes[1] = 0xFF;
                                      return bytes;
                                  },
                                  0},
                      DamagedCase{{"RepeatedPathInOneList"},
                                  [](const DamageTools& t, const Bytes&) {
                                      return t.flatc(R"({"UnFinishedPatchProgress":[{"PatchResVersion":"1"},
                            {"PatchResVersion":"2","FailedPatchTaskList":[{"VirtualPath":"a"},{"VirtualPath":"a"}]}]})");
                                  },
                                  1},
                      DamagedCase{{"ArchiveOutsideTheWritablePackage"},
                                  [](const DamageTools& t, const Bytes&) {
                                      return t.flatc(R"({"UnFinishedPatchProgress":[{"PatchResVersion":"1",
                            "UnfinishedUnzipTasklist":[{"PatchPath":"/etc/passwd","UnzipPath":"/tmp"}]}]})");
                                  },
                                  0},
                      DamagedCase{{"UnzipPathClimbingOut"},
                                  [](const DamageTools& t, const Bytes&) {
                                      return t.flatc(R"({"UnFinishedPatchProgress":[{"PatchResVersion":"1",
                            "UnfinishedUnzipTasklist":[{"PatchPath":")" +
                                                     t.outer("HotFixTemp/x.zip") + R"(","UnzipPath":")" +
                                                     t.outer("../escape") + R"("}]}]})");
                                  },
                                  0}),
    Vorex::Testing::CaseName{});

// Every single-bit damage of a real record is refused or gives a model the verifier accepted; under the address
// sanitizer this also shows that no damaged file is read outside its buffer. The read checks each change just
// before it reads it, so the records hold two versions with changes in both lists, archives and errors: a change
// refused in the second version must still leave nothing read, exactly as a verification of the whole buffer first.
TEST_F(PatchProgressRecordTest, BitFlipsAreRefusedOrReadSafely) {
    HFPatchInfo writer;
    Fill(writer, {DiffInfo("a", PatchType::NEW, "m", 1, "u"), DiffInfo("b", PatchType::DIFF, "n", 2, "v")});
    writer.PatchFailed(DiffInfo("b", PatchType::DIFF, "n", 2, "v"));
    const Bytes ours = ReadFileBytes(RecordPath());
    const std::string archive = Outer("HotFixTemp/x.zip"), folder = Outer("HotFixTemp/x");
    const Bytes theirs = FlatcBinary(R"({"UnFinishedPatchProgress":[
        {"PatchResVersion":"1","PatchStep":2,"UnFinishedPatchTaskList":[{"VirtualPath":"a","FileMd5":"m","FileSize":1}],
         "FailedPatchTaskList":[{"VirtualPath":"b","DownloadUrl":"u"}],
         "UnfinishedUnzipTasklist":[{"PatchPath":")" +
                                     archive + R"(","UnzipPath":")" + folder + R"("}]},
        {"PatchResVersion":"2","UnFinishedPatchTaskList":[{"VirtualPath":"c"},{"VirtualPath":"d","PatchType":2}],
         "FailedPatchTaskList":[{"VirtualPath":"e","FileSize":5}]}],
        "RecordErrorInfo":[{"ErrorType":3,"ErrorMsg":"x"}]})");
    for (const Bytes& good : {ours, theirs}) {
        std::size_t refused = 0;
        for (std::size_t i = 0; i < good.size(); ++i) {
            for (int bit = 0; bit < 8; ++bit) {
                Bytes bytes = good;
                bytes[i] ^= static_cast<std::uint8_t>(1u << bit);
                flatbuffers::Verifier verifier(bytes.data(), bytes.size());
                const bool sound = FB::VerifyHFPatchInfoFBBuffer(verifier);
                HFPatchInfo info;
                if (!info.LoadProgressInfo(bytes)) {
                    ++refused;
                    if (!sound) {
                        ASSERT_EQ(info.PatchProgressCount(), 0u) << "byte " << i << " bit " << bit;
                        ASSERT_TRUE(info.LoadedErrorList().empty()) << "byte " << i << " bit " << bit;
                    }
                } else {
                    ASSERT_TRUE(sound) << "byte " << i << " bit " << bit;
                    (void)info.GetUnFinishedPatchTaskList(); // what was accepted is usable
                }
            }
        }
        EXPECT_GT(refused, 0u);
    }
}

// A save is write-then-rename: a process killed at any moment of a loop of saves leaves one whole record.
TEST_F(PatchProgressRecordTest, KilledDuringSavesLeavesAWholeRecord) {
    std::vector<DiffInfo> many;
    for (int i = 0; i < 400; ++i)
        many.emplace_back("dir/file" + std::to_string(i), PatchType::DIFF, "0123456789abcdef0123456789abcdef", i, "u");
    HFPatchInfo small;
    Fill(small, {many[0]});
    const Bytes smallBytes = ReadFileBytes(RecordPath());
    HFPatchInfo large;
    Fill(large, many);
    const Bytes largeBytes = ReadFileBytes(RecordPath());

    for (int round = 1; round <= 12; ++round) {
        int pipeFds[2];
        ASSERT_EQ(::pipe(pipeFds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipeFds[0]);
            for (int i = 0;; ++i) {
                (i % 2 == 0 ? small : large).SavePatchProgressInfo();
                const char saved = 1;
                if (::write(pipeFds[1], &saved, 1) != 1)
                    ::_exit(1);
            }
        }
        ::close(pipeFds[1]);
        // Let the child finish `round` saves, then kill it in the middle of the next ones.
        char buffer[64];
        for (int done = 0; done < round;) {
            const ssize_t n = ::read(pipeFds[0], buffer, std::min<std::size_t>(sizeof buffer, round - done));
            ASSERT_GT(n, 0);
            done += static_cast<int>(n);
        }
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ::close(pipeFds[0]);

        const Bytes onDisk = ReadFileBytes(RecordPath());
        EXPECT_TRUE(onDisk == smallBytes || onDisk == largeBytes) << "round " << round;
        EXPECT_TRUE(HFPatchInfo().LoadProgressInfo()) << "round " << round;
    }
}

// A rename that fails for real (the record is a mount point, rename(2) answers EBUSY): logged, false, and the
// record on disk is the old one, whole.
TEST_F(PatchProgressRecordTest, FailedRenameKeepsTheOldRecord) {
    VOREX_RUN_IN_PRIVATE_MOUNT_NAMESPACE();
    HFPatchInfo info;
    Fill(info, {DiffInfo("a", PatchType::NEW, "m", 1, "u")});
    const Bytes before = ReadFileBytes(RecordPath());
    if (::mount(RecordPath().c_str(), RecordPath().c_str(), nullptr, MS_BIND, nullptr) != 0)
        GTEST_SKIP() << "bind mount not possible";
    info.StartPatch({DiffInfo("b", PatchType::NEW, "m", 1, "u")}, "1.0.2");
    EXPECT_FALSE(info.SavePatchProgressInfo());
    EXPECT_TRUE(m_log.HasContaining(LogLevel::Error, HFPatchInfo::kSaveFailed));
    EXPECT_EQ(ReadFileBytes(RecordPath()), before);
    ::umount(RecordPath().c_str());
    HFPatchInfo reloaded;
    ASSERT_TRUE(reloaded.LoadProgressInfo());
    EXPECT_EQ(reloaded.GetUnFinishedPatchTaskList().size(), 1u);
}

// A write that fails for real (the work folder is a full 1 MiB file system): the old record stays whole.
TEST_F(PatchProgressRecordTest, FullDiskKeepsTheOldRecord) {
    VOREX_RUN_IN_PRIVATE_MOUNT_NAMESPACE();
    auto mount = Vorex::Testing::PrivateMount::MountTmpfs(HotfixTemp(""), "size=1m", false);
    if (!mount)
        GTEST_SKIP() << mount.Error();
    HFPatchInfo info;
    Fill(info, {DiffInfo("a", PatchType::NEW, "m", 1, "u")});
    const Bytes before = ReadFileBytes(RecordPath());
    FillUp(HotfixTemp("filler"));
    std::vector<DiffInfo> many;
    for (int i = 0; i < 200; ++i)
        many.emplace_back("f" + std::to_string(i), PatchType::NEW, "m", 1, "u");
    info.StartPatch(many, "1.0.2");
    EXPECT_FALSE(info.SavePatchProgressInfo());
    EXPECT_TRUE(m_log.HasContaining(LogLevel::Error, HFPatchInfo::kSaveFailed));
    EXPECT_EQ(ReadFileBytes(RecordPath()), before);
    EXPECT_TRUE(HFPatchInfo().LoadProgressInfo());
}

} // namespace
