// The game's update service: the lifecycle events it records, its callback lists and what it does at finish.
#include <gtest/gtest.h>

#include "client/shell/hotfix/TarselHotfixService.h"
#include "client/shell/tests/CodeTestSupport.h"
#include "framework/asset/tests/RecordingLoader.h"
#include "platform/engine/Engine.h"
#include "platform/journal/Journal.h"
#include "platform/sdk/Attribution.h"
#include "platform/testing/TempFolder.h"

namespace Vorex::Shell::Testing {
namespace {

using Platform::Journal;
namespace AT = Vorex::Testing::AssetTest;

// Gathers the argument list of each recorded "Track" call: the event name first, then its JSON
// text. The journal keeps entries until Journal::Reset, so a second call in the same test returns
// the earlier events again along with any new ones.
std::vector<std::vector<std::string>> Tracks() {
    std::vector<std::vector<std::string>> out;
    for (const auto& entry : Journal::Find(Platform::AnalyticsSdk::kJournalFacility, "Track"))
        out.push_back(entry.args);
    return out;
}

class HotfixAdapterTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // Cleared before the engine is built, so entries left by earlier tests cannot reach the
        // exact comparisons on Tracks().
        Journal::Reset();
        Platform::EngineOptions options;
        options.app.persistentDataPath = m_dir.Path();
        m_engine = std::make_unique<Platform::Engine>(options);
    }
    void TearDown() override {
        // The engine goes before the journal is cleared, so whatever its shutdown might record is
        // wiped as well.
        m_engine.reset();
        Journal::Reset();
        ShellTest::TearDown();
    }
    // Declared ahead of m_engine because members are destroyed in reverse order: the folder that
    // holds the persistent data outlives the engine using it.
    Vorex::Testing::TempFolder m_dir;
    std::unique_ptr<Platform::Engine> m_engine;
};

TEST_F(HotfixAdapterTest, RecordsEachDownloadAndUnpackMilestone) {
    TarselHotfixService service;
    service.RegistCallbacks();
    // Two addresses go in, but the expected event carries just the first one as its url.
    service.InvokeOnDownloadStart(std::vector<std::string>{"http://a/p.zip", "http://b/p.zip"});
    service.InvokeOnDownloadSuc(std::vector<std::string>{"http://a/p.zip"}, 1200);
    // The values after the list are joined to the callback's name with a comma and a space, so
    // 2.5, "timeout" and 7 give "OnDownloadFail, 2.5, timeout, 7".
    service.InvokeOnDownloadFail(std::vector<std::string>{"http://a/p.zip"}, 2.5, std::string("timeout"), 7);
    service.InvokeOnUnzipStart(std::string("2"));
    service.InvokeOnUnzipFail(std::string("2"), std::string("a.txt"), std::string("crc"), 3);
    // Starting or failing an unpack leaves the flag down; the successful unpack on the next line
    // raises it.
    EXPECT_FALSE(service.NeedReload());
    service.InvokeOnUnzipSuc(std::string("2"), 40);
    EXPECT_TRUE(service.NeedReload());
    // The silent ones.
    service.InvokeOnPatchStart(std::string("2"));
    // Both silent calls run before the comparison below, so an event from either would show up as
    // a seventh entry.
    service.InvokeOnCheckAndFinishLastHotfixFail(std::string("1"), std::string("e"), 1);
    EXPECT_EQ(Tracks(),
              (std::vector<std::vector<std::string>>{
                  {"gameUpdateAssetBegin", R"({"msg":"OnDownloadStart","url":"http://a/p.zip"})"},
                  {"gameUpdateAssetSuccess", R"({"msg":"OnDownloadSuc, 1200","url":"http://a/p.zip"})"},
                  {"gameUpdateAssetError", R"({"msg":"OnDownloadFail, 2.5, timeout, 7","url":"http://a/p.zip"})"},
                  {"gameResDecBegin", R"({"msg":"OnUnzipStart, 2"})"},
                  {"gameResDecError", R"({"msg":"OnUnzipFail, 2, a.txt, crc, 3"})"},
                  {"gameResDecSuccess", R"({"msg":"OnUnzipSuc, 2, 40"})"},
              }));
    service.UnregistCallbacks();
    service.InvokeOnDownloadStart(std::vector<std::string>{"http://a/p.zip"});
    // Still the six events from above: the download start after unregistering added none.
    EXPECT_EQ(Tracks().size(), 6u);
}

TEST_F(HotfixAdapterTest, FinishWithoutUnpackRecordsOnlyTheEnd) {
    TarselHotfixService service;
    service.RegistCallbacks();
    std::vector<std::string> order;
    int key = 0;
    // A handler pairs an address with a callable. The address of a local variable is enough, as
    // its value is not used here.
    service.RegistOnFinish(TarselHotfixService::FinishHandler(&key, [&] { order.push_back("finish handler"); }));
    service.OnFinish();
    EXPECT_EQ(order, std::vector<std::string>{"finish handler"});
    // NeedReload was never raised, so there is no "loadingComplete" event ahead of this one,
    // unlike in the reload test below.
    EXPECT_EQ(Tracks(), (std::vector<std::vector<std::string>>{{"hotUpdateComplete", R"({"hotUpdateComplete":""})"}}));
    // The handlers are gone after finish.
    service.InvokeOnUnzipSuc(std::string("2"), 1);
    // The same call raised the flag in the first test. Here it stays down because OnFinish has
    // dropped what RegistCallbacks registered.
    EXPECT_FALSE(service.NeedReload());
}

class HotfixAdapterReloadTest : public CodePackageTest {};

TEST_F(HotfixAdapterReloadTest, FinishAfterAnUnpackReinitialisesOnceAfterTheHandler) {
    AT::RecordedBuilders builders;
    // Must come before BuildAndStart, so that the loader created during the start is a recording
    // one whose calls can be counted afterwards.
    AT::FillLoaderBuilders(builders);
    BuildAndStart({}, "1", R"({"assetLoaderType":0})");
    // An ASSERT, since builders.Last() below needs a loader to have been built.
    ASSERT_EQ(builders.built.size(), 1u);
    // Drops what the start itself recorded, leaving just the events of OnFinish to be counted.
    Journal::Reset();
    TarselHotfixService service;
    // Takes the place of a successful unpack, so the test needs neither RegistCallbacks nor an
    // unzip event.
    service.SetNeedReload(true);
    service.OnFinish(); // no finish handler registered: the other steps still run
    const auto& calls = builders.Last()->calls;
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "ReInit()"), 1); // the catalogues re-initialised once
    const auto tracks = Tracks();
    ASSERT_EQ(tracks.size(), 2u);
    EXPECT_EQ(tracks[0][0], "loadingComplete");
    // The duration differs from run to run, so the test looks for the key and not for a whole
    // text.
    EXPECT_NE(tracks[0][1].find("\"loading_duration\":"), std::string::npos);
    EXPECT_EQ(tracks[1][0], "hotUpdateComplete");
}

TEST_F(HotfixAdapterTest, CallbackListsRegistAndUnregist) {
    TarselHotfixService service;
    std::vector<std::string> seen;
    int a = 0, b = 0;
    // Each handler writes its own letter and the first of the two counts, so a call with 1 and 2
    // adds "a1". The distinct addresses &a and &b tell the two handlers apart when one is
    // unregistered.
    const TarselHotfixService::ProcessHandler first(
        &a, [&](auto, std::int64_t c, std::int64_t) { seen.push_back("a" + std::to_string(c)); });
    const TarselHotfixService::ProcessHandler second(
        &b, [&](auto, std::int64_t c, std::int64_t) { seen.push_back("b" + std::to_string(c)); });
    service.OnProcess(Framework::Hotfix::HotfixStep::Download, 0, 1); // nothing registered: nothing happens
    service.RegistOnProcess(first);
    service.RegistOnProcess(second);
    service.OnProcess(Framework::Hotfix::HotfixStep::Download, 1, 2);
    service.UnregistOnProcess(first);
    service.OnProcess(Framework::Hotfix::HotfixStep::Download, 2, 2);
    // "a1" before "b1" shows that handlers run in the order they were registered; "b2" alone shows
    // that removing the first left the second in place.
    EXPECT_EQ(seen, (std::vector<std::string>{"a1", "b1", "b2"}));
}

} // namespace
} // namespace Vorex::Shell::Testing
