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
#include "framework/asset/registration/SubpackageDownloadServiceBuilder.h"
#include "framework/asset/tests/AssetFixture.h"
#include "framework/core/filesystem/OuterPackage.h"
#include "platform/log/Log.h"
#include "platform/testing/Files.h"

namespace Vorex::Testing::AssetTest {
namespace {

using Framework::Asset::IOptionalPackageHelperProvider;
using Framework::Asset::OptionalTagState;
using Framework::Asset::ResFileList;
using Framework::Asset::VorexSubPackageHelper;
using Framework::Asset::Subpackage::SubPackageOtherInfo;
using Framework::Asset::Subpackage::SubPackageResFileInfo;

// Collects the log's lines while it lives.
class LogCapture {
public:
    LogCapture()
        : m_id(Platform::Log::AddSink([this](const Platform::LogEntry& e) { m_lines.push_back(e.message); })) {}
    ~LogCapture() { Platform::Log::RemoveSink(m_id); }
    bool Contains(const std::string& part) const {
        return std::any_of(m_lines.begin(), m_lines.end(),
                           [&](const std::string& line) { return line.find(part) != std::string::npos; });
    }

private:
    std::vector<std::string> m_lines;
    int m_id;
};

class TableProvider : public IOptionalPackageHelperProvider {
public:
    std::map<std::string, OptionalTagState> states;
    std::map<std::string, std::vector<std::string>> files; // tag -> resource names
    std::set<std::string> inner, cached;
    bool accessCheck = false;
    std::vector<std::vector<std::string>> downloads;
    std::vector<std::pair<std::string, OptionalTagState>> changes;
    std::function<void()> onDelete; // slow work of a delete, for the budget

    bool EnableAccessTimeCheck() override { return accessCheck; }
    std::optional<std::vector<std::string>> GetAllOptionalTags() override {
        std::vector<std::string> tags;
        for (auto& [tag, state] : states)
            tags.push_back(tag);
        return tags;
    }
    OptionalTagState GetOptionalTagState(const std::string& tag) override { return states[tag]; }
    std::optional<ResFileList> GetResFilesInTag(const std::string& tag) override {
        ResFileList list;
        for (const auto& name : files[tag])
            list.push_back(std::make_shared<SubPackageOtherInfo>(name, 0, 1, "chunk", 0));
        return list;
    }
    bool IsInInner(const SubPackageResFileInfo& f) override { return inner.count(f.ResName) > 0; }
    bool IsInCache(const SubPackageResFileInfo& f) override { return cached.count(f.ResName) > 0; }
    void DisposeTagData(const std::string&) override {}
    void ChangeTagState(const std::string& tag, OptionalTagState state) override {
        states[tag] = state;
        changes.emplace_back(tag, state);
    }
    std::optional<std::vector<std::string>> GetResFileTags(const std::string& resFile) override {
        std::vector<std::string> tags;
        for (auto& [tag, names] : files)
            if (std::find(names.begin(), names.end(), resFile) != names.end())
                tags.push_back(tag);
        return tags;
    }
    void DownloadSubpackageBundles(Framework::Asset::SubpackageProgressCallback,
                                   const std::vector<std::string>& tags) override {
        downloads.push_back(tags);
    }
    void Delete(const std::string& filePath) override {
        std::filesystem::remove(filePath);
        if (onDelete)
            onDelete();
    }
    void StartRoutine(Platform::Routine routine) override {
        Platform::StartRoutine(Core::VorexCore::InstancePtr(), std::move(routine));
    }
    std::string GetSavePath(SubPackageResFileInfo& info) override { return info.SavePath(); }
};

class VorexSubPackageHelperTest : public AssetFixture {
protected:
    void SetUp() override {
        AssetFixture::SetUp();
        StartPackages();
        // Save paths of resource records go through the bridges, as when the asset manager starts subpackages.
        Framework::Asset::SubpackageDownloadServiceBuilder::Regist();
        WriteSettings(
            R"({"assetLoaderType":0,"bundleLoaderSetting":{"useSubPackage":true,"enableAssetsDeleteLog":true}})");
        provider = std::make_shared<TableProvider>();
        Helper().SetProvider(provider);
    }

    static VorexSubPackageHelper& Helper() { return VorexSubPackageHelper::Instance(); }

    std::string Give(const std::string& tag, const std::string& name) {
        provider->files[tag].push_back(name);
        WriteFile(Outer(name), "data of " + name);
        return Outer(name);
    }
    static bool Exists(const std::string& path) { return std::filesystem::exists(path); }
    std::vector<std::string> Exceptions() { return exceptions; }
    void CatchExceptions() {
        Helper().RegisterDeleteExceptionCallback([this](const std::exception& e) { exceptions.push_back(e.what()); });
    }
    bool Finished() {
        return StepUntil([] { return !Helper().IsDeleting(); });
    }

    std::shared_ptr<TableProvider> provider;
    std::vector<std::string> exceptions;
};

TEST_F(VorexSubPackageHelperTest, SyncDownloadsNeededTagsAndDeletesTheRestSparingSharedAndBuiltInFiles) {
    provider->states = {{"keep", OptionalTagState::Complete},
                        {"want", OptionalTagState::None},
                        {"drop", OptionalTagState::Complete},
                        {"spare", OptionalTagState::Process},
                        {"gone", OptionalTagState::None}};
    const auto own = Give("drop", "drop/own.bin");
    const auto sharedWithGone = Give("drop", "shared/gone.bin");
    provider->files["gone"].push_back("shared/gone.bin");
    const auto sharedWithComplete = Give("drop", "shared/keep.bin");
    provider->files["keep"].push_back("shared/keep.bin");
    const auto sharedWithWanted = Give("drop", "shared/want.bin");
    provider->files["want"].push_back("shared/want.bin");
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
    EXPECT_TRUE(Helper().SyncOptionalPackage(std::nullopt));
    Helper().SetDeleteLimitInAFrame(-1);
    EXPECT_EQ(Helper().DeleteLimitInAFrame(), 0.0f);

    ASSERT_TRUE(Helper().SyncOptionalPackage(std::vector<std::string>{}));
    auto left = [&] { return std::count_if(paths.begin(), paths.end(), Exists); };
    EXPECT_EQ(left(), 3); // the routine runs up to its first yield at once
    for (long expected = 2; expected >= 0; --expected) {
        engine->Step(0.02f);
        EXPECT_EQ(left(), expected);
    }
    ASSERT_TRUE(Finished());
    EXPECT_EQ(provider->states["drop"], OptionalTagState::None);
}

TEST_F(VorexSubPackageHelperTest, EachFrameDeletesUntilItsRealTimeBudgetIsSpent) {
    provider->states = {{"drop", OptionalTagState::Complete}};
    std::vector<std::string> paths;
    for (int i = 0; i < 7; ++i)
        paths.push_back(Give("drop", "drop/f" + std::to_string(i)));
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

TEST_F(VorexSubPackageHelperTest, ALoadOfAFileBeingDeletedBreaksTheRunAndASecondStartIsRefused) {
    CatchExceptions();
    provider->states = {{"drop", OptionalTagState::Complete}, {"other", OptionalTagState::Complete}};
    const auto first = Give("drop", "drop/a");
    const auto second = Give("drop", "drop/b");
    Give("other", "other/c");
    Helper().SetDeleteLimitInAFrame(0);

    ASSERT_TRUE(Helper().DeleteOptionalPackages(std::vector<std::string>{"drop"}));
    EXPECT_FALSE(Exists(first));
    // While it runs: neither a sync nor a second deletion may start (its start would unprotect the files).
    EXPECT_TRUE(Helper().SyncOptionalPackage(std::vector<std::string>{"drop"}));
    EXPECT_FALSE(Helper().DeleteOptionalPackages(std::vector<std::string>{"other"}));
    EXPECT_FALSE(Helper().DeleteOptionalPackages(std::nullopt));
    Helper().CheckAndStopDeleteing("not/being/deleted");
    Helper().CheckAndStopDeleteing("drop/b");
    ASSERT_TRUE(Finished());

    EXPECT_TRUE(Exists(second));
    EXPECT_EQ(provider->states["drop"], OptionalTagState::Delete);
    EXPECT_EQ(provider->states["other"], OptionalTagState::Complete);
    EXPECT_EQ(Exceptions(), (std::vector<std::string>{VorexSubPackageHelper::kAnotherDeleting,
                                                      VorexSubPackageHelper::kAnotherDeleting,
                                                      VorexSubPackageHelper::kBreakByLoading}));
}

TEST_F(VorexSubPackageHelperTest, ADownloadOfATagBeingDeletedBreaksTheRun) {
    CatchExceptions();
    provider->states = {{"drop", OptionalTagState::Complete}};
    Give("drop", "drop/a");
    const auto second = Give("drop", "drop/b");
    Helper().SetDeleteLimitInAFrame(0);
    ASSERT_TRUE(Helper().DeleteOptionalPackages(std::vector<std::string>{"drop"}));
    provider->states["drop"] = OptionalTagState::Process;
    ASSERT_TRUE(Helper().DownloadOptionalPackages(std::vector<std::string>{"drop"}));
    ASSERT_TRUE(Finished());
    EXPECT_TRUE(Exists(second));
    EXPECT_EQ(Exceptions(), std::vector<std::string>{VorexSubPackageHelper::kBreakByLoading});
}

TEST_F(VorexSubPackageHelperTest, WithTheAccessTimeCheckRecentlyUsedFilesOfATagInProcessStay) {
    provider->accessCheck = true;
    provider->states = {{"recent", OptionalTagState::Process}, {"old", OptionalTagState::Process}};
    const auto recent = Give("recent", "recent/a");
    const auto old = Give("old", "old/a");
    const timespec times[2] = {{::time(nullptr) - 2 * 3600, 0}, {0, UTIME_OMIT}};
    ASSERT_EQ(::utimensat(AT_FDCWD, old.c_str(), times, 0), 0);
    Helper().SetDeleteTimeSpan(std::chrono::hours(1));
    Helper().SetDeleteTimeSpan(std::chrono::hours(-1)); // ignored

    ASSERT_TRUE(Helper().SyncOptionalPackage(std::vector<std::string>{}));
    ASSERT_TRUE(Finished());
    EXPECT_TRUE(Exists(recent));
    EXPECT_FALSE(Exists(old));
    EXPECT_EQ(provider->states["recent"], OptionalTagState::Process);
    EXPECT_EQ(provider->states["old"], OptionalTagState::None);
}

TEST_F(VorexSubPackageHelperTest, TheHistoryFileGetsEachLineOnceAndPathsOutsideTheWritableFolderStay) {
    provider->states = {{"drop", OptionalTagState::Complete}};
    const std::string outside = Persistent() + "/../outside.bin";
    WriteFile(outside, "not ours");
    provider->files["drop"].push_back("../../outside.bin");
    const auto inside = Give("drop", "drop/a");
    LogCapture log;

    Helper().Log("first");
    ASSERT_TRUE(Helper().SyncOptionalPackage(std::vector<std::string>{}));
    ASSERT_TRUE(Finished());
    Helper().Log("second");
    provider->states["drop"] = OptionalTagState::Complete;
    ASSERT_TRUE(Helper().SyncOptionalPackage(std::vector<std::string>{}));
    ASSERT_TRUE(Finished());

    EXPECT_TRUE(Exists(outside));
    EXPECT_FALSE(Exists(inside));
    EXPECT_TRUE(log.Contains(VorexSubPackageHelper::kOutsideRoot));
    std::ifstream in(Outer(VorexSubPackageHelper::VorexDeleteAssetsLog));
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), std::string(VorexSubPackageHelper::kLogPrefix) + "first\n" +
                              VorexSubPackageHelper::kLogPrefix + "second\n");
}

TEST_F(VorexSubPackageHelperTest, AHelperWithoutSubpackagesIsClosed) {
    VorexSubPackageHelper::ResetForTests();
    WriteSettings(R"({"assetLoaderType":0,"bundleLoaderSetting":{"useSubPackage":false}})");
    LogCapture log;
    EXPECT_FALSE(Helper().IsOpened());
    EXPECT_TRUE(log.Contains(VorexSubPackageHelper::kSubPackageDisabled));
    EXPECT_FALSE(Helper().SyncOptionalPackage(std::vector<std::string>{}));
    EXPECT_FALSE(Helper().DownloadOptionalPackages(std::vector<std::string>{"a"}));
    EXPECT_FALSE(Helper().DeleteOptionalPackages(std::vector<std::string>{"a"}));
}

} // namespace
} // namespace Vorex::Testing::AssetTest
