// Asset load operations as wait objects: completion retains once, Dispose (or the destructor) releases once,
// disposing before the end leaves only IsDone, and a routine waits on the operation.
#include <gtest/gtest.h>

#include "framework/asset/operation/AssetLoadOperation.h"
#include "framework/asset/tests/AssetFixture.h"
#include "platform/async/Routine.h"

namespace Vorex::Testing::AssetTest {
namespace {

using Platform::LogLevel;

// The loader holds the sword ready but answers only on CompleteAsset, so each test can look at the
// operation both before and after the end of its load.
class AssetLoadOperationTest : public AssetFixture {
protected:
    void SetUp() override {
        AssetFixture::SetUp();
        StartPackages();
        loader = InitWith(AssetLoaderType::AssetBundle);
        sword = Platform::SceneObject::Create("Sword");
        swordRef = std::make_shared<TestAssetRef>(sword, "sword.png");
        // Registered by lower-case file name, though Create asks for "UI/Sword.png": the loader is
        // asked with the folder removed and the case lowered.
        loader->Add("sword.png", swordRef);
    }

    std::shared_ptr<AssetLoadOperation> Create(int& completions) {
        return AssetManager::CreateAssetLoadOperation("UI/Sword.png", typeid(Platform::Object),
                                                      AssetLoadCompleted([&completions](AssetLoadOperation& op) {
                                                          // IsDone must already be true when the handler runs.
                                                          // The counter is captured by reference and has to
                                                          // outlive the load.
                                                          EXPECT_TRUE(op.IsDone());
                                                          ++completions;
                                                      }));
    }

    std::shared_ptr<RecordingLoader> loader;
    std::shared_ptr<Platform::SceneObject> sword;
    std::shared_ptr<TestAssetRef> swordRef;
};

TEST_F(AssetLoadOperationTest, CompletionRetainsOnceAndDisposeReleasesOnce) {
    int completions = 0;
    auto op = Create(completions);
    EXPECT_TRUE(op->KeepWaiting());
    loader->CompleteAsset();
    EXPECT_FALSE(op->KeepWaiting());
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(swordRef->RefCount(), 1);
    EXPECT_EQ(op->AssetObject(), sword);

    op->Dispose();
    // The second call must not release again: the count goes from 1 to 0 and stays there.
    op->Dispose();
    EXPECT_EQ(swordRef->RefCount(), 0);
    // This read after Dispose also logs the message checked next.
    EXPECT_EQ(op->AssetObject(), nullptr);
    EXPECT_TRUE(log.HasContaining(LogLevel::Error, AssetLoadOperation::kDisposedMessage));
}

TEST_F(AssetLoadOperationTest, DisposingBeforeTheEndLeavesOnlyIsDone) {
    int completions = 0;
    auto op = Create(completions);
    op->Dispose();
    // The load still ends after Dispose; the late result must neither run the handler nor leave a
    // Retain behind.
    loader->CompleteAsset();
    EXPECT_TRUE(op->IsDone());
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(swordRef->RefCount(), 0);
}

TEST_F(AssetLoadOperationTest, DroppedWithoutDisposeItReleasesItsReference) {
    int completions = 0;
    auto op = Create(completions);
    loader->CompleteAsset();
    ASSERT_EQ(swordRef->RefCount(), 1);
    // Drops the last owner, since the finished load no longer holds the operation, so the
    // destructor does the release.
    op.reset();
    EXPECT_EQ(swordRef->RefCount(), 0);
}

TEST_F(AssetLoadOperationTest, AMissingAssetCompletesWithoutAnObject) {
    int completions = 0;
    auto op = AssetManager::CreateAssetLoadOperationUrgent(
        "UI/Missing.png", typeid(Platform::Object),
        AssetLoadCompleted([&completions](AssetLoadOperation&) { ++completions; }));
    EXPECT_EQ(loader->Last(), Call("LoadAssetUrgent", "missing.png", typeid(Platform::Object)));
    loader->CompleteAsset();
    EXPECT_TRUE(op->IsDone());
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(op->AssetObject(), nullptr);
}

// The operation is taken by value so that the coroutine frame owns it while suspended; `seen` is a
// reference and must outlive the routine.
Platform::Routine WaitFor(std::shared_ptr<AssetLoadOperation> op, std::string& seen) {
    co_yield op;
    // Writing "null" for a missing object keeps an empty string free to mean that the routine has
    // not resumed yet.
    seen = op->AssetObject() ? op->AssetObject()->GetName() : "null";
}

TEST_F(AssetLoadOperationTest, ARoutineWaitsForTheLoad) {
    int completions = 0;
    auto op = Create(completions);
    std::string seen;
    Platform::StartRoutine(Core::VorexCore::InstancePtr(), WaitFor(op, seen));
    // Frames alone must not end the wait; only the load's completion may.
    engine->RunFrames(3, 0.02f);
    EXPECT_TRUE(seen.empty());
    loader->CompleteAsset();
    // The routine is resumed by the frame loop and not inside CompleteAsset, so frames are stepped
    // until it has written its result.
    ASSERT_TRUE(StepUntil([&] { return !seen.empty(); }));
    EXPECT_EQ(seen, "Sword");
    op->Dispose();
}

} // namespace
} // namespace Vorex::Testing::AssetTest
