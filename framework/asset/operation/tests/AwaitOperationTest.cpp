// Awaitable operations: one awaiter per pending operation (by identity), an operation already done continues at
// once, asset references held until Dispose, scene progress, and the unload operation.
#include <gtest/gtest.h>

#include "framework/asset/operation/AssetAsyncAwaitOperation.h"
#include "framework/asset/operation/AsyncAwaitOperationAwaiter.h"
#include "framework/asset/operation/SceneAsyncAwaitOperation.h"
#include "framework/asset/operation/UnloadSceneAsyncAwaitOperation.h"
#include "framework/asset/tests/AssetFixture.h"
#include "framework/core/await/Awaiter.h"
#include "platform/async/Task.h"

namespace Vorex::Testing::AssetTest {
namespace {

using Platform::LoadSceneMode;

// Loads stay pending in the recording loader until a test completes them by hand, which lets a
// test take awaiters on both sides of the end.
class AwaitOperationTest : public AssetFixture {
protected:
    void SetUp() override {
        AssetFixture::SetUp();
        StartPackages();
        loader = InitWith(AssetLoaderType::AssetBundle);
        hero = Platform::SceneObject::Create("Hero");
        heroRef = std::make_shared<TestAssetRef>(hero, "hero.prefab");
        loader->Add("hero.prefab", heroRef);
    }

    std::shared_ptr<AssetAsyncAwaitOperation> CreateHero() {
        return AssetManager::CreateAssetAsyncAwaitOperation("Units/Hero.prefab", typeid(Platform::SceneObject));
    }

    std::shared_ptr<RecordingLoader> loader;
    std::shared_ptr<Platform::SceneObject> hero;
    std::shared_ptr<TestAssetRef> heroRef;
};

// Awaiting yields the operation itself, not the asset, so the caller reads AssetObject from it and
// still has to Dispose it.
Platform::Task<std::string> AwaitHero(std::shared_ptr<AssetAsyncAwaitOperation> op) {
    auto done = co_await AwaiterExtensions::GetAwaiter(op);
    EXPECT_EQ(done, op);
    co_return done->AssetObject() ? done->AssetObject()->GetName() : "null";
}

TEST_F(AwaitOperationTest, AwaitingTwiceGivesTheSameAwaiterUntilTheEnd) {
    auto op = CreateHero();
    auto first = AwaiterExtensions::GetAwaiter(op);
    auto second = AwaiterExtensions::GetAwaiter(op);
    ASSERT_TRUE(first);
    // Both calls find the one awaiter kept for this pending operation, compared by identity.
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->GetResult(), op);
    // A null operation gives a null awaiter and no cache entry.
    EXPECT_EQ(AwaiterExtensions::GetAwaiter(std::shared_ptr<AssetAsyncAwaitOperation>()), nullptr);

    // The task runs at once up to its co_await and shares the awaiter already taken above.
    auto task = AwaitHero(op);
    EXPECT_FALSE(task.IsCompleted());
    loader->CompleteAsset();
    // No frame is stepped in between: CompleteAsset itself resumes the task.
    ASSERT_TRUE(task.IsCompleted());
    EXPECT_EQ(task.Result(), "Hero");
    EXPECT_TRUE(first->IsCompleted());
    // The entry leaves the cache when the operation ends; otherwise the cache would keep growing
    // with finished operations.
    EXPECT_EQ(Core::Awaiter::CacheCount(), 0u);
    // Two awaiter lookups and a task add no Retain of their own: the count of 1 belongs to the
    // operation until Dispose.
    EXPECT_EQ(heroRef->RefCount(), 1);
    op->Dispose();
    EXPECT_EQ(heroRef->RefCount(), 0);
}

TEST_F(AwaitOperationTest, AnOperationAlreadyDoneContinuesAtOnce) {
    auto op = CreateHero();
    loader->CompleteAsset();
    // Taken after the end, so the awaiter is completed from the start and co_await does not
    // suspend.
    auto awaiter = AwaiterExtensions::GetAwaiter(op);
    EXPECT_TRUE(awaiter->IsCompleted());
    auto task = AwaitHero(op);
    ASSERT_TRUE(task.IsCompleted()) << "no frame was needed";
    EXPECT_EQ(task.Result(), "Hero");
    op->Dispose();
}

TEST_F(AwaitOperationTest, DisposedBeforeTheEndTheOperationHoldsNothing) {
    auto op = AssetManager::CreateAssetAsyncAwaitOperationUrgent("Units/Hero.prefab", typeid(Platform::SceneObject));
    EXPECT_EQ(loader->Last(), Call("LoadAssetUrgent", "hero.prefab", typeid(Platform::SceneObject)));
    // Disposed while the load is pending. The load is not cancelled, so its result still arrives
    // and must not be kept.
    op->Dispose();
    loader->CompleteAsset();
    EXPECT_TRUE(op->IsDone());
    EXPECT_EQ(op->AssetRef(), nullptr);
    EXPECT_EQ(heroRef->RefCount(), 0);
    // Unlike AssetRef above, this read logs the disposed message that the next line expects.
    EXPECT_EQ(op->AssetObject(), nullptr);
    EXPECT_TRUE(log.HasContaining(Platform::LogLevel::Error, AssetAsyncAwaitOperation::kDisposedMessage));
}

TEST_F(AwaitOperationTest, AnUndisposedOperationReleasesWhenDropped) {
    auto op = CreateHero();
    loader->CompleteAsset();
    ASSERT_EQ(heroRef->RefCount(), 1);
    // The destructor has to give back the Retain taken at completion, as nobody called Dispose.
    op.reset();
    EXPECT_EQ(heroRef->RefCount(), 0);
}

TEST_F(AwaitOperationTest, SceneLoadsReportProgressAndComplete) {
    std::vector<float> progress;
    auto op = AssetManager::CreateSceneAsyncAwaitOperation("Scenes/Battle.scene", LoadSceneMode::Additive,
                                                           [&progress](float p) { progress.push_back(p); });
    auto awaiter = AwaiterExtensions::GetAwaiter(op);
    // Create has started exactly one load, before anything awaits the operation.
    ASSERT_EQ(loader->pendingScenes.size(), 1u);
    // The test plays the loader here: the arguments are isDone, progress and user data.
    loader->pendingScenes[0].callback(false, 0.25f, {});
    EXPECT_EQ(op->Progress(), 0.25f);
    EXPECT_FALSE(awaiter->IsCompleted());
    // The final call also passes through the progress callback, which is why 1.0 is the second
    // recorded value.
    loader->pendingScenes[0].callback(true, 1.0f, {});
    EXPECT_TRUE(op->IsDone());
    EXPECT_TRUE(awaiter->IsCompleted());
    EXPECT_EQ(progress, (std::vector<float>{0.25f, 1.0f}));
}

TEST_F(AwaitOperationTest, SceneUnloadsCompleteWithTheirFinalCallback) {
    auto op = AssetManager::CreateUnloadSceneAsyncAwaitOperation("Scenes/Battle.scene");
    auto awaiter = AwaiterExtensions::GetAwaiter(op);
    // An unfinished report must leave the operation pending, whatever its progress.
    loader->pendingScenes.at(0).callback(false, 0.5f, {});
    EXPECT_FALSE(op->IsDone());
    loader->pendingScenes.at(0).callback(true, 1.0f, {});
    EXPECT_TRUE(op->IsDone());
    EXPECT_TRUE(awaiter->IsCompleted());
}

} // namespace
} // namespace Vorex::Testing::AssetTest
