// The collector on the manual clock over real bundles: unloading at once without a cache, the LRU cache with its
// capacity and lifetime, bundles used again, the load-frame delay, CollectAll, and refused settings.
#include <gtest/gtest.h>

#include "framework/asset/bundle/DefaultBundleCollector.h"
#include "framework/asset/bundle/tests/BundleFixture.h"

namespace {

using namespace Vorex::Framework::Asset;
using Platform::LogLevel;

// Each test builds its own collector from Setting and hands it the two maps below; Collect takes
// unloaded bundles and their assets out of those maps, so the tests read the outcome there.
// BundleFixture supplies the engine, the clock steps and the log.
class DefaultBundleCollectorTest : public Vorex::Testing::AssetTest::BundleFixture {
protected:
    // A loaded bundle registered with `c` and with the loader's map, as the loader keeps it.
    std::shared_ptr<BundleRef> Loaded(DefaultBundleCollector& c, const std::string& name) {
        // The result is dereferenced unchecked: GetDirectDependencies answers nullopt only while
        // the catalogue is not initialised, so the fixture must have loaded it. A bundle without
        // dependencies gives an empty list and a count of 0.
        const auto deps = AssetBundleUtils::GetDirectDependencies(name);
        auto bundle = std::make_shared<BundleRef>(name, Open(name), &c, static_cast<std::int32_t>(deps->size()));
        bundles.Set(name, bundle);
        return bundle;
    }
    // Takes an asset, holds it, and lets go: the bundle is then free.
    std::shared_ptr<BundleAssetRef> UseAndRelease(const std::shared_ptr<BundleRef>& bundle, const std::string& path) {
        // The asset also goes into the map under its path, as Collect must find it there to drop
        // it with its bundle. The Retain and Release pair takes the asset through one use and back
        // to idle.
        auto asset = Load(bundle, path);
        assets[path] = asset;
        asset->Retain();
        asset->Release();
        return asset;
    }
    // A count of 0 turns the cache off. With the limit left at -1 one Collect handles several
    // bundles, as the cache and cycle tests rely on.
    static DefaultBundleCollectorSetting Setting(std::int32_t count, std::int32_t limit = -1) {
        DefaultBundleCollectorSetting s;
        s.cacheBundleCount = count;
        s.maxGcNumPerFrame = limit;
        return s;
    }

    BundleRefDict bundles;
    AssetRefDict assets;
};

TEST_F(DefaultBundleCollectorTest, WithoutACacheAFreeBundleGoesAtTheNextCollectWithItsObjects) {
    DefaultBundleCollector c(Setting(0));
    auto common = Loaded(c, "common");
    auto strings = UseAndRelease(common, "Assets/Common/Strings.txt");
    // The object is fetched before collecting, so that its destruction can still be seen once the
    // asset has left the map.
    const auto object = strings->AssetObject();
    c.Collect(bundles, assets);
    EXPECT_TRUE(bundles.Contains("common")) << "touched in this frame: looked at again next time";
    NextFrame();
    c.Collect(bundles, assets);
    EXPECT_FALSE(bundles.Contains("common"));
    EXPECT_FALSE(assets.contains("Assets/Common/Strings.txt"));
    EXPECT_TRUE(object->IsDestroyed()) << "not retained by the caller: it dies with its bundle";
    EXPECT_EQ(common->State(), BundleState::BUNDLE_UNLOADED);
}

TEST_F(DefaultBundleCollectorTest, WithACacheOfTwoTheOldestIdleBundleGoesWhenAThirdIsCached) {
    DefaultBundleCollector c(Setting(2));
    auto a = Loaded(c, "common"), b = Loaded(c, "ui"), third = Loaded(c, "tex");
    NextFrame();
    // The order of use decides the outcome: common is released before ui, so it is the oldest
    // entry when tex needs a place in the cache of two.
    UseAndRelease(a, "Assets/Common/Strings.txt");
    UseAndRelease(b, "Assets/UI/Login.txt");
    NextFrame();
    c.Collect(bundles, assets);
    EXPECT_TRUE(c.IsCached("common") && c.IsCached("ui"));
    UseAndRelease(third, "Assets/Tex/Note.txt");
    NextFrame();
    c.Collect(bundles, assets);
    EXPECT_FALSE(bundles.Contains("common")) << "pushed out of the cache and unloaded";
    EXPECT_TRUE(c.IsCached("ui") && c.IsCached("tex"));
    EXPECT_TRUE(bundles.Contains("ui"));
}

TEST_F(DefaultBundleCollectorTest, ACachedBundleUsedAgainLeavesTheCacheAndStaysLoaded) {
    DefaultBundleCollector c(Setting(2));
    auto common = Loaded(c, "common");
    auto strings = UseAndRelease(common, "Assets/Common/Strings.txt");
    NextFrame();
    c.Collect(bundles, assets);
    ASSERT_TRUE(c.IsCached("common"));
    // The asset is retained while its bundle sits in the cache. The next Collect must notice the
    // use before it looks at the age, or the 10 s step would get a bundle in use unloaded.
    strings->Retain();
    engine->Step(10.0f); // past the lifetime
    c.Collect(bundles, assets);
    EXPECT_FALSE(c.IsCached("common"));
    EXPECT_TRUE(bundles.Contains("common"));
    EXPECT_TRUE(common->AssetBundle());
}

TEST_F(DefaultBundleCollectorTest, AnIdleBundleGoesWhenItsLifetimeHasPassed) {
    DefaultBundleCollector c(Setting(4));
    auto common = Loaded(c, "common");
    UseAndRelease(common, "Assets/Common/Strings.txt");
    NextFrame();
    c.Collect(bundles, assets);
    ASSERT_TRUE(c.IsCached("common"));
    engine->Step(2.0f);
    c.Collect(bundles, assets);
    EXPECT_TRUE(bundles.Contains("common")) << "2 s of the 3 s lifetime";
    // 2 s and 1.5 s make 3.5 s in the cache, past the 3 s lifetime, so this Collect unloads what
    // the one before it kept.
    engine->Step(1.5f);
    c.Collect(bundles, assets);
    EXPECT_FALSE(bundles.Contains("common"));
    EXPECT_FALSE(c.IsCached("common"));
}

TEST_F(DefaultBundleCollectorTest, CollectAllIgnoresTheLimitAndEmptiesTheCache) {
    // Room for four and a limit of one per collection: a plain Collect could neither empty the
    // cache nor take three bundles at once, so an empty map afterwards shows that CollectAll
    // passes over both settings.
    DefaultBundleCollector c(Setting(4, 1));
    auto common = Loaded(c, "common"), ui = Loaded(c, "ui"), tex = Loaded(c, "tex");
    NextFrame();
    UseAndRelease(common, "Assets/Common/Strings.txt");
    NextFrame();
    c.Collect(bundles, assets);
    ASSERT_TRUE(c.IsCached("common"));
    UseAndRelease(ui, "Assets/UI/Login.txt");
    UseAndRelease(tex, "Assets/Tex/Note.txt");
    NextFrame();
    c.CollectAll(bundles, assets);
    EXPECT_EQ(bundles.Count(), 0u);
    EXPECT_EQ(c.CachedCount(), 0);
}

TEST_F(DefaultBundleCollectorTest, CycleMembersAreNeverCached) {
    DefaultBundleCollector c(Setting(4));
    auto a = Loaded(c, "a");
    auto b = Loaded(c, "b");
    // The two references hold each other, so neither would become free by itself. Both must go in
    // one Collect, and past the cache, although it has room for four.
    a->AddDepBundle(b);
    b->AddDepBundle(a);
    NextFrame();
    c.Collect(bundles, assets);
    EXPECT_FALSE(bundles.Contains("a"));
    EXPECT_FALSE(bundles.Contains("b"));
    EXPECT_EQ(c.CachedCount(), 0);
}

TEST_F(DefaultBundleCollectorTest, RefusedSettingsOnlyWarn) {
    DefaultBundleCollector c(Setting(2));
    c.SetCachedBundleLimit(-1);
    EXPECT_TRUE(log.HasContaining(LogLevel::Warning, DefaultBundleCollector::kLimitInvalid));
    c.SetCachedBundleLifeCycle(0);
    EXPECT_TRUE(log.HasContaining(LogLevel::Warning, DefaultBundleCollector::kLifeCycleInvalid));
    // The old values hold: an idle bundle is still cached, and goes after the old lifetime.
    auto common = Loaded(c, "common");
    UseAndRelease(common, "Assets/Common/Strings.txt");
    NextFrame();
    c.Collect(bundles, assets);
    EXPECT_TRUE(c.IsCached("common"));
    // Zero is refused as a lifetime but accepted as a limit: the change is logged as Info, and ui,
    // released afterwards, is unloaded instead of cached.
    c.SetCachedBundleLimit(0);
    EXPECT_TRUE(log.HasContaining(LogLevel::Info, "SetCachedBundleLimit: 0"));
    auto ui = Loaded(c, "ui");
    UseAndRelease(ui, "Assets/UI/Login.txt");
    NextFrame();
    c.Collect(bundles, assets);
    EXPECT_FALSE(bundles.Contains("ui")) << "a limit of 0 caches nothing new";
}

} // namespace

TEST_F(DefaultBundleCollectorTest, APerFrameLimitLeavesTheRestQueuedInOrder) {
    DefaultBundleCollector c(Setting(0, 1));
    auto first = Loaded(c, "common"), second = Loaded(c, "a"), third = Loaded(c, "b");
    // The test lets go of its own pointers, so that it does not keep the references alive while
    // the collector works through its queue.
    first.reset();
    second.reset();
    third.reset();
    NextFrame();
    // The queue length is read rather than assumed, and the check below is relative to it: exactly
    // one entry may leave in the first Collect.
    const std::size_t queued = c.QueuedCount();
    c.Collect(bundles, assets);
    EXPECT_FALSE(bundles.Contains("common")) << "first queued, first examined";
    EXPECT_TRUE(bundles.Contains("a") && bundles.Contains("b")) << "the limit stops the collection after one";
    EXPECT_EQ(c.QueuedCount(), queued - 1);
    // No frame passes between the two calls, so the limit of one counts afresh for each Collect.
    c.Collect(bundles, assets);
    EXPECT_FALSE(bundles.Contains("a")) << "the cycle member releases its partner in the same collection";
    EXPECT_FALSE(bundles.Contains("b"));
}
