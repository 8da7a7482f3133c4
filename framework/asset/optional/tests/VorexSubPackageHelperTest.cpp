// The optional package helper over real files in the writable folder, real routines stepped by the engine and a
// provider that answers tag states and records from tables, as a game's own provider would.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "framework/asset/optional/VorexSubPackageHelper.h"
#include "framework/asset/optional/tests/TableProvider.h"
#include "framework/asset/registration/SubpackageDownloadServiceBuilder.h"
#include "framework/asset/tests/AssetFixture.h"
#include "framework/core/filesystem/OuterPackage.h"
#include "platform/log/Log.h"
#include "platform/testing/Files.h"

namespace Vorex::Testing::AssetTest {
namespace {

using Framework::Asset::VorexSubPackageHelper;

// Each test gets a fresh provider, fills its tables and files with Give, starts a run through
// Helper() and steps the engine until the run is over. Then it compares the files on disk, the
// provider's tables and the caught messages.
class VorexSubPackageHelperTest : public AssetFixture {
protected:
    void SetUp() override {
        AssetFixture::SetUp();
        StartPackages();
        // Save paths of resource records go through the bridges, as when the asset manager starts subpackages.
        Framework::Asset::SubpackageDownloadServiceBuilder::Regist();
        // Loader type 0 together with useSubPackage is what opens the helper; the last test shows
        // that changing either one closes it. The settings are written before the first call of
        // Helper() in this set-up.
        WriteSettings(
            R"({"assetLoaderType":0,"bundleLoaderSetting":{"useSubPackage":true,"enableAssetsDeleteLog":true}})");
        // The fixture keeps its own pointer to the provider it hands over, so a test can still
        // edit the tables while a deletion is under way.
        provider = std::make_shared<TableProvider>();
        Helper().SetProvider(provider);
    }

    // Asks for the instance at each call instead of keeping a reference, because the last test
    // replaces the singleton through ResetForTests and goes on calling this.
    static VorexSubPackageHelper& Helper() { return VorexSubPackageHelper::Instance(); }

    // Makes a resource that exists both as a record of the tag and as a real file, and returns its
    // full path for Exists. To share a file between two tags, a test calls this once and then adds
    // the bare name to the other tag's list.
    std::string Give(const std::string& tag, const std::string& name) {
        provider->files[tag].push_back(name);
        WriteFile(Outer(name), "data of " + name);
        return Outer(name);
    }
    static bool Exists(const std::string& path) { return std::filesystem::exists(path); }
    std::vector<std::string> Exceptions() { return exceptions; }
    void CatchExceptions() {
        // The callback captures the fixture, so the messages land in its vector in the order they
        // are raised. Tests that don't call this leave the exceptions unobserved.
        Helper().RegisterDeleteExceptionCallback([this](const std::exception& e) { exceptions.push_back(e.what()); });
    }
    // Steps the engine until no deletion runs and passes on the result of StepUntil, so that an
    // ASSERT_TRUE around it ends the test if the wait fails. Final tag states are read after this,
    // since the run sets them late.
    bool Finished() {
        return StepUntil([] { return !Helper().IsDeleting(); });
    }

    std::shared_ptr<TableProvider> provider;
    std::vector<std::string> exceptions;
};

// The needed tags are keep and want. keep is Complete already, so want alone is downloaded. drop
// and spare are not needed and not None, so both are deleted; gone is None already and gets no
// state change.
TEST_F(VorexSubPackageHelperTest, SyncDownloadsNeededTagsAndDeletesTheRestSparingSharedAndBuiltInFiles) {
    provider->states = {{"keep", OptionalTagState::Complete},
                        {"want", OptionalTagState::None},
                        {"drop", OptionalTagState::Complete},
                        {"spare", OptionalTagState::Process},
                        {"gone", OptionalTagState::None}};
    const auto own = Give("drop", "drop/own.bin");
    // Listed under drop and gone. As gone is None and not needed, it doesn't hold the file back.
    const auto sharedWithGone = Give("drop", "shared/gone.bin");
    provider->files["gone"].push_back("shared/gone.bin");
    // Listed under drop and keep. keep is needed and Complete, so the file must outlive the
    // deletion of drop.
    const auto sharedWithComplete = Give("drop", "shared/keep.bin");
    provider->files["keep"].push_back("shared/keep.bin");
    // want is still None while drop is being deleted, since the provider's download changes no
    // state. Being in the needed list is therefore what has to protect this file.
    const auto sharedWithWanted = Give("drop", "shared/want.bin");
    provider->files["want"].push_back("shared/want.bin");
    // These two belong to spare alone, so no other tag protects them; they stay just because the
    // provider reports one as built in and the other as cached.
    const auto inInner = Give("spare", "spare/inner.bin");
    const auto inCache = Give("spare", "spare/cache.bin");
    provider->inner.insert("spare/inner.bin");
    provider->cached.insert("spare/cache.bin");

    ASSERT_TRUE(Helper().SyncOptionalPackage(std::vector<std::string>{"keep", "want"}));
    ASSERT_TRUE(Finished());

    ASSERT_EQ(provider->downloads.size(), 1u);
    EXPECT_EQ(provider->downloads[0], std::vector<std::string>{"want"});
    EXPECT_FALSE(Exists(own));
    EXPECT_FALSE(Exists(sharedWithGone)) << "every other tag is None and not reserved";
    EXPECT_TRUE(Exists(sharedWithComplete));
    EXPECT_TRUE(Exists(sharedWithWanted));
    EXPECT_TRUE(Exists(inInner));
    EXPECT_TRUE(Exists(inCache));
    // Both tags are marked Delete before either becomes None, so the marks are in place ahead of
    // the final states. spare ends as None although its two files were kept.
    const std::vector<std::pair<std::string, OptionalTagState>> expected{{"drop", OptionalTagState::Delete},
                                                                         {"spare", OptionalTagState::Delete},
                                                                         {"drop", OptionalTagState::None},
                                                                         {"spare", OptionalTagState::None}};
    EXPECT_EQ(provider->changes, expected);
}

TEST_F(VorexSubPackageHelperTest, ABudgetOfZeroDeletesOneFilePerFrameAndNullSyncDoesNothing) {
    provider->states = {{"drop", OptionalTagState::Complete}};
    std::vector<std::string> paths;
    for (int i = 0; i < 4; ++i)
        paths.push_back(Give("drop", "drop/f" + std::to_string(i)));
    // A null list is accepted but means no request at all. An empty list is different: it says
    // that no tag is needed, and the sync below deletes drop because of it.
    EXPECT_TRUE(Helper().SyncOptionalPackage(std::nullopt));
    // A negative limit is raised to zero, and zero still lets one file through per frame, so a run
    // can't stall.
    Helper().SetDeleteLimitInAFrame(-1);
    EXPECT_EQ(Helper().DeleteLimitInAFrame(), 0.0f);

    ASSERT_TRUE(Helper().SyncOptionalPackage(std::vector<std::string>{}));
    auto left = [&] { return std::count_if(paths.begin(), paths.end(), Exists); };
    EXPECT_EQ(left(), 3); // the routine runs up to its first yield at once
    // Each step resumes the routine for one more file: 3 left before the loop, then 2, 1 and 0.
    for (long expected = 2; expected >= 0; --expected) {
        engine->Step(0.02f);
        EXPECT_EQ(left(), expected);
    }
    // The last file is gone at this point, but the state is read only after the run itself has
    // ended.
    ASSERT_TRUE(Finished());
    EXPECT_EQ(provider->states["drop"], OptionalTagState::None);
}

// Sets no limit, so it relies on the helper's starting budget of 0.1 s. With 0.04 s per delete the
// running total is 0.04, 0.08 and 0.12, which passes the budget after three files: 7 files become
// 4, then 1, then 0.
TEST_F(VorexSubPackageHelperTest, EachFrameDeletesUntilItsRealTimeBudgetIsSpent) {
    provider->states = {{"drop", OptionalTagState::Complete}};
    std::vector<std::string> paths;
    for (int i = 0; i < 7; ++i)
        paths.push_back(Give("drop", "drop/f" + std::to_string(i)));
    // The cost is put on the engine's real-time clock, apart from the 0.02 s frame steps, so the
    // test shows which clock the budget is measured on.
    provider->onDelete = [this] { engine->AdvanceRealtime(0.04); };
    auto left = [&] { return std::count_if(paths.begin(), paths.end(), Exists); };

    ASSERT_TRUE(Helper().SyncOptionalPackage(std::vector<std::string>{}));
    EXPECT_EQ(left(), 4) << "0.12 s after the third file is over the 0.1 s budget";
    engine->Step(0.02f);
    EXPECT_EQ(left(), 1) << "the next frame's slice starts when it resumes";
    engine->Step(0.02f);
    EXPECT_EQ(left(), 0);
    ASSERT_TRUE(Finished());
    EXPECT_EQ(provider->states["drop"], OptionalTagState::None);
}

// A limit of zero stops the run after drop/a, leaving drop/b pending while the test makes its
// other calls. The run then breaks instead of finishing.
TEST_F(VorexSubPackageHelperTest, ALoadOfAFileBeingDeletedBreaksTheRunAndASecondStartIsRefused) {
    CatchExceptions();
    provider->states = {{"drop", OptionalTagState::Complete}, {"other", OptionalTagState::Complete}};
    const auto first = Give("drop", "drop/a");
    const auto second = Give("drop", "drop/b");
    Give("other", "other/c");
    Helper().SetDeleteLimitInAFrame(0);

    // Returns with the first file already deleted, because the routine runs at once up to its
    // first yield.
    ASSERT_TRUE(Helper().DeleteOptionalPackages(std::vector<std::string>{"drop"}));
    EXPECT_FALSE(Exists(first));
    // While it runs: neither a sync nor a second deletion may start (its start would unprotect the files).
    EXPECT_TRUE(Helper().SyncOptionalPackage(std::vector<std::string>{"drop"}));
    EXPECT_FALSE(Helper().DeleteOptionalPackages(std::vector<std::string>{"other"}));
    EXPECT_FALSE(Helper().DeleteOptionalPackages(std::nullopt));
    // A name outside the run has no effect; the next call gives the resource name of a pending
    // file, and that breaks the run. Names are given as in the records, not as full paths.
    Helper().CheckAndStopDeleteing("not/being/deleted");
    Helper().CheckAndStopDeleteing("drop/b");
    ASSERT_TRUE(Finished());

    EXPECT_TRUE(Exists(second));
    // A broken run doesn't reach the step that sets None, so the tag keeps its Delete mark. other
    // was refused before any change and is still Complete.
    EXPECT_EQ(provider->states["drop"], OptionalTagState::Delete);
    EXPECT_EQ(provider->states["other"], OptionalTagState::Complete);
    // Two refusals come first, then the break; the unrelated name adds no entry.
    EXPECT_EQ(Exceptions(), (std::vector<std::string>{VorexSubPackageHelper::kAnotherDeleting,
                                                      VorexSubPackageHelper::kAnotherDeleting,
                                                      VorexSubPackageHelper::kBreakByLoading}));
}

// The same break as by a load, but caused by a download request for the tag under deletion: drop/a
// is gone by then and drop/b survives.
TEST_F(VorexSubPackageHelperTest, ADownloadOfATagBeingDeletedBreaksTheRun) {
    CatchExceptions();
    provider->states = {{"drop", OptionalTagState::Complete}};
    Give("drop", "drop/a");
    const auto second = Give("drop", "drop/b");
    Helper().SetDeleteLimitInAFrame(0);
    ASSERT_TRUE(Helper().DeleteOptionalPackages(std::vector<std::string>{"drop"}));
    // Set by hand in place of the state the run gave it, since the provider's download call would
    // only record the tags.
    provider->states["drop"] = OptionalTagState::Process;
    ASSERT_TRUE(Helper().DownloadOptionalPackages(std::vector<std::string>{"drop"}));
    ASSERT_TRUE(Finished());
    EXPECT_TRUE(Exists(second));
    EXPECT_EQ(Exceptions(), std::vector<std::string>{VorexSubPackageHelper::kBreakByLoading});
}

// Both tags are in Process and not needed, so the last access of their files decides: the file
// used within the span stays, the older one goes.
TEST_F(VorexSubPackageHelperTest, WithTheAccessTimeCheckRecentlyUsedFilesOfATagInProcessStay) {
    provider->accessCheck = true;
    provider->states = {{"recent", OptionalTagState::Process}, {"old", OptionalTagState::Process}};
    const auto recent = Give("recent", "recent/a");
    const auto old = Give("old", "old/a");
    // The first entry is the access time, set two hours back; UTIME_OMIT in the second leaves the
    // modification time alone. So the file is old by access and still new by modification, which
    // shows that access counts.
    const timespec times[2] = {{::time(nullptr) - 2 * 3600, 0}, {0, UTIME_OMIT}};
    ASSERT_EQ(::utimensat(AT_FDCWD, old.c_str(), times, 0), 0);
    Helper().SetDeleteTimeSpan(std::chrono::hours(1));
    // With the negative span ignored, the limit remains one hour: old/a at two hours is past it,
    // and recent/a, written a moment ago, is within it.
    Helper().SetDeleteTimeSpan(std::chrono::hours(-1)); // ignored

    ASSERT_TRUE(Helper().SyncOptionalPackage(std::vector<std::string>{}));
    ASSERT_TRUE(Finished());
    EXPECT_TRUE(Exists(recent));
    EXPECT_FALSE(Exists(old));
    // A tag whose file was kept for recent use stays in Process; it doesn't move on to None as old
    // does.
    EXPECT_EQ(provider->states["recent"], OptionalTagState::Process);
    EXPECT_EQ(provider->states["old"], OptionalTagState::None);
}

TEST_F(VorexSubPackageHelperTest, TheHistoryFileGetsEachLineOnceAndPathsOutsideTheWritableFolderStay) {
    provider->states = {{"drop", OptionalTagState::Complete}};
    const std::string outside = Persistent() + "/../outside.bin";
    WriteFile(outside, "not ours");
    // The record climbs out of the writable folder through its name, so the helper has to judge
    // the resolved save path. It must refuse this file with kOutsideRoot and still delete drop/a
    // of the same tag.
    provider->files["drop"].push_back("../../outside.bin");
    const auto inside = Give("drop", "drop/a");
    // Placed before the runs, so that the error they log is captured.
    Platform::LogCapture log;

    Helper().Log("first");
    ASSERT_TRUE(Helper().SyncOptionalPackage(std::vector<std::string>{}));
    ASSERT_TRUE(Finished());
    Helper().Log("second");
    // Put back to Complete so that the second sync again finds a tag to delete and makes a full
    // second run.
    provider->states["drop"] = OptionalTagState::Complete;
    ASSERT_TRUE(Helper().SyncOptionalPackage(std::vector<std::string>{}));
    ASSERT_TRUE(Finished());

    EXPECT_TRUE(Exists(outside));
    EXPECT_FALSE(Exists(inside));
    EXPECT_TRUE(log.HasContaining(Platform::LogLevel::Error, VorexSubPackageHelper::kOutsideRoot));
    std::ifstream in(Outer(VorexSubPackageHelper::VorexDeleteAssetsLog));
    std::stringstream text;
    text << in.rdbuf();
    // Each line carries the prefix and appears once: the second run must append its own line
    // without writing the first again.
    EXPECT_EQ(text.str(), std::string(VorexSubPackageHelper::kLogPrefix) + "first\n" +
                              VorexSubPackageHelper::kLogPrefix + "second\n");
}

// The first case has the wrong loader type with subpackages on, the second the right type with
// subpackages off, so each has a single cause and its own message.
TEST_F(VorexSubPackageHelperTest, AHelperWithoutBundleSubpackagesIsClosedWithItsReason) {
    const std::pair<std::string, std::string> cases[] = {
        {R"({"assetLoaderType":1,"bundleLoaderSetting":{"useSubPackage":true}})",
         std::string(VorexSubPackageHelper::kWrongLoaderType) + "Resources" +
             VorexSubPackageHelper::kWrongLoaderTypeEnd},
        {R"({"assetLoaderType":0,"bundleLoaderSetting":{"useSubPackage":false}})",
         VorexSubPackageHelper::kSubPackageDisabled},
    };
    for (const auto& [settings, reason] : cases) {
        // SetUp already made an instance under settings that open it. Without this reset the cases
        // would go on with that one instead of reading the settings written next.
        VorexSubPackageHelper::ResetForTests();
        WriteSettings(settings);
        // Must exist before the first call of Helper() after the reset, or the logged reason could
        // be missed.
        Platform::LogCapture log;
        EXPECT_FALSE(Helper().IsOpened()) << reason;
        EXPECT_TRUE(log.HasContaining(Platform::LogLevel::Error, reason)) << reason;
        // An open helper accepts an empty list, as the tests above show, so the false here comes
        // from the helper being closed.
        EXPECT_FALSE(Helper().SyncOptionalPackage(std::vector<std::string>{}));
        EXPECT_FALSE(Helper().DownloadOptionalPackages(std::vector<std::string>{"a"}));
        EXPECT_FALSE(Helper().DeleteOptionalPackages(std::vector<std::string>{"a"}));
    }
}

} // namespace
} // namespace Vorex::Testing::AssetTest
