// The patch progress model: entries from configurations, manifest merging, the moves of a change between its
// lists, sub-steps, and that every change is saved (or not) as stated.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "framework/hotfix/control/HFControlData.h"
#include "framework/hotfix/model/HFPatchInfo.h"
#include "framework/hotfix/model/PatchProgressRecord.h"
#include "framework/hotfix/tests/HotfixFixture.h"
#include "platform/json/JsonException.h"
#include "platform/testing/NamedCase.h"
#include "platform/testing/WaitUntil.h"

namespace {

using namespace Vorex::Framework::Hotfix;
using Platform::LogLevel;

HFPatchConfigData Config(const std::string& source, const std::string& target) {
    HFPatchConfigData config;
    config.Type = HotFixType::Force;
    config.SourceVersion = source;
    config.TargetVersion = target;
    config.PatchMd5 = "0123456789abcdef0123456789abcdef";
    config.PatchPath = "patches/full.zip";
    config.PatchSize = 100;
    return config;
}

DiffInfo Change(const std::string& path, PatchType type, const std::string& md5 = "m") {
    return DiffInfo(path, type, md5, 10, "http://x/" + path);
}

std::vector<std::string> Paths(const std::vector<DiffInfo>& list) {
    std::vector<std::string> paths;
    for (const DiffInfo& d : list)
        paths.push_back(d.virtualPath);
    return paths;
}

class HFPatchInfoTest : public Vorex::Testing::HotfixFixture {
protected:
    void SetUp() override {
        HotfixFixture::SetUp();
        m_tagStates = {{"present", OptionalTagState::Process}, {"absent", OptionalTagState::None}};
    }
    // A model with one entry for 1.0.2 and the given unfinished changes.
    void RecordOne(HFPatchInfo& info, const std::vector<DiffInfo>& changes = {}) {
        const std::vector<HFPatchConfigData> configs = {Config("1.0.1", "1.0.2")};
        info.RecordPatchTask(configs);
        info.StartPatch(changes, "1.0.2");
    }
    // True when the record was written (it is removed then) or the journal grew since the last call.
    bool RecordSaved() {
        const bool exists = std::filesystem::exists(RecordPath());
        std::filesystem::remove(RecordPath());
        const std::string journal = RecordPath() + PatchProgressRecord::kJournalSuffix;
        const std::uintmax_t size = std::filesystem::exists(journal) ? std::filesystem::file_size(journal) : 0;
        const bool appended = !exists && size > m_journalSize;
        m_journalSize = size;
        return exists || appended;
    }
    std::uintmax_t m_journalSize = 0;
};

TEST_F(HFPatchInfoTest, RecordPatchTaskMakesOneUnzipTaskPerDistinctArchive) {
    HotfixService::SetHasLaunchedGame(true);
    HFPatchConfigData config = Config("1.0.1", "1.0.2");
    config.PatchCompressType = HotfixPatchCompressType::ZSTD;
    // Same MD5 and extension: the optional archive lands on the full archive's save path and is unpacked once.
    config.OptionalPatchInfos = {{"present", 5, 6, config.PatchMd5, "opt/other.zip"},
                                 {"present", 5, 6, "fedcba9876543210fedcba9876543210", "opt/second.zip"}};
    HFPatchInfo info;
    const std::vector<HFPatchConfigData> configs = {config, Config("1.0.2", "1.0.3")};
    info.RecordPatchTask(configs);

    ASSERT_EQ(info.PatchProgressCount(), 2u);
    EXPECT_EQ(info.CurPatchTargetRes(), "1.0.2");
    EXPECT_EQ(info.GetCurPatchStep(), PatchSubStep::Unzip);
    const std::vector<UnzipTask> tasks = info.GetUnFinishedUnzipTask();
    ASSERT_EQ(tasks.size(), 2u);
    EXPECT_EQ(tasks[0].PackageName, HotfixService::FullPackageName);
    EXPECT_EQ(tasks[0].PatchPath, HotfixTemp("DownloadTemp/1.0.1/1.0.2_0123456789abcdef0123456789abcdef.zip"));
    EXPECT_EQ(tasks[0].UnzipPath, HotfixTemp("UnzipTemp"));
    EXPECT_EQ(tasks[0].PatchCompressType, HotfixPatchCompressType::ZSTD);
    EXPECT_EQ(tasks[1].PackageName, "present");
    EXPECT_TRUE(RecordSaved());

    // No configurations at all still writes the record.
    HFPatchInfo empty;
    empty.RecordPatchTask({});
    EXPECT_TRUE(RecordSaved());
    EXPECT_FALSE(empty.HasUnFinishPatch());
}

TEST_F(HFPatchInfoTest, ManifestMergeKeepsTheFirstRecordOfAPath) {
    HFPatchInfo info;
    RecordOne(info, {Change("a", PatchType::DIFF, "first"), Change("b", PatchType::DIFF, "first"),
                     Change("c", PatchType::NEW, "first")});
    info.StartPatch({Change("a", PatchType::DIFF, "second"), Change("b", PatchType::REPLACE, "second"),
                     Change("c", PatchType::DIFF, "second"), Change("d", PatchType::NEW)},
                    "1.0.2");
    const std::vector<DiffInfo> list = info.GetUnFinishedPatchTaskList();
    ASSERT_EQ(Paths(list), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(list[0].patchType, PatchType::DIFF);
    EXPECT_EQ(list[0].fileMd5, "first");
    // A DIFF turned into a REPLACE keeps the recorded MD5.
    EXPECT_EQ(list[1].patchType, PatchType::REPLACE);
    EXPECT_EQ(list[1].fileMd5, "first");
    EXPECT_EQ(list[2].patchType, PatchType::NEW);
}

struct DeleteCase : Vorex::Testing::NamedCase {
    bool isInFirst;
    bool isInAll;
    std::vector<std::string> tags;
    bool added;
};

class HFPatchInfoDeleteTest : public HFPatchInfoTest, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(HFPatchInfoDeleteTest, DeleteIsSkippedForFilesStillInUse) {
    const DeleteCase& c = GetParam();
    m_tagStates["complete"] = OptionalTagState::Complete;
    m_tagStates["deleting"] = OptionalTagState::Delete;
    DiffInfo change = Change("gone", PatchType::DELETE);
    change.isInFirst = c.isInFirst;
    change.isInAll = c.isInAll;
    change.referenceTags = c.tags;
    HFPatchInfo info;
    RecordOne(info, {change});
    EXPECT_EQ(info.GetUnFinishedPatchTaskList().size(), c.added ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, HFPatchInfoDeleteTest,
                         ::testing::Values(DeleteCase{{"Untagged"}, false, false, {}, true},
                                           DeleteCase{{"InFirstPackage"}, true, false, {}, false},
                                           DeleteCase{{"InEveryPackage"}, false, true, {}, false},
                                           DeleteCase{{"AllTagsAbsent"}, false, false, {"absent", "unknown"}, true},
                                           DeleteCase{{"TagInProcess"}, false, false, {"absent", "present"}, false},
                                           DeleteCase{{"TagComplete"}, false, false, {"complete"}, false},
                                           DeleteCase{{"TagDeleting"}, false, false, {"deleting"}, false}),
                         Vorex::Testing::CaseName{});

TEST_F(HFPatchInfoTest, ChangesMoveBetweenListsAndEachMoveSaves) {
    HFPatchInfo info;
    RecordOne(info, {Change("a", PatchType::DIFF), Change("b", PatchType::NEW), Change("c", PatchType::DIFF)});
    ASSERT_TRUE(RecordSaved());

    info.PatchFailed(Change("a", PatchType::DIFF));
    EXPECT_TRUE(RecordSaved());
    info.FinishPatch(Change("b", PatchType::NEW));
    EXPECT_TRUE(RecordSaved());
    EXPECT_EQ(Paths(info.GetUnFinishedPatchTaskList()), (std::vector<std::string>{"c"}));
    EXPECT_EQ(Paths(info.GetFailedPatchTaskList()), (std::vector<std::string>{"a"}));

    // Changes that are not where the call expects them save nothing.
    info.FinishPatch(Change("b", PatchType::NEW));
    info.FinishDownload(Change("c", PatchType::DIFF));
    info.FinishUnzip("/no/such/archive.zip");
    EXPECT_FALSE(RecordSaved());

    // A failed change that fails again: it has left the unfinished list, the failed list refuses it, no save.
    info.StartPatch({Change("a", PatchType::DIFF)}, "1.0.2");
    EXPECT_THROW(info.PatchFailed(Change("a", PatchType::DIFF)), HotfixException);
    EXPECT_FALSE(RecordSaved());
    EXPECT_EQ(Paths(info.GetUnFinishedPatchTaskList()), (std::vector<std::string>{"c"}));

    info.FinishDownload(Change("a", PatchType::DIFF));
    EXPECT_TRUE(RecordSaved());
    EXPECT_FALSE(info.CanFinishHotfix()); // "c" and the unzip task are left
    info.FinishPatch(Change("c", PatchType::DIFF));
    info.FinishUnzip(info.GetUnFinishedUnzipTask().at(0).PatchPath);
    EXPECT_TRUE(info.CanFinishHotfix());
    info.FinishHotfix();
    EXPECT_TRUE(RecordSaved());
    EXPECT_FALSE(info.HasUnFinishPatch());
    EXPECT_TRUE(info.CanFinishHotfix());
}

TEST_F(HFPatchInfoTest, StartPatchForAnotherVersionChangesNothing) {
    HFPatchInfo info;
    RecordOne(info, {Change("a", PatchType::NEW)});
    info.StartPatch({Change("b", PatchType::NEW)}, "1.0.3");
    EXPECT_TRUE(
        m_log.Has(LogLevel::Error, Vorex::Testing::HotfixLine(std::string(HFPatchInfo::kPatchOrderError) + "1.0.2" +
                                                              HFPatchInfo::kPatchOrderParam + "1.0.3")));
    EXPECT_EQ(Paths(info.GetUnFinishedPatchTaskList()), (std::vector<std::string>{"a"}));
}

TEST_F(HFPatchInfoTest, EnterStepMovesOneSubStepAtATime) {
    HFPatchInfo none;
    none.EnterStep(PatchSubStep::Patch);
    EXPECT_EQ(none.GetCurPatchStep(), PatchSubStep::None);
    EXPECT_EQ(m_log.Count(LogLevel::Error), 0u);

    HFPatchInfo info;
    RecordOne(info);
    info.EnterStep(PatchSubStep::UpdateRes);
    EXPECT_TRUE(
        m_log.Has(LogLevel::Error, Vorex::Testing::HotfixLine(std::string(HFPatchInfo::kNotSetBeforePatch) + "Unzip")));
    EXPECT_EQ(info.GetCurPatchStep(), PatchSubStep::Unzip);
    info.EnterStep(PatchSubStep::Patch);
    EXPECT_EQ(info.GetCurPatchStep(), PatchSubStep::Patch);
    info.EnterStep(PatchSubStep::Patch);
    EXPECT_TRUE(
        m_log.Has(LogLevel::Error, Vorex::Testing::HotfixLine(std::string(HFPatchInfo::kNotSetBeforeUnzip) + "Patch")));
    info.EnterStep(PatchSubStep::UpdateRes);
    EXPECT_EQ(info.GetCurPatchStep(), PatchSubStep::UpdateRes);
    info.EnterStep(PatchSubStep::Unzip); // not a forward move: ignored without a word
    EXPECT_EQ(info.GetCurPatchStep(), PatchSubStep::UpdateRes);
    // Sub-steps are not saved by themselves; the next save carries them.
    EXPECT_TRUE(RecordSaved());
    EXPECT_FALSE(std::filesystem::exists(RecordPath()));
}

TEST_F(HFPatchInfoTest, NoSaveBeforeTheWritablePackageIsSetUp) {
    NewProcess();
    HFPatchInfo info;
    EXPECT_FALSE(info.SavePatchProgressInfo());
    EXPECT_TRUE(m_log.Has(LogLevel::Error, Vorex::Testing::HotfixLine(std::string(HFPatchInfo::kSaveFailed) +
                                                                      HotfixService::kNoWritablePackage)));
    EXPECT_FALSE(std::filesystem::exists(std::string("/") + HotfixService::HotfixTempFolder));
}

TEST_F(HFPatchInfoTest, GettersWithoutAnEntryGiveEmptyCopies) {
    HFPatchInfo info;
    EXPECT_EQ(info.CurPatchTargetRes(), "");
    EXPECT_TRUE(info.GetUnFinishedPatchTaskList().empty());
    EXPECT_TRUE(info.GetFailedPatchTaskList().empty());
    EXPECT_TRUE(info.GetUnFinishedUnzipTask().empty());
    EXPECT_TRUE(info.CanFinishHotfix());

    RecordOne(info, {Change("a", PatchType::NEW)});
    std::vector<DiffInfo> copy = info.GetUnFinishedPatchTaskList();
    copy.clear();
    EXPECT_EQ(info.GetUnFinishedPatchTaskList().size(), 1u);
}

// The patch step's consumer changes the model on a pool thread while re-downloads finish on the main thread:
// each change and its save are one step, so the record read back has every change in exactly one place.
TEST_F(HFPatchInfoTest, ChangesFromTwoThreadsAllReachTheRecord) {
    constexpr int kEach = 150;
    std::vector<DiffInfo> changes;
    for (int i = 0; i < 2 * kEach; ++i)
        changes.push_back(Change("f" + std::to_string(i), PatchType::DIFF));
    HFPatchInfo info;
    RecordOne(info, changes);
    // The first half fails and is then fetched again; the second half patches; odd ones of it fail.
    std::thread consumer([&] {
        for (int i = 0; i < 2 * kEach; ++i) {
            if (i < kEach || i % 2 == 1)
                info.PatchFailed(changes[i]);
            else
                info.FinishPatch(changes[i]);
        }
    });
    for (int i = 0; i < kEach; ++i) {
        // Fetch each change of the first half again once it has failed.
        EXPECT_TRUE(Vorex::Testing::WaitUntil([&] {
            for (const DiffInfo& d : info.GetFailedPatchTaskList())
                if (d.virtualPath == changes[i].virtualPath)
                    return true;
            return false;
        }));
        info.FinishDownload(changes[i]);
    }
    consumer.join();

    HFPatchInfo reloaded;
    ASSERT_TRUE(reloaded.LoadProgressInfo());
    EXPECT_TRUE(reloaded.GetUnFinishedPatchTaskList().empty());
    std::vector<std::string> expected;
    for (int i = kEach; i < 2 * kEach; ++i)
        if (i % 2 == 1)
            expected.push_back(changes[i].virtualPath);
    EXPECT_EQ(Paths(reloaded.GetFailedPatchTaskList()), expected);
}

} // namespace

namespace {

TEST(DiffManifest, ReadsByMemberNameWithDefaults) {
    const DiffData manifest = DiffData::FromJson(R"({"diffInfos":[
        {"virtualPath":"a/b.bundle","fileMd5":"m","patchType":3,"fileSize":5000000000,"downloadUrl":"u",
         "referenceTags":["t1","t2"],"isInFirst":true,"isInAll":true,"unknown":1},
        {"virtualPath":"c"}]})");
    ASSERT_EQ(manifest.diffInfos.size(), 2u);
    DiffInfo first("a/b.bundle", PatchType::REPLACE, "m", 5000000000, "u");
    first.referenceTags = {"t1", "t2"};
    first.isInFirst = first.isInAll = true;
    EXPECT_EQ(manifest.diffInfos[0], first);
    EXPECT_EQ(manifest.diffInfos[1], DiffInfo("c", PatchType::DIFF, "", 0, ""));
    EXPECT_TRUE(DiffData::FromJson("{}").diffInfos.empty());
    // The short constructor turns backslashes into slashes.
    EXPECT_EQ(DiffInfo(std::string_view("a\\b\\c"), PatchType::NEW).virtualPath, "a/b/c");
}

TEST(DiffManifest, MembersOfTheWrongTypeFailTheRead) {
    for (const char* text :
         {R"({"diffInfos":{}})", R"({"diffInfos":[{"virtualPath":5}]})", R"({"diffInfos":[{"patchType":"NEW"}]})",
          R"({"diffInfos":[{"fileSize":1.5}]})", R"({"diffInfos":[{"isInFirst":1}]})",
          R"({"diffInfos":[{"referenceTags":"t"}]})", R"({"diffInfos":[{"patchType":70000}]})", "[", ""})
        EXPECT_THROW(DiffData::FromJson(text), Platform::JsonException) << text;
}

} // namespace
