// Template copies, components and image textures that keep their asset references for their lifetime.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/asset/sceneobject/SceneObjectHelper.h"
#include "framework/asset/tests/AssetFixture.h"
#include "platform/engine/Object.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Transform.h"
#include "platform/render/Texture2D.h"
#include "platform/ui/Graphic.h"

namespace Vorex::Testing::AssetTest {
namespace {

// `loader` is the recording loader built last, which leaves loads pending until a test completes
// them by key. `templ` is handed to the helper directly and never registered with the loader.
class SceneObjectHelperTest : public AssetFixture {
protected:
    void SetUp() override {
        AssetFixture::SetUp();
        StartPackages();
        loader = InitWith(AssetLoaderType::AssetBundle);
        templ = std::make_shared<TestAssetRef>(Platform::SceneObject::Create("Hero"), "hero.prefab");
    }
    void TearDown() override {
        // The pool is static and would otherwise carry this test's copies into the next one's
        // TrackedCount.
        SceneObjectHelper::ResetForTests();
        AssetFixture::TearDown();
    }
    // Registers a small texture under `key`, so that a load of that path finds it. The reference
    // starts with no Retain, which lets the tests compare RefCount with plain numbers.
    std::shared_ptr<TestAssetRef> Texture(const std::string& key) {
        auto assetRef = std::make_shared<TestAssetRef>(std::make_shared<Platform::Texture2D>(4, 4), key);
        loader->Add(key, assetRef);
        return assetRef;
    }
    // Fails when no load of `key` is pending, so it also proves that the call before it really
    // started one.
    void Complete(const std::string& key) { EXPECT_TRUE(loader->CompleteKey(key)) << "no pending load of " << key; }

    std::shared_ptr<RecordingLoader> loader;
    std::shared_ptr<TestAssetRef> templ;
};

TEST_F(SceneObjectHelperTest, InstantiateRefusesWhatIsNotATemplate) {
    EXPECT_EQ(SceneObjectHelper::Instantiate(nullptr), nullptr);
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error,
                        std::string(SceneObjectHelper::kInstantiateTag) + SceneObjectHelper::kInvalidRef));
    // A valid reference with a loaded asset, but not a scene object: it passes the first check and
    // stops at the cast.
    auto texture = Texture("icon.png");
    EXPECT_EQ(SceneObjectHelper::Instantiate(texture), nullptr);
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error,
                        std::string(SceneObjectHelper::kInstantiateTag) + SceneObjectHelper::kInvalidType));
    // A refusal must leave no trace, neither a Retain nor a pool entry.
    EXPECT_EQ(texture->RefCount(), 0);
    EXPECT_EQ(SceneObjectHelper::TrackedCount(), 0u);
}

TEST_F(SceneObjectHelperTest, CopiesHoldTheirTemplateUntilDestroyedThroughTheHelper) {
    auto parent = Platform::SceneObject::Create("Parent");
    auto copy = SceneObjectHelper::InstantiateObjToParent(templ, parent->GetTransform());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->GetName(), std::string("Hero") + Platform::Object::kCloneSuffix);
    EXPECT_EQ(copy->GetTransform()->GetParent(), parent->GetTransform());
    EXPECT_EQ(templ->RefCount(), 1);
    // The second copy comes from the same template and adds its own Retain, so the count goes from
    // 1 to 2. The given name replaces the one with the clone suffix.
    auto named = SceneObjectHelper::InstantiateObjToParent(templ, parent->GetTransform(), std::string("Named"));
    EXPECT_EQ(named->GetName(), "Named");
    EXPECT_EQ(templ->RefCount(), 2);

    // Made without the helper, so the pool has no entry for it: the call must log its name and
    // leave it alive.
    auto stranger = Platform::SceneObject::Create("Stranger");
    SceneObjectHelper::Destroy(stranger);
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error,
                        std::string(SceneObjectHelper::kDestroyTag) + SceneObjectHelper::kNotFound + "Stranger"));
    EXPECT_FALSE(stranger->IsDestroyed());

    // Destroying one copy takes the count from 2 to 1; DestoryAll then handles the named copy that
    // is left and brings it to 0.
    SceneObjectHelper::Destroy(copy);
    EXPECT_EQ(templ->RefCount(), 1);
    SceneObjectHelper::DestoryAll();
    EXPECT_EQ(templ->RefCount(), 0);
    EXPECT_EQ(SceneObjectHelper::TrackedCount(), 0u);
}

TEST_F(SceneObjectHelperTest, SetObjParentResetsLocalPlacement) {
    auto parent = Platform::SceneObject::Create("Parent");
    auto child = Platform::SceneObject::Create("Child");
    // Position, scale and rotation all start away from their defaults, so a reset that was skipped
    // would show up below.
    child->GetTransform()->SetLocalPosition({3, 4, 5});
    child->GetTransform()->SetLocalScale({2, 2, 2});
    child->GetTransform()->SetLocalEulerAngles({0, 90, 0});
    // A refused call comes first and must not stop the valid one after it from working.
    EXPECT_FALSE(SceneObjectHelper::SetObjParent(child, nullptr));
    ASSERT_TRUE(SceneObjectHelper::SetObjParent(child, parent->GetTransform()));
    EXPECT_EQ(child->GetTransform()->GetLocalPosition(), Platform::Vector3::Zero());
    EXPECT_EQ(child->GetTransform()->GetLocalScale(), Platform::Vector3::One());
    EXPECT_EQ(child->GetTransform()->GetLocalRotation(), Platform::Quaternion::Identity());
}

TEST_F(SceneObjectHelperTest, CopiesGoneWithTheirSceneAreReleasedByClearAllInvalidCache) {
    auto& scene = Platform::SceneManager::CreateScene("Battle");
    std::vector<std::shared_ptr<Platform::SceneObject>> inScene;
    // Three copies move into the scene and a fourth, `live`, stays outside it, which makes four
    // Retains on the template.
    for (int i = 0; i < 3; ++i) {
        auto copy = SceneObjectHelper::Instantiate(templ);
        Platform::SceneManager::MoveSceneObjectToScene(copy, scene);
        inScene.push_back(copy);
    }
    auto live = SceneObjectHelper::Instantiate(templ);
    EXPECT_EQ(templ->RefCount(), 4);
    ASSERT_TRUE(Platform::SceneManager::UnloadScene(scene));
    // The engine is stepped until the last copy is gone, because ClearAllInvalidCache only picks
    // up copies that already report themselves destroyed.
    ASSERT_TRUE(StepUntil([&] { return inScene[2]->IsDestroyed(); }));
    SceneObjectHelper::ClearAllInvalidCache();
    // Three of the four references are given back; the one left belongs to `live`.
    EXPECT_EQ(templ->RefCount(), 1);
    EXPECT_EQ(SceneObjectHelper::TrackedCount(), 1u);
    EXPECT_FALSE(live->IsDestroyed());
}

TEST_F(SceneObjectHelperTest, ComponentsHoldOneRetainPerAdd) {
    auto holder = Platform::SceneObject::Create("Holder");
    auto component = holder->AddComponent<AssetComponent>();
    // Two adds and one removal leave one entry and one Retain, so removing takes away a single
    // occurrence and not every match.
    component->AddRef(templ);
    component->AddRef(templ);
    component->RemoveFirstRef(templ);
    EXPECT_EQ(templ->RefCount(), 1);
    EXPECT_EQ(component->RefCount(), 1u);

    auto alone = holder->AddComponent<AloneAssetComponent>();
    auto other = Texture("other.png");
    alone->SetRef(other);
    // Replacing the held reference releases `other` and retains `templ`, which now counts 2: one
    // from each component.
    alone->SetAssetRef(templ);
    EXPECT_EQ(other->RefCount(), 0);
    EXPECT_EQ(templ->RefCount(), 2);
    // The test still holds both components, so their destructors have not run yet; the count
    // reaches 0 through OnDestroy.
    Platform::Object::DestroyImmediate(holder);
    EXPECT_EQ(templ->RefCount(), 0);
}

TEST_F(SceneObjectHelperTest, ImageTexturesReleaseTheOldReferenceOnceAndBlank) {
    auto holder = Platform::SceneObject::Create("Holder");
    auto component = holder->AddComponent<AssetComponent>();
    auto image = holder->AddComponent<Platform::RawImage>();
    auto first = Texture("first.png");
    auto second = Texture("second.png");
    auto third = Texture("third.png");

    // The image has no texture yet, so there is no old reference to release, and the completed
    // load leaves one Retain on `first`.
    component->SetImageTexture(image, "first.png");
    Complete("first.png");
    EXPECT_EQ(image->GetTexture(), first->AssetObject());
    EXPECT_EQ(first->RefCount(), 1);

    // Two loads before either ends: the old reference is let go once, not twice.
    component->SetImageTexture(image, "second.png");
    component->SetImageTexture(image, "third.png");
    // This completion releases `first`; the next one shares the same record, finds it already
    // released and only adds `third`.
    Complete("second.png");
    Complete("third.png");
    EXPECT_EQ(first->RefCount(), 0);
    EXPECT_EQ(image->GetTexture(), third->AssetObject());

    // Never registered with the loader, so the load completes without a usable asset and takes the
    // logging branch.
    component->SetImageTexture(image, "missing.png");
    Complete("missing.png");
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error, std::string(AssetComponent::kLoadTextureFailed) + "missing.png"));
    EXPECT_EQ(third->RefCount(), 0);
    EXPECT_EQ(image->GetTexture(), third->AssetObject()); // keeps showing what it showed

    component->SetImageTexture(image, "second.png"); // second is cached by now: retained again
    Complete("second.png");
    // Compared with a count read just before, not a fixed number: the component still holds
    // `second` from the load that completed ahead of `third`.
    const int held = second->RefCount();
    // An empty path starts no load, so the release and the blanking are checked at once, without a
    // Complete.
    component->SetImageTexture(image, "");
    EXPECT_EQ(second->RefCount(), held - 1);
    EXPECT_EQ(image->GetTexture(), nullptr);
}

} // namespace
} // namespace Vorex::Testing::AssetTest
