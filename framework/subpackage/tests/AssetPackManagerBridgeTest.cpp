/*
 * Drives the asset-pack bridge against Java host classes whose states and locations the tests set
 * and whose calls land in a journal, so that what the bridge returned can be held against what
 * reached the Java side. The bridge is one shared instance, so the mark file and the Java classes
 * are arranged before the Instance() call that is to meet them. Each test ends with
 * ExpectBalanced, as an early return that skips its detach would go unseen in the results alone.
 */
#include "framework/subpackage/pack/AssetPackManagerBridge.h"

#include <gtest/gtest.h>

#include <thread>

#include "framework/subpackage/tests/AssetPackFixture.h"

namespace {

using namespace Vorex::Testing::SubpackageTest;
using Platform::AssetPackHostClasses;
using Platform::LogLevel;

class AssetPackManagerBridgeTest : public AssetPackFixture {};

// Counts journal entries for one method of the observer class; entries are named class, dot,
// method, so the bare method name finds nothing.
std::size_t ObserverCalls(const std::string& method) {
    return Platform::Journal::Count(Platform::JavaBridge::kJournalFacility,
                                    std::string(AssetPackManagerBridge::kObserverClass) + "." + method);
}

TEST_F(AssetPackManagerBridgeTest, TheMarkFileInPersistentDataSwitchesTheObserversLog) {
    ASSERT_TRUE(AssetPackManagerBridge::Instance().IsValid());
    EXPECT_FALSE(AssetPackHostClasses::Observer().showLog);

    // The reset comes before the next Instance() call so that the bridge is set up anew and meets
    // the mark file; the flag checked above was taken without it.
    AssetPackManagerBridge::ResetForTests();
    WriteFile(persistent.Path() + "/" + AssetPackManagerBridge::kShowLogMarkFile, "");
    ASSERT_TRUE(AssetPackManagerBridge::Instance().IsValid());
    EXPECT_TRUE(AssetPackHostClasses::Observer().showLog);
    ExpectBalanced();
}

TEST_F(AssetPackManagerBridgeTest, TheListenerIsRegisteredOnceAndUnregisteredOnlyAfterARegister) {
    auto& bridge = AssetPackManagerBridge::Instance();
    // With no register before it, this call must stop inside the bridge, hence the count of 0 at
    // the observer.
    bridge.UnregisterListener();
    EXPECT_EQ(ObserverCalls("unregisterListener"), 0u);
    bridge.RegisterListener();
    bridge.RegisterListener();
    EXPECT_EQ(ObserverCalls("registerListener"), 1u);
    EXPECT_TRUE(AssetPackHostClasses::Observer().listening);
    bridge.UnregisterListener();
    // The repeat leaves the count at 1, so the first unregister also ended the bridge's registered
    // state.
    bridge.UnregisterListener();
    EXPECT_EQ(ObserverCalls("unregisterListener"), 1u);
    EXPECT_FALSE(AssetPackHostClasses::Observer().listening);
    ExpectBalanced();
}

TEST_F(AssetPackManagerBridgeTest, StatesAreReadForKnownPacksAndDefaultWithOneWarningForOthers) {
    AssetPackHostClasses::SetPackState("fast_follow_0", 3, 42);
    // Only fast_follow_0 was given a state. The other name still gets an entry, with status 0 and
    // progress 0, so callers can look up every name they asked for.
    auto states = AssetPackManagerBridge::Instance().GetAssetPackStateDict({"fast_follow_0", "fast_follow_1"});
    ASSERT_EQ(states.size(), 2u);
    EXPECT_EQ(states["fast_follow_0"].status, 3);
    EXPECT_EQ(states["fast_follow_0"].transferProgressPercentage, 42);
    EXPECT_EQ(states["fast_follow_1"].status, 0);
    EXPECT_EQ(states["fast_follow_1"].transferProgressPercentage, 0);
    EXPECT_EQ(log->Count(LogLevel::Warning), 1u);
    EXPECT_TRUE(log->Has(LogLevel::Warning, std::string(AssetPackManagerBridge::kStateMissingKey) + "fast_follow_1"));
    EXPECT_EQ(states["fast_follow_0"].ToString(), "Name:fast_follow_0 Type:3 TransferProgressPercentage:42");
    ExpectBalanced();
}

TEST_F(AssetPackManagerBridgeTest, OnlyAnInstalledPackHasALocation) {
    auto& bridge = AssetPackManagerBridge::Instance();
    // Both start filled so that a failed lookup must clear them; a caller reusing its variables
    // never keeps an earlier pack's paths.
    std::optional<std::string> path = "stale", assets = "stale";
    EXPECT_FALSE(bridge.GetPackLocation("fast_follow_0", path, assets));
    EXPECT_FALSE(path);
    EXPECT_FALSE(assets);

    AssetPackHostClasses::SetPackLocation("fast_follow_0", "/packs/ff0", "/packs/ff0/assets");
    EXPECT_TRUE(bridge.GetPackLocation("fast_follow_0", path, assets));
    EXPECT_EQ(path, "/packs/ff0");
    EXPECT_EQ(assets, "/packs/ff0/assets");
    ExpectBalanced();
}

TEST_F(AssetPackManagerBridgeTest, PackCommandsCarryTheNamesInOrder) {
    auto& bridge = AssetPackManagerBridge::Instance();
    // The names are out of alphabetical order, so sorting on the way would show. Fetch passes its
    // two names in one call, while RemovePacks makes one call for each name.
    bridge.Fetch({"b", "a"});
    bridge.Cancel({"a"});
    bridge.RemovePacks({"a", "b"});
    EXPECT_EQ(PackCalls("fetch"), (std::vector<std::vector<std::string>>{{"b", "a"}}));
    EXPECT_EQ(PackCalls("cancel"), (std::vector<std::vector<std::string>>{{"a"}}));
    EXPECT_EQ(PackCalls("removePack"), (std::vector<std::vector<std::string>>{{"a"}, {"b"}}));
    ExpectBalanced();
}

TEST_F(AssetPackManagerBridgeTest, WithoutTheJavaClassesNothingThrowsAndEveryFailureIsLogged) {
    // Both failures are set up before Instance(), because the observer has to be absent already
    // when the bridge is made.
    Platform::JavaBridge::UnregisterClass(AssetPackManagerBridge::kObserverClass);
    Platform::JavaBridge::FailNext(AssetPackManagerBridge::kArrayList, "<init>");
    auto& bridge = AssetPackManagerBridge::Instance();
    EXPECT_FALSE(bridge.IsValid());
    EXPECT_TRUE(bridge.HasAssetPackManager());
    EXPECT_TRUE(log->Has(LogLevel::Error, AssetPackManagerBridge::kNoObserver));

    bridge.Fetch({"a"}); // the list fails to be made
    EXPECT_TRUE(log->Has(LogLevel::Error, AssetPackManagerBridge::kFetchNoList));
    EXPECT_NO_THROW(bridge.RegisterListener());
    EXPECT_NO_THROW(bridge.SetAllowCarrierDataNetworkDownload(true));
    auto states = bridge.GetAssetPackStateDict({"a"});
    // at() throws for an absent name, whereas operator[] would insert a default entry with the
    // expected status and hide the gap.
    EXPECT_EQ(states.at("a").status, 0);
    ExpectBalanced();
}

TEST_F(AssetPackManagerBridgeTest, CallsFromAWorkerThreadAttachAndDetachInPairs) {
    AssetPackHostClasses::SetPackState("p", 4, 100);
    AssetPackHostClasses::SetPackLocation("p", "/x", "/x/assets");
    (void)AssetPackManagerBridge::Instance(); // made on the main thread, as the extractor does
    // Both baselines are taken after the bridge exists, so whatever it holds for itself is not
    // counted against the worker.
    const auto before = Platform::AndroidJNI::TotalAttaches();
    const int handles = Platform::JavaBridge::TotalOpenHandles();
    std::thread worker([] {
        auto& bridge = AssetPackManagerBridge::Instance();
        std::optional<std::string> path, assets;
        bridge.GetPackLocation("p", path, assets);
        bridge.GetAssetPackStateDict({"p"});
        bridge.Cancel({"p"});
        bridge.RemovePack("p");
    });
    // The thread must have ended before the counts are read, since ThreadsEndedAttached concerns
    // finished threads.
    worker.join();
    EXPECT_GT(Platform::AndroidJNI::TotalAttaches(), before); // a worker really attaches
    EXPECT_EQ(Platform::AndroidJNI::ThreadsEndedAttached(), 0);
    EXPECT_EQ(Platform::JavaBridge::TotalOpenHandles(), handles); // lists, maps, states and locations released
    ExpectBalanced();
}

} // namespace
