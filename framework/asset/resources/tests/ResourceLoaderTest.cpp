// The resources-folder loader over a real built-in package: shared requests, the in-flight cap, the cache and
// its collection, scenes that are not loaded, and the facade's key rule in resources mode.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/asset/catalogue/tests/CatalogueFixture.h"
#include "framework/asset/manager/AssetDumpHelper.h"
#include "framework/asset/resources/ResourceLoader.h"
#include "framework/asset/tests/AssetFixture.h"
#include "framework/core/filesystem/OuterPackage.h"
#include "platform/bundles/AssetBundle.h"
#include "platform/bundles/ResourcesFolder.h"
#include "platform/journal/Journal.h"

namespace Vorex::Testing::AssetTest {
namespace {

using Vorex::Tools::ContentBuilder::PackageDescription;
using Vorex::Tools::ContentBuilder::RawEntry;

// The base type, so that a request accepts whatever kind of object the folder makes for the file.
const Type kObject = typeid(Platform::Object);

// Gives each test a package of small resources, a loader with a chosen cap and a record of
// callback results in the order they arrived.
class ResourceLoaderTest : public AssetFixture {
protected:
    void SetUp() override {
        AssetFixture::SetUp();
        PackageDescription description;
        // Each file's content is its own name, so a test can tell from the text which file was
        // loaded. The folder and upper-case names serve the key rule test.
        for (const char* name : {"bag.png", "ui/sword.png", "Shield.png", "config.json"})
            description.rawEntries.push_back(RawEntry{std::string("resources/") + name, Bytes(name)});
        // Twelve items are one more than a cap of 10 admits at once. The tests request them
        // without the .bytes extension.
        for (int i = 0; i < 12; ++i)
            description.rawEntries.push_back(RawEntry{"resources/item" + std::to_string(i) + ".bytes", Bytes("x")});
        BuildPackage(description);
        InitPackages();
    }
    void TearDown() override {
        // The facade test never calls Make, so there may be no loader here. Disposing comes before
        // the base teardown, so the loader stops receiving updates while the fixture still stands.
        if (loader)
            loader->Dispose();
        AssetFixture::TearDown();
    }

    // Each test calls this at most once: TearDown disposes only the loader held at the end, so
    // replacing one would leave the first registered.
    ResourceLoader& Make(std::int32_t maxLoadingNum = 10) {
        auto setting = std::make_shared<ResourceLoaderSetting>();
        setting->MaxLoadingNum = maxLoadingNum;
        loader = std::make_unique<ResourceLoader>(setting);
        return *loader;
    }

    // Requests `path` and records the reference (or null) and the parameter of its callback.
    void Request(const std::string& path, int param) {
        loader->LoadAssetAsync(
            path, kObject,
            [this](const std::shared_ptr<IAssetRef>& assetRef, const std::any& p) {
                results.push_back({assetRef, std::any_cast<int>(p)});
            },
            param);
    }

    struct Result {
        std::shared_ptr<IAssetRef> assetRef;
        int param;
    };
    std::unique_ptr<ResourceLoader> loader;
    std::vector<Result> results;
};

TEST_F(ResourceLoaderTest, SharesOneRequestPerPathAndAnswersCachedPathsInsideTheCall) {
    Make();
    Request("bag.png", 1);
    // Joins the pending task of the first request, so two callbacks wait on one engine load and
    // both counts below stay at 1.
    Request("bag.png", 2);
    EXPECT_EQ(loader->ParallelLoadCount(), 1);
    EXPECT_EQ(loader->PendingCount(), 1u);
    ASSERT_TRUE(StepUntil([&] { return results.size() == 2; }));
    EXPECT_EQ(results[0].param, 1);
    EXPECT_EQ(results[1].param, 2);
    ASSERT_TRUE(results[0].assetRef);
    // Both callbacks get the very same reference, so a Retain by one holder is seen by the other.
    EXPECT_EQ(results[0].assetRef, results[1].assetRef);
    EXPECT_EQ(results[0].assetRef->AssetPath(), "bag.png");
    EXPECT_EQ(std::dynamic_pointer_cast<Platform::TextAsset>(results[0].assetRef->AssetObject())->text(), "bag.png");
    EXPECT_EQ(loader->ParallelLoadCount(), 0);

    Request("bag.png", 3); // cached: inside the call
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[2].assetRef, results[0].assetRef);
}

TEST_F(ResourceLoaderTest, CapAdmitsOneOverAndRefillsOnlyWhenARunningLoadFinished) {
    Make(10);
    for (int i = 0; i < 12; ++i)
        Request("item" + std::to_string(i), i);
    // Requests 0 to 10 see counts of 0 to 10, none above the cap, and start. Request 11 sees 11
    // and waits, but is still counted as pending.
    EXPECT_EQ(loader->ParallelLoadCount(), 11);
    EXPECT_EQ(loader->PendingCount(), 12u);

    ASSERT_TRUE(StepUntil([&] { return !results.empty(); }));
    // The eleven running loads finished in one pass; the waiting one started in the same pass.
    EXPECT_EQ(results.size(), 11u);
    EXPECT_EQ(loader->ParallelLoadCount(), 1);
    ASSERT_TRUE(StepUntil([&] { return results.size() == 12; }));
    EXPECT_EQ(results.back().param, 11);
    EXPECT_EQ(loader->ParallelLoadCount(), 0);
}

TEST_F(ResourceLoaderTest, WaitingLoadStaysQueuedWhileNothingFinishes) {
    Make(1);
    // The count is 0 here and 1 for the next request; neither is above the cap of 1, so both
    // start.
    Request("item0", 0);
    Request("item1", 1);
    Request("item2", 2); // the count (2) is above the cap: waits
    EXPECT_EQ(loader->ParallelLoadCount(), 2);
    ASSERT_TRUE(StepUntil([&] { return results.size() == 2; }));
    // Refills stop at the cap: one start for the waiting load.
    EXPECT_EQ(loader->ParallelLoadCount(), 1);
    ASSERT_TRUE(StepUntil([&] { return results.size() == 3; }));
}

TEST_F(ResourceLoaderTest, LoadsStartedPastTheQueueStillFinishInRequestOrder) {
    Make(1);
    for (int i = 0; i < 4; ++i)
        Request("item" + std::to_string(i), i); // 0 and 1 start, 2 and 3 wait
    ASSERT_TRUE(StepUntil([&] { return results.size() == 2; }));
    EXPECT_EQ(loader->ParallelLoadCount(), 1); // 2 refilled up to the cap
    Request("item4", 4);                       // at the cap: starts at once, ahead of the waiting 3
    EXPECT_EQ(loader->ParallelLoadCount(), 2);
    ASSERT_TRUE(StepUntil([&] { return results.size() == 5; }));
    std::vector<int> order;
    for (const auto& r : results)
        order.push_back(r.param);
    // When 4 was requested the count was 1, not above the cap, so it started beside 2. Should 2
    // finish alone, the count falls from 2 to 1, which is not below the cap, so 3 still waits for
    // 4. Should both finish in one pass, they are reported in request order and 3 starts
    // afterwards.
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 4, 3}));
}

TEST_F(ResourceLoaderTest, NoCapStartsEveryRequest) {
    // A cap of 0 turns the queue branch off, so all twelve start directly.
    Make(0);
    for (int i = 0; i < 12; ++i)
        Request("item" + std::to_string(i), i);
    EXPECT_EQ(loader->ParallelLoadCount(), 12);
    ASSERT_TRUE(StepUntil([&] { return results.size() == 12; }));
}

TEST_F(ResourceLoaderTest, UnretainedEntriesLeaveTheCacheWithinThirtyFrames) {
    Make();
    auto kept = loader->LoadAsset("bag.png", kObject);
    // Holding the pointer is not a Retain: the count stays 0 and the entry is still collected.
    // Keeping it alive also means that the entry loaded at the end cannot get the same address,
    // which makes the last comparison meaningful.
    auto dropped = loader->LoadAsset("config.json", kObject);
    ASSERT_TRUE(kept && dropped);
    kept->Retain();
    EXPECT_EQ(loader->GetAssetInCache("config.json"), dropped);
    // The loader is new, so its collector counts from 0 and the last of these 30 steps does the
    // collecting.
    for (int frame = 0; frame < DefaultResourceCollector::kCollectInterval; ++frame)
        engine->Step(0.02f);
    EXPECT_EQ(loader->GetAssetInCache("config.json"), nullptr);
    EXPECT_EQ(loader->GetAssetInCache("bag.png"), kept);
    // A later request loads it again, as a new entry.
    EXPECT_NE(loader->LoadAsset("config.json", kObject), dropped);
}

TEST_F(ResourceLoaderTest, CacheLookupUsesTheLowerCasedFileNameAndNeverLoads) {
    Make();
    // The resource exists but has not been loaded yet, so a null here shows that the lookup does
    // not load.
    EXPECT_EQ(loader->GetAssetInCache("bag.png"), nullptr);
    auto bag = loader->LoadAsset("bag.png", kObject);
    EXPECT_EQ(loader->GetAssetInCache("UI/Icons/Bag.png"), bag);
    EXPECT_EQ(loader->GetAssetInCache("UI\\Bag.PNG"), bag);
    // The extension is part of the key, so the bare name does not match bag.png.
    EXPECT_EQ(loader->GetAssetInCache("bag"), nullptr);
}

TEST_F(ResourceLoaderTest, MissingResourcesLogAndGiveNull) {
    Make();
    EXPECT_EQ(loader->LoadAsset("nothing.png", kObject), nullptr);
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error, std::string(ResourceLoader::kAssetNotFound) + "nothing.png"));
    EXPECT_EQ(loader->GetAssetStatus("nothing.png", kObject), LocalAssetStatus::NonExistent);
    // This check loads bag.png as a side effect, which is the one cached entry counted at the end.
    EXPECT_EQ(loader->GetAssetStatus("bag.png", kObject), LocalAssetStatus::Ready);
    // A type the resources folder does not make is not found either.
    EXPECT_EQ(loader->LoadAsset("shield.png", typeid(Platform::AssetBundle)), nullptr);

    log.Clear();
    // A failed asynchronous load still answers: the callback gets a null reference together with
    // its own parameter.
    Request("lost.png", 7);
    ASSERT_TRUE(StepUntil([&] { return results.size() == 1; }));
    EXPECT_EQ(results[0].assetRef, nullptr);
    EXPECT_EQ(results[0].param, 7);
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error, std::string(ResourceLoader::kAssetNotFound) + "lost.png"));
    EXPECT_EQ(loader->CachedCount(), 1u); // bag.png only
}

TEST_F(ResourceLoaderTest, ThrowingCallbackIsLoggedAndTheNextStillRuns) {
    Make();
    loader->LoadAssetAsync(
        "bag.png", kObject, [](const auto&, const auto&) { throw std::runtime_error("boom"); }, 0);
    // Waits on the same task as the throwing callback and was added after it, so it runs only if
    // the exception is held back from the loop over the callbacks.
    Request("bag.png", 2);
    ASSERT_TRUE(StepUntil([&] { return results.size() == 1; }));
    // Either log level is accepted; what matters is that the message was kept.
    EXPECT_TRUE(log.HasContaining(Platform::LogLevel::Error, "boom") ||
                log.HasContaining(Platform::LogLevel::Exception, "boom"));
}

TEST_F(ResourceLoaderTest, UnloadOfASceneNotLoadedCallsBackAtOnce) {
    Make();
    std::vector<std::tuple<bool, float, int>> calls;
    auto record = [&](bool done, float progress, const std::any& p) {
        calls.emplace_back(done, progress, std::any_cast<int>(p));
    };
    loader->UnloadSceneAsync("Nowhere", record, 5);
    // No open scene has this handle, so the lookup gives no operation, just as the unknown name
    // does above. Both calls end in the branch of RunUnload that answers directly.
    loader->UnloadSceneAsync(987654, "Nowhere", record, 6);
    // No frame was stepped in between, so two records prove that the callbacks ran inside the
    // calls.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], std::make_tuple(true, 1.0f, 5));
    EXPECT_EQ(calls[1], std::make_tuple(true, 1.0f, 6));
    EXPECT_FALSE(loader->IsSceneLoaded("Nowhere"));
}

TEST_F(ResourceLoaderTest, BundleOnlyCallsAndAssetLevels) {
    Make();
    EXPECT_THROW(loader->AddBundleToFreeWhitelist("ui"), std::logic_error);
    // Levels are off in the default setting, so the call logs an error and changes nothing.
    loader->SetAssetLevel(std::string("high"));
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error, ResourceLoader::kAssetLevelDisabled));
    EXPECT_TRUE(loader->IsAssetCached("anything"));

    // Clears earlier entries, so the count below covers only the UnloadAsset call of this test.
    Platform::Journal::Clear();
    loader->LoadAsset("bag.png", kObject);
    loader->UnloadAsset(); // collects every count-0 entry at once
    EXPECT_EQ(loader->CachedCount(), 0u);
    EXPECT_EQ(Platform::Journal::Count(Platform::ResourcesFolder::kJournalFacility,
                                       Platform::ResourcesFolder::kUnloadUnusedAssetsCall),
              1u);
}

// Through the facade the loader gets the lower-cased file name: only a resource stored under exactly that name at
// the folder's root loads.
TEST_F(ResourceLoaderTest, FacadeInResourcesModeKeepsTheKeyRule) {
    // The builder has to be registered before Init, which makes the loader for the kind named in
    // the settings.
    ResourceLoader::RegistBuilder();
    WriteSettings(SettingsText(AssetLoaderType::Resources));
    AssetManager::Init();

    // The facade reduces the path to bag.png, which lies at the folder's root; the lookup below
    // reduces to the same key from another folder and case.
    auto bag = AssetManager::LoadAsset("UI/Icons/Bag.png", kObject);
    ASSERT_TRUE(bag);
    EXPECT_EQ(bag->AssetPath(), "bag.png");
    EXPECT_EQ(AssetManager::GetAssetInCache("Somewhere/BAG.png"), bag);

    // The first becomes sword.png, which is not at the root; the second becomes shield.png, which
    // differs in case from the stored name.
    for (const char* path : {"ui/sword.png", "Shield.png"}) {
        log.Clear();
        EXPECT_EQ(AssetManager::LoadAsset(path, kObject), nullptr) << path;
        EXPECT_TRUE(log.HasContaining(Platform::LogLevel::Error, ResourceLoader::kAssetNotFound)) << path;
    }
}

// What a snapshot file of `folder` holds, as python3 reads it back; every snapshot is removed after reading.
std::string ReadSnapshots(const std::string& folder) {
    std::string out;
    // Directory order is unspecified, so the tests read after each single dump and get one
    // snapshot at a time.
    for (const auto& e : std::filesystem::directory_iterator(folder))
        if (e.path().extension() == AssetDumpHelper::SnapshotExtension) {
            // The file name up to its first underscore tells the loader kind.
            out += e.path().stem().string().substr(0, e.path().stem().string().find('_')) + " ";
            // Prints the keys, the kind's number, the assets as tuples and the bundles on one
            // line, so a single string comparison checks the whole layout. It needs python3 on the
            // machine.
            out += Shell("python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); print(list(d), "
                         "d[\"assetLoaderType\"], [(a[\"path\"], a[\"bundleName\"], a[\"refCount\"]) for a in "
                         "d[\"cachedAssetList\"]], d[\"cachedBundleList\"])' '" +
                         e.path().string() + "'");
            std::filesystem::remove(e.path());
        }
    return out;
}

TEST_F(ResourceLoaderTest, DumpWritesTheResourcesSnapshotEmptyOrWithItsEntries) {
    const std::string folder = Vorex::Core::FileSystem::OuterPackage::GetRealPath(AssetDumpHelper::SnapshotFolder);
    Make();
    loader->Dump();
    EXPECT_EQ(ReadSnapshots(folder), "Resources ['assetLoaderType', 'cachedAssetList', 'cachedBundleList'] 1 [] []\n");

    auto ref = loader->LoadAsset("bag.png", kObject);
    ASSERT_TRUE(ref);
    // Gives the count of 1 expected in the snapshot; the Release further down explains the 0 in
    // the editor one.
    ref->Retain();
    loader->Dump();
    EXPECT_EQ(ReadSnapshots(folder),
              "Resources ['assetLoaderType', 'cachedAssetList', 'cachedBundleList'] 1 [('bag.png', '', 1)] []\n")
        << "a resources entry has an empty bundle name, not null";
    ref->Release();

    IResourceCollector::Cache editorCache;
    // The key differs from the path inside the reference on purpose: the snapshot is expected to
    // show bag.png, the reference's own path.
    editorCache["Assets/UI/Bag.png"] = std::dynamic_pointer_cast<ResourceAssetRef>(ref);
    AssetDumpHelper::GenerateDumpSnapshotFile(ResourceLoader::DumpInfoOf(editorCache, AssetLoaderType::EditorAssets),
                                              "");
    EXPECT_EQ(ReadSnapshots(folder),
              "EditorAssets ['assetLoaderType', 'cachedAssetList', 'cachedBundleList'] 2 [('bag.png', '', 0)] []\n");
}

} // namespace
} // namespace Vorex::Testing::AssetTest
