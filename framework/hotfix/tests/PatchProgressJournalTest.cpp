// The record's journal: per-file changes appended beside the whole record, replayed at load and folded into the
// record now and then; torn appends, damaged journals and journals left over from a killed compaction.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "framework/hotfix/control/HFControlData.h"
#include "framework/hotfix/model/HFPatchInfo.h"
#include "framework/hotfix/model/PatchProgressRecord.h"
#include "framework/hotfix/tests/ForcedEntry.h"
#include "framework/hotfix/tests/HotfixFixture.h"
#include "platform/testing/Files.h"
#include "platform/testing/NamedCase.h"

namespace {

using namespace Vorex::Framework::Hotfix;
using Bytes = std::vector<std::uint8_t>;
using Change = PatchProgressRecord::JournalChange;
using Platform::LogLevel;
using Vorex::Testing::ReadFileBytes;
using Vorex::Testing::WriteFile;

DiffInfo File(int i) {
    return DiffInfo("dir/file" + std::to_string(i), PatchType::DIFF, "0123456789abcdef0123456789abcdef", i, "u");
}

std::vector<std::string> Paths(const std::vector<DiffInfo>& list) {
    std::vector<std::string> paths;
    for (const DiffInfo& d : list)
        paths.push_back(d.virtualPath);
    return paths;
}

class PatchProgressJournalTest : public Vorex::Testing::HotfixFixture {
protected:
    std::string JournalPath() const { return RecordPath() + PatchProgressRecord::kJournalSuffix; }
    // A saved model with version 1.0.2 at the patch step and files 0 .. count-1 unfinished.
    void Fill(HFPatchInfo& info, int count) {
        const std::vector<HFPatchConfigData> configs = {
            Vorex::Testing::ForcedEntry("1.0.1", "1.0.2", "full.zip", "0123456789abcdef0123456789abcdef")};
        info.RecordPatchTask(configs);
        std::vector<DiffInfo> changes;
        for (int i = 0; i < count; ++i)
            changes.push_back(File(i));
        info.StartPatch(changes, "1.0.2");
        info.EnterStep(PatchSubStep::Patch);
        ASSERT_TRUE(info.SavePatchProgressInfo());
    }
    // Files 0 and 1 finished, 2 failed, 3 failed and then fetched again.
    void FourChanges(HFPatchInfo& info) {
        info.FinishPatch(File(0));
        info.FinishPatch(File(1));
        info.PatchFailed(File(2));
        info.PatchFailed(File(3));
        info.FinishDownload(File(3));
    }
    std::uintmax_t JournalSize() const { return std::filesystem::file_size(JournalPath()); }
};

// Per-file changes leave the whole record as it was and reach a reloaded model through the journal; the load
// folds them into the record and empties the journal.
TEST_F(PatchProgressJournalTest, ChangesAreAppendedAndReplayedAtLoad) {
    HFPatchInfo info;
    Fill(info, 6);
    const Bytes record = ReadFileBytes(RecordPath());
    const std::uintmax_t emptyJournal = JournalSize();
    FourChanges(info);
    EXPECT_EQ(ReadFileBytes(RecordPath()), record);
    EXPECT_GT(JournalSize(), emptyJournal);

    HFPatchInfo reloaded;
    ASSERT_TRUE(reloaded.LoadProgressInfo());
    EXPECT_EQ(Paths(reloaded.GetUnFinishedPatchTaskList()), (std::vector<std::string>{"dir/file4", "dir/file5"}));
    EXPECT_EQ(Paths(reloaded.GetFailedPatchTaskList()), (std::vector<std::string>{"dir/file2"}));
    EXPECT_EQ(reloaded.GetFailedPatchTaskList().at(0), File(2));
    EXPECT_EQ(reloaded.GetCurPatchStep(), PatchSubStep::Patch);
    EXPECT_EQ(JournalSize(), emptyJournal);
    HFPatchInfo recordAlone;
    ASSERT_TRUE(recordAlone.LoadProgressInfo(ReadFileBytes(RecordPath())));
    EXPECT_EQ(Paths(recordAlone.GetUnFinishedPatchTaskList()), Paths(reloaded.GetUnFinishedPatchTaskList()));
    EXPECT_EQ(Paths(recordAlone.GetFailedPatchTaskList()), Paths(reloaded.GetFailedPatchTaskList()));
}

// A change made without a save (the manifest merge, a step move) is never lost behind journal frames: the next
// per-file change saves whole.
TEST_F(PatchProgressJournalTest, AnUnsavedChangeMakesTheNextSaveWhole) {
    HFPatchInfo info;
    Fill(info, 2);
    info.StartPatch({File(7)}, "1.0.2");
    info.FinishPatch(File(0));
    HFPatchInfo recordAlone;
    ASSERT_TRUE(recordAlone.LoadProgressInfo(ReadFileBytes(RecordPath())));
    EXPECT_EQ(Paths(recordAlone.GetUnFinishedPatchTaskList()), (std::vector<std::string>{"dir/file1", "dir/file7"}));
}

// The journal is folded into the record once it holds half its bytes, so a version of many files writes a linear number
// of bytes; closing the version folds it too.
TEST_F(PatchProgressJournalTest, IsCompactedOnceItOutgrowsTheRecordAndWhenTheVersionCloses) {
    constexpr int kFiles = 3000;
    HFPatchInfo info;
    Fill(info, kFiles);
    const auto limit =
        std::max<std::uintmax_t>(HFPatchInfo::kCompactBytes, std::filesystem::file_size(RecordPath()) / 2);
    const std::uintmax_t frame = PatchProgressRecord::JournalFrame(Change::FinishPatch, "1.0.2", File(0)).size();
    int compactions = 0;
    std::uintmax_t last = JournalSize();
    for (int i = 0; i < kFiles; ++i) {
        info.FinishPatch(File(i));
        const std::uintmax_t size = JournalSize();
        ASSERT_LT(size, limit + frame) << i;
        compactions += size < last ? 1 : 0;
        last = size;
    }
    EXPECT_GT(compactions, 0);
    HFPatchInfo reloaded;
    ASSERT_TRUE(reloaded.LoadProgressInfo());
    EXPECT_TRUE(reloaded.GetUnFinishedPatchTaskList().empty());

    info.FinishPatch(File(0)); // nothing left to finish: no frame
    info.FinishUnzip(info.GetUnFinishedUnzipTask().at(0).PatchPath);
    const std::uintmax_t beforeClose = JournalSize();
    info.FinishHotfix();
    EXPECT_LE(JournalSize(), beforeClose);
    EXPECT_EQ(JournalSize(), PatchProgressRecord::JournalHeader(ReadFileBytes(RecordPath())).size());
}

// A kill during an append leaves part of a frame at the end: ignored, the frames before it replayed.
TEST_F(PatchProgressJournalTest, ATornLastFrameIsIgnored) {
    HFPatchInfo info;
    Fill(info, 4);
    info.FinishPatch(File(0));
    Bytes journal = ReadFileBytes(JournalPath());
    const Bytes torn = PatchProgressRecord::JournalFrame(Change::FinishPatch, "1.0.2", File(1));
    for (const std::size_t kept : {std::size_t{3}, torn.size() - 1}) {
        SCOPED_TRACE(kept);
        Bytes withTail = journal;
        withTail.insert(withTail.end(), torn.begin(), torn.begin() + static_cast<std::ptrdiff_t>(kept));
        WriteFile(JournalPath(), withTail);
        HFPatchInfo reloaded;
        ASSERT_TRUE(reloaded.LoadProgressInfo());
        EXPECT_EQ(Paths(reloaded.GetUnFinishedPatchTaskList()),
                  (std::vector<std::string>{"dir/file1", "dir/file2", "dir/file3"}));
        // Folded at load: the torn bytes are gone, and changes appended now follow a clean journal.
        reloaded.FinishPatch(File(2));
        HFPatchInfo again;
        ASSERT_TRUE(again.LoadProgressInfo());
        EXPECT_EQ(Paths(again.GetUnFinishedPatchTaskList()), (std::vector<std::string>{"dir/file1", "dir/file3"}));
        // Back to the first state for the next row.
        HFPatchInfo fresh;
        Fill(fresh, 4);
        fresh.FinishPatch(File(0));
        journal = ReadFileBytes(JournalPath());
    }
}

// A kill between a compaction's new record and its journal reset leaves the old journal over another record: it
// is not replayed (the record holds its changes already) and the load replaces it.
TEST_F(PatchProgressJournalTest, AJournalOverAnEarlierRecordIsNotReplayed) {
    HFPatchInfo info;
    Fill(info, 4);
    info.PatchFailed(File(0));
    const Bytes oldJournal = ReadFileBytes(JournalPath());
    info.FinishDownload(File(0)); // a frame on the old journal, folded just below
    ASSERT_TRUE(info.SavePatchProgressInfo());
    WriteFile(JournalPath(), oldJournal); // as the killed compaction left it
    HFPatchInfo reloaded;
    ASSERT_TRUE(reloaded.LoadProgressInfo());
    EXPECT_TRUE(reloaded.GetFailedPatchTaskList().empty());
    EXPECT_EQ(Paths(reloaded.GetUnFinishedPatchTaskList()),
              (std::vector<std::string>{"dir/file1", "dir/file2", "dir/file3"}));
    EXPECT_EQ(JournalSize(), PatchProgressRecord::JournalHeader(ReadFileBytes(RecordPath())).size());
}

// An empty journal over an earlier record (a kill right after a compaction's new record) has nothing to replay:
// the load leaves it, and the first change after the load saves whole, so the change survives the next load.
TEST_F(PatchProgressJournalTest, AnEmptyJournalOverAnEarlierRecordIsLeftAndTheNextChangeSavesWhole) {
    HFPatchInfo info;
    Fill(info, 3);
    const Bytes oldHeader = ReadFileBytes(JournalPath());
    info.FinishPatch(File(0));
    ASSERT_TRUE(info.SavePatchProgressInfo());
    WriteFile(JournalPath(), oldHeader); // names the record before the finished file
    HFPatchInfo reloaded;
    ASSERT_TRUE(reloaded.LoadProgressInfo());
    EXPECT_EQ(Paths(reloaded.GetUnFinishedPatchTaskList()), (std::vector<std::string>{"dir/file1", "dir/file2"}));
    reloaded.FinishPatch(File(1));
    EXPECT_EQ(JournalSize(), PatchProgressRecord::JournalHeader(ReadFileBytes(RecordPath())).size())
        << "saved whole: a new record and its own empty journal";
    HFPatchInfo again;
    ASSERT_TRUE(again.LoadProgressInfo());
    EXPECT_EQ(Paths(again.GetUnFinishedPatchTaskList()), (std::vector<std::string>{"dir/file2"}));
}

// The record rewritten with the very bytes the journal applies over (a change undone in memory before the next
// save): a kill before the journal is reset must not replay frames over the state they no longer describe.
TEST_F(PatchProgressJournalTest, AKilledCompactionBackToTheSameRecordReplaysNothing) {
    HFPatchInfo info;
    Fill(info, 1);
    info.FinishPatch(File(0));
    Bytes journalAtTheKill;
    HFPatchInfo::SetBetweenRecordAndJournalResetForTests([&] { journalAtTheKill = ReadFileBytes(JournalPath()); });
    info.StartPatch({File(0)}, "1.0.2"); // the record's bytes again
    ASSERT_TRUE(info.SavePatchProgressInfo());
    HFPatchInfo::SetBetweenRecordAndJournalResetForTests(nullptr);
    WriteFile(JournalPath(), journalAtTheKill); // as the kill left it
    HFPatchInfo reloaded;
    ASSERT_TRUE(reloaded.LoadProgressInfo());
    EXPECT_EQ(Paths(reloaded.GetUnFinishedPatchTaskList()), (std::vector<std::string>{"dir/file0"}));
}

struct DamagedJournal : Vorex::Testing::NamedCase {
    // The damaged journal from the good one: a header, one frame finishing file 0, one finishing file 1.
    std::function<Bytes(const Bytes& good, std::size_t header)> make;
    const char* text;            // the failure's text
    std::vector<int> unfinished; // what the model holds after the failed load
};

class PatchProgressJournalDamageTest : public PatchProgressJournalTest,
                                       public ::testing::WithParamInterface<DamagedJournal> {};

// A damaged journal is a read failure through the record's own path; the model keeps what the record held and
// the frames before the damage, the files stay as they are, and the next change saves a good record whole.
TEST_P(PatchProgressJournalDamageTest, IsAReadFailureThatKeepsTheRecord) {
    HFPatchInfo writer;
    Fill(writer, 3);
    const Bytes record = ReadFileBytes(RecordPath());
    writer.FinishPatch(File(0));
    writer.FinishPatch(File(1));
    const Bytes good = ReadFileBytes(JournalPath());
    const Bytes damaged = GetParam().make(good, PatchProgressRecord::JournalHeader(record).size());
    WriteFile(JournalPath(), damaged);

    HFPatchInfo info;
    EXPECT_FALSE(info.LoadProgressInfo());
    EXPECT_TRUE(m_log.Has(LogLevel::Error,
                          Vorex::Testing::HotfixLine(std::string(HFPatchInfo::kLoadFailed) + GetParam().text)));
    std::vector<std::string> expected;
    for (const int i : GetParam().unfinished)
        expected.push_back(File(i).virtualPath);
    EXPECT_EQ(Paths(info.GetUnFinishedPatchTaskList()), expected);
    EXPECT_EQ(ReadFileBytes(RecordPath()), record);
    EXPECT_EQ(ReadFileBytes(JournalPath()), damaged);

    info.FinishPatch(File(2));
    HFPatchInfo reloaded;
    ASSERT_TRUE(reloaded.LoadProgressInfo());
    expected.erase(std::remove(expected.begin(), expected.end(), File(2).virtualPath), expected.end());
    EXPECT_EQ(Paths(reloaded.GetUnFinishedPatchTaskList()), expected);
}

Bytes Cut(const Bytes& bytes, std::size_t size) {
    return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
}

Bytes Flip(Bytes bytes, std::size_t at) {
    bytes.at(at) ^= 0x40;
    return bytes;
}

// The good journal's header and first frame, then `frame`.
Bytes WithSecond(const Bytes& good, std::size_t header, const Bytes& frame) {
    const std::size_t first = PatchProgressRecord::JournalFrame(Change::FinishPatch, "1.0.2", File(0)).size();
    Bytes bytes = Cut(good, header + first);
    bytes.insert(bytes.end(), frame.begin(), frame.end());
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PatchProgressJournalDamageTest,
    ::testing::Values(
        DamagedJournal{{"Empty"},
                       [](const Bytes&, std::size_t) { return Bytes{}; },
                       PatchProgressRecord::kJournalDamaged,
                       {0, 1, 2}},
        DamagedJournal{{"HeaderCut"},
                       [](const Bytes& g, std::size_t h) { return Cut(g, h - 1); },
                       PatchProgressRecord::kJournalDamaged,
                       {0, 1, 2}},
        DamagedJournal{{"WrongMagic"},
                       [](const Bytes& g, std::size_t) { return Flip(g, 0); },
                       PatchProgressRecord::kJournalDamaged,
                       {0, 1, 2}},
        DamagedJournal{{"HeaderBitFlip"},
                       [](const Bytes& g, std::size_t) { return Flip(g, 9); },
                       PatchProgressRecord::kJournalDamaged,
                       {0, 1, 2}},
        DamagedJournal{{"FirstFrameBitFlip"},
                       [](const Bytes& g, std::size_t h) { return Flip(g, h + 12); },
                       PatchProgressRecord::kJournalDamaged,
                       {0, 1, 2}},
        DamagedJournal{{"LastFrameBitFlip"},
                       [](const Bytes& g, std::size_t) { return Flip(g, g.size() - 3); },
                       PatchProgressRecord::kJournalDamaged,
                       {1, 2}},
        DamagedJournal{{"FrameOfAnotherVersion"},
                       [](const Bytes& g, std::size_t h) {
                           return WithSecond(g, h,
                                             PatchProgressRecord::JournalFrame(Change::FinishPatch, "9.9.9", File(1)));
                       },
                       PatchProgressRecord::kJournalMismatch,
                       {1, 2}},
        DamagedJournal{{"FinishOfAFileNotPending"},
                       [](const Bytes& g, std::size_t h) {
                           return WithSecond(g, h,
                                             PatchProgressRecord::JournalFrame(Change::FinishPatch, "1.0.2", File(0)));
                       },
                       PatchProgressRecord::kJournalMismatch,
                       {1, 2}},
        DamagedJournal{{"UnknownChange"},
                       [](const Bytes& g, std::size_t h) {
                           return WithSecond(
                               g, h, PatchProgressRecord::JournalFrame(static_cast<Change>(9), "1.0.2", File(1)));
                       },
                       PatchProgressRecord::kJournalDamaged,
                       {1, 2}}),
    Vorex::Testing::CaseName{});

} // namespace
