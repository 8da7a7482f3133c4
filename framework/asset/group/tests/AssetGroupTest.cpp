// Groups and sequences over the asset manager with a recording loader whose loads the test ends in any order.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/asset/group/AssetGroup.h"
#include "framework/asset/tests/AssetFixture.h"

namespace Vorex::Testing::AssetTest {
namespace {

// Fixture shared by the group and sequence tests. Only the three keys in refs have an asset behind
// them, so a load of another key, such as "missing.png", ends with a null result. Loads stay
// pending until a test calls Complete.
class AssetGroupTest : public AssetFixture {
protected:
    void SetUp() override {
        AssetFixture::SetUp();
        StartPackages();
        loader = InitWith(AssetLoaderType::AssetBundle);
        for (const char* key : {"a.png", "b.png", "c.png"})
            refs[key] = Add(key);
    }

    std::shared_ptr<TestAssetRef> Add(const std::string& key) {
        auto assetRef = std::make_shared<TestAssetRef>(Platform::SceneObject::Create(key), key);
        loader->Add(key, assetRef);
        return assetRef;
    }
    // Ends one pending load of the key, so a key requested twice needs two calls. A key with
    // nothing pending fails the test with its name but lets it run on.
    void Complete(const std::string& key) { EXPECT_TRUE(loader->CompleteKey(key)) << "no pending load of " << key; }

    std::shared_ptr<RecordingLoader> loader;
    std::unordered_map<std::string, std::shared_ptr<TestAssetRef>> refs;
};

TEST_F(AssetGroupTest, SequenceCallsBackInRequestOrderWhateverOrderResultsArrive) {
    auto& sequence = AssetSequenceLoader::GetInstacne();
    std::vector<std::string> order;
    std::vector<std::int32_t> countsSeen;
    for (const char* path : {"A.png", "B.png", "C.png"}) {
        // The request says "UI/A.png" while the load is completed as "a.png": the loader sees the
        // lower-case file name. The param keeps the original spelling.
        sequence.LoadAssetAsync(
            std::string("UI/") + path, std::nullopt,
            [&](const std::shared_ptr<IAssetRef>& assetRef, const std::any& p) {
                // any_cast throws unless the stored type is exactly std::string, which is why the
                // param is wrapped in std::string rather than passed as a char pointer.
                order.push_back(std::any_cast<std::string>(p));
                countsSeen.push_back(assetRef->RefCount());
            },
            std::string(path));
    }
    Complete("c.png");
    EXPECT_TRUE(order.empty());
    EXPECT_EQ(refs["c.png"]->RefCount(), 1); // held while it waits
    Complete("a.png");
    EXPECT_EQ(order, (std::vector<std::string>{"A.png"}));
    // B's arrival lets two callbacks run at once: its own, then that of C, which was ready but had
    // to wait behind it.
    Complete("b.png");
    EXPECT_EQ(order, (std::vector<std::string>{"A.png", "B.png", "C.png"}));
    // Counts are read inside the callbacks, so the sequence still holds its reference there; the
    // loop below shows it is dropped afterwards.
    EXPECT_EQ(countsSeen, (std::vector<std::int32_t>{1, 1, 1}));
    for (const auto& [key, assetRef] : refs)
        EXPECT_EQ(assetRef->RefCount(), 0) << key;
}

TEST_F(AssetGroupTest, ListCallsBackPerArrivalAndAnEmptyListNever) {
    auto group = std::make_shared<AssetGroup>();
    std::vector<std::pair<bool, std::int32_t>> calls;
    auto record = [&](bool done, std::int32_t count) { calls.emplace_back(done, count); };
    // An empty list starts no load. Had it called back, the exact comparison of calls below would
    // find an extra entry.
    group->LoadAssetListAsync({}, {}, record);
    EXPECT_TRUE(loader->pendingAssets.empty());
    const Type object = typeid(Platform::Object);
    group->LoadAssetListAsync({"a.png", "b.png", "c.png"}, {object, object, object}, record);
    Complete("b.png");
    Complete("c.png");
    Complete("a.png");
    // The count is the number of arrivals, not the position in the list: "b.png" is second in the
    // list but reports 1. Only the last arrival carries true.
    EXPECT_EQ(calls, (std::vector<std::pair<bool, std::int32_t>>{{false, 1}, {false, 2}, {true, 3}}));
    EXPECT_EQ(group->Count(), 3u);
    group->Release();
    for (const auto& [key, assetRef] : refs)
        EXPECT_EQ(assetRef->RefCount(), 0) << key;
}

TEST_F(AssetGroupTest, GroupRetainsOncePerPathAndAnswersStoredPathsAtOnce) {
    auto group = std::make_shared<AssetGroup>();
    std::vector<std::shared_ptr<Platform::Object>> seen;
    auto record = [&](const std::shared_ptr<Platform::Object>& asset, const std::any&) { seen.push_back(asset); };
    group->LoadAssetAsync("a.png", std::nullopt, record, {});
    // The first load is still pending, so this one becomes a second pending load of the same key.
    // Both callbacks run, yet the group keeps a single reference.
    group->LoadAssetAsyncUrgent("a.png", std::nullopt, record, {});
    Complete("a.png");
    Complete("a.png");
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(refs["a.png"]->RefCount(), 1);

    group->LoadAssetAsync("a.png", std::nullopt, record, {}); // stored: inside the call
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[2], refs["a.png"]->AssetObject());
    EXPECT_EQ(group->LoadAsset("b.png"), refs["b.png"]->AssetObject());
    EXPECT_EQ(group->LoadAsset("b.png"), refs["b.png"]->AssetObject());
    // One reference each for "a.png" and "b.png"; a second retain by the repeated LoadAsset would
    // make the sum 3.
    EXPECT_EQ(refs["a.png"]->RefCount() + refs["b.png"]->RefCount(), 2);

    group->LoadAssetAsync("missing.png", std::nullopt, record, {});
    Complete("missing.png");
    EXPECT_EQ(seen.back(), nullptr);
    // The failed load reached its callback with null but was not stored, so only "a.png" and
    // "b.png" count.
    EXPECT_EQ(group->Count(), 2u);
    group->Release();
    EXPECT_EQ(refs["a.png"]->RefCount() + refs["b.png"]->RefCount(), 0);
}

TEST_F(AssetGroupTest, GroupLoaderCompletesOnceEveryTagHasCalledBack) {
    int completions = 0;
    auto group = std::make_shared<AssetGroupLoader>([&](AssetGroupLoader&, const std::any&) { ++completions; }, 0);
    group->AddAssetReq("a.png", std::nullopt, "first");
    group->AddAssetReq("b.png", std::nullopt, "first");
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error, AssetGroupLoader::kDuplicatedTag));
    group->AddAssetReq("missing.png", std::nullopt, "second");
    // Requests start loading when added, before Load. The two are "a.png" and "missing.png"; the
    // request with the repeated tag never reached the loader.
    ASSERT_EQ(loader->pendingAssets.size(), 2u);
    Complete("a.png");
    group->Load();
    EXPECT_EQ(completions, 0);
    Complete("missing.png"); // a failed request counts and leaves null
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(group->GetAsset("first"), refs["a.png"]);
    EXPECT_EQ(group->GetAsset("second"), nullptr);
    EXPECT_EQ(refs["a.png"]->RefCount(), 1);
    group->Clear();
    EXPECT_EQ(refs["a.png"]->RefCount(), 0);

    auto empty = std::make_shared<AssetGroupLoader>([&](AssetGroupLoader&, const std::any&) { ++completions; }, 0);
    // With no request to wait for, Load itself runs the completion callback, taking the shared
    // counter from 1 to 2.
    empty->Load();
    EXPECT_EQ(completions, 2);
}

} // namespace
} // namespace Vorex::Testing::AssetTest
