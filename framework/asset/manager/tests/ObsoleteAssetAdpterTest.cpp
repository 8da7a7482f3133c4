// The object-returning calls: one Retain per hand-out, one Release per UnuseAsset, entries by object.
#include <gtest/gtest.h>

#include "framework/asset/manager/ObsoleteAssetAdpter.h"
#include "framework/asset/tests/AssetFixture.h"

namespace Vorex::Testing::AssetTest {
namespace {

using Platform::LogLevel;

class ObsoleteAssetAdpterTest : public AssetFixture {
protected:
    void SetUp() override {
        AssetFixture::SetUp();
        StartPackages();
        loader = InitWith(AssetLoaderType::AssetBundle);
        // The test keeps the object itself, since UnuseAsset finds its entry by object and not by
        // path.
        sword = Platform::SceneObject::Create("Sword");
        swordRef = std::make_shared<TestAssetRef>(sword, "UI/Sword.png");
        loader->Add("UI/Sword.png", swordRef);
        // A second path to the same object shares its entry.
        loader->Add("UI/Alias.png", swordRef);
    }

    std::shared_ptr<RecordingLoader> loader;
    std::shared_ptr<Platform::SceneObject> sword;
    std::shared_ptr<TestAssetRef> swordRef;
};

// Sword and Alias lead to the same swordRef, so its count is 2 after the two calls, then 1, then
// 0. The error must stay away until the third unuse.
TEST_F(ObsoleteAssetAdpterTest, EachHandOutNeedsOneUnuse) {
    EXPECT_EQ(AssetManager::GetAsset("UI/Sword.png"), sword);
    EXPECT_EQ(AssetManager::GetAsset("UI/Alias.png"), sword);
    EXPECT_EQ(swordRef->RefCount(), 2);

    AssetManager::UnuseAsset(sword);
    EXPECT_EQ(swordRef->RefCount(), 1);
    AssetManager::UnuseAsset(sword);
    EXPECT_EQ(swordRef->RefCount(), 0);
    EXPECT_FALSE(log.HasContaining(LogLevel::Error, ObsoleteAssetAdpter::kUnuseNotFound));
    // The entry went with the last one: a further unuse finds nothing.
    AssetManager::UnuseAsset(sword);
    EXPECT_TRUE(log.HasContaining(LogLevel::Error, ObsoleteAssetAdpter::kUnuseNotFound));
    // The failed unuse must not release again, which would take the count below zero.
    EXPECT_EQ(swordRef->RefCount(), 0);
}

TEST_F(ObsoleteAssetAdpterTest, AnObjectNeverHandedOutChangesNothing) {
    AssetManager::GetAsset("UI/Sword.png");
    // Other is a fresh object without an entry, so the error is logged and the sword keeps the
    // count of 1 from its own hand-out.
    AssetManager::UnuseAsset(Platform::SceneObject::Create("Other"));
    EXPECT_TRUE(log.HasContaining(LogLevel::Error, ObsoleteAssetAdpter::kUnuseNotFound));
    EXPECT_EQ(swordRef->RefCount(), 1);
}

TEST_F(ObsoleteAssetAdpterTest, AsynchronousFormsRetainAndPassTheParameter) {
    std::vector<std::string> seen;
    auto callback = [&seen](const std::shared_ptr<Platform::Object>& asset, const std::any& param) {
        seen.push_back((asset ? asset->GetName() : std::string("null")) + ":" + std::any_cast<std::string>(param));
    };
    AssetManager::GetAssetAsync("UI/Sword.png", callback, std::string("p1"));
    AssetManager::GetAssetAsyncUrgent("UI/Missing.png", callback, std::string("p2"));
    // Requests are completed by index in the order they were made: 1 is the missing path, 0 is the
    // sword. Finishing them in reverse shows that each callback gets its own parameter, whichever
    // load ends first.
    loader->CompleteAsset(1);
    loader->CompleteAsset(0);
    EXPECT_EQ(seen, (std::vector<std::string>{"null:p2", "Sword:p1"}));
    // Only the sword's load handed out an object; the missing path gave null and retained nothing
    // on this ref.
    EXPECT_EQ(swordRef->RefCount(), 1);
    AssetManager::UnuseAsset(sword);
    EXPECT_EQ(swordRef->RefCount(), 0);
}

} // namespace
} // namespace Vorex::Testing::AssetTest
