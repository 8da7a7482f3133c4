// Copies of a template on real scene objects: where each transform flag puts the copy (world and local, under a
// moved, turned and scaled parent), a missing template, Dispose, ReSet, and a dropped operation whose copy is
// destroyed on the main thread.
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "framework/asset/operation/InstantiateOperation.h"
#include "framework/asset/tests/AssetFixture.h"
#include "platform/engine/Transform.h"
#include "platform/testing/NamedCase.h"

namespace Vorex::Testing::AssetTest {
namespace {

using Platform::Quaternion;
using Platform::Vector3;
using Flag = InstantiateOperation::TransformFlag;

// Absolute tolerance per component; rotating and scaling through a parent leaves small float
// errors, so exact comparison would fail.
constexpr float kTolerance = 1e-4f;

// The template's values differ from the requested ones below and from the identity placement, so a
// copy that took its placement from the wrong source fails the comparison.
const Vector3 kTemplatePosition{1, 2, 3};
const Quaternion kTemplateRotation = Quaternion::AngleAxis(30, {0, 1, 0});
const Vector3 kTemplateScale{2, 2, 2};
const Vector3 kPosition{5, 6, 7};
const Quaternion kRotation = Quaternion::AngleAxis(45, {1, 0, 0});
const Vector3 kScale{3, 3, 3};

void ExpectNear(Vector3 actual, Vector3 expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, kTolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, kTolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, kTolerance) << what;
}

void ExpectSameRotation(Quaternion actual, Quaternion expected) {
    // A quaternion and its negation are the same rotation, so the sign of the dot product is
    // dropped: (0,0,0,1) and (0,0,0,-1) give -1 and count as equal. For unit quaternions the dot
    // is the cosine of half the angle between them, so the tolerance of 0.0001 lets about 1.6
    // degrees pass.
    const float dot = actual.x * expected.x + actual.y * expected.y + actual.z * expected.z + actual.w * expected.w;
    EXPECT_NEAR(std::abs(dot), 1.0f, kTolerance) << "rotation";
}

// Provides a template with its own placement and a parent that is moved, turned and scaled, so
// world and local values of a child differ and a mix-up of the two spaces shows.
class InstantiateOperationTest : public AssetFixture {
protected:
    void SetUp() override {
        AssetFixture::SetUp();
        StartPackages();
        loader = InitWith(AssetLoaderType::AssetBundle);
        enemy = Platform::SceneObject::Create("Enemy");
        enemy->GetTransform()->SetLocalPosition(kTemplatePosition);
        enemy->GetTransform()->SetLocalRotation(kTemplateRotation);
        enemy->GetTransform()->SetLocalScale(kTemplateScale);
        enemyRef = std::make_shared<TestAssetRef>(enemy, "enemy.prefab");
        loader->Add("enemy.prefab", enemyRef);
        parent = Platform::SceneObject::Create("Parent")->GetTransform();
        // With these three values a child at local (5,6,7) is scaled to (10,12,14), turned to
        // (-12,10,14) and moved to world (-2,10,14).
        parent->SetLocalPosition({10, 0, 0});
        parent->SetLocalRotation(Quaternion::AngleAxis(90, {0, 0, 1}));
        // Uniform, so that the lossy scale of a child stays well defined although the parent is
        // also turned.
        parent->SetLocalScale({2, 2, 2});
    }

    std::shared_ptr<RecordingLoader> loader;
    std::shared_ptr<Platform::SceneObject> enemy;
    std::shared_ptr<TestAssetRef> enemyRef;
    std::shared_ptr<Platform::Transform> parent;
};

enum class Space { World, Local };

// One row of the placement table: how to start the operation, the flag it must carry, and where
// its copy must stand. Rows without a parent ignore the argument of `make`.
struct PlacementCase : NamedCase {
    std::function<std::shared_ptr<InstantiateOperation>(const std::shared_ptr<Platform::Transform>& parent)> make;
    std::int32_t flag;
    bool underParent;
    Space space; // where the expected values hold
    Vector3 position;
    Quaternion rotation;
    Vector3 scale; // lossy scale in world space, local scale in local space
};

// The rows cover each flag value in use, with and without a parent where both apply. The last row
// passes true but no parent and still expects 4, because standing at a parent's origin needs a
// parent.
const PlacementCase kPlacements[] = {
    {{"Flag7WorldPlacementUnderAParent"},
     [](const auto& p) {
         // The copy gets scale 3 before it is parented; keeping the world placement under a parent
         // of scale 2 then makes its local scale 1.5, so the lossy scale is what stays 3.
         return AssetManager::InstantiateTemplateAsync("Enemy.prefab", kPosition, kRotation, kScale, p, true, {});
     },
     7,
     true,
     Space::World,
     kPosition,
     kRotation,
     kScale},
    {{"Flag7WorldPlacementWithoutAParent"},
     [](const auto&) { return InstantiateOperation::Create("Enemy.prefab", kPosition, kRotation, kScale, {}); },
     7,
     false,
     Space::World,
     kPosition,
     kRotation,
     kScale},
    {{"Flag3LocalPlacementUnderAParent"},
     [](const auto& p) {
         // Only the bool differs from the first row: (5,6,7) is now read in the parent's space, so
         // the expected values hold locally.
         return AssetManager::InstantiateTemplateAsync("Enemy.prefab", kPosition, kRotation, kScale, p, false, {});
     },
     3,
     true,
     Space::Local,
     kPosition,
     kRotation,
     kScale},
    {{"Flag3AtTheParentsOrigin"},
     [](const auto& p) { return AssetManager::InstantiateTemplateAsync("Enemy.prefab", p, true, {}); },
     3,
     true,
     Space::Local,
     Vector3::Zero(),
     Quaternion::Identity(),
     Vector3::One()},
    {{"Flag4TheTemplatesPlacementKeptInWorldUnderAParent"},
     [](const auto& p) { return AssetManager::InstantiateTemplateAsync("Enemy.prefab", p, false, {}); },
     4,
     true,
     Space::World,
     kTemplatePosition,
     kTemplateRotation,
     kTemplateScale},
    {{"Flag4TheTemplatesPlacementWithoutAParent"},
     [](const auto&) { return AssetManager::InstantiateTemplateAsync("Enemy.prefab", nullptr, true, {}); },
     4,
     false,
     Space::World,
     kTemplatePosition,
     kTemplateRotation,
     kTemplateScale},
};

// Each row runs as a test of its own with a new SetUp, so no copy, reference count or parent
// carries over.
class Placement : public InstantiateOperationTest, public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(Placement, TheCopyStandsWhereTheFlagSays) {
    const auto& c = GetParam();
    auto op = c.make(parent);
    // The flag is chosen in Create, so it can be read while the load is still pending.
    EXPECT_EQ(static_cast<std::int32_t>(op->GetTransformFlag()), c.flag);
    EXPECT_EQ(loader->Last(), Call("LoadAssetAsync", "enemy.prefab", typeid(Platform::SceneObject)));
    loader->CompleteAsset();

    auto copy = op->SceneObject();
    ASSERT_TRUE(copy);
    // The template itself must never be placed or parented; only a clone with the suffixed name
    // is.
    EXPECT_NE(copy, enemy);
    EXPECT_EQ(copy->GetName(), std::string("Enemy") + Platform::Object::kCloneSuffix);
    auto transform = copy->GetTransform();
    EXPECT_EQ(transform->GetParent(), c.underParent ? parent : nullptr);
    // Checks only the space in which the row's values hold; under the parent the other space has
    // different numbers.
    if (c.space == Space::World) {
        ExpectNear(transform->GetPosition(), c.position, "world position");
        ExpectSameRotation(transform->GetRotation(), c.rotation);
        ExpectNear(transform->GetLossyScale(), c.scale, "world scale");
    } else {
        ExpectNear(transform->GetLocalPosition(), c.position, "local position");
        ExpectSameRotation(transform->GetLocalRotation(), c.rotation);
        ExpectNear(transform->GetLocalScale(), c.scale, "local scale");
    }
    EXPECT_EQ(enemyRef->RefCount(), 1);
    // False leaves the copy alone and gives back just the reference, so the count must fall to 0
    // without a destruction.
    op->Dispose(false);
    EXPECT_EQ(enemyRef->RefCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Flags, Placement, ::testing::ValuesIn(kPlacements), CaseName{});

TEST_F(InstantiateOperationTest, AMissingTemplateCompletesWithoutACopy) {
    int completions = 0;
    auto op = AssetManager::InstantiateTemplateAsync(
        "Missing.prefab", parent, true, InstantiateCompleted([&completions](InstantiateOperation&) { ++completions; }));
    // Nothing was registered under this name, so the load ends without a reference; the handler
    // must still run, or its waiter would never continue.
    loader->CompleteAsset();
    EXPECT_TRUE(op->IsDone());
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(op->SceneObject(), nullptr);
}

TEST_F(InstantiateOperationTest, DisposeDestroysTheCopyAndReleases) {
    auto op = AssetManager::InstantiateTemplateAsync("Enemy.prefab", parent, true, {});
    loader->CompleteAsset();
    // Held here because Dispose drops the operation's own pointer, and the test must still watch
    // the object.
    auto copy = op->SceneObject();
    op->Dispose();
    EXPECT_EQ(enemyRef->RefCount(), 0);
    EXPECT_EQ(op->SceneObject(), nullptr);
    EXPECT_TRUE(log.HasContaining(Platform::LogLevel::Error, InstantiateOperation::kDisposedMessage));
    // Frames are stepped since the destruction need not have taken effect when Dispose returns.
    ASSERT_TRUE(StepUntil([&] { return copy->IsDestroyed(); }));
    // Only the copy goes; the template belongs to the asset reference and may serve other copies.
    EXPECT_FALSE(enemy->IsDestroyed());
}

TEST_F(InstantiateOperationTest, ReSetForgetsHandlersParentAndFlag) {
    int completions = 0;
    auto op = AssetManager::InstantiateTemplateAsync(
        "Enemy.prefab", kPosition, kRotation, kScale, parent, false,
        InstantiateCompleted([&completions](InstantiateOperation&) { ++completions; }));
    // Called while the load is pending. This does not stop the load, which still makes a copy, but
    // without handler, parent or requested placement.
    op->ReSet();
    EXPECT_EQ(op->GetTransformFlag(), Flag::None);
    loader->CompleteAsset();
    EXPECT_EQ(completions, 0);
    auto copy = op->SceneObject();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->GetTransform()->GetParent(), nullptr);
    // With flag None the stored (5,6,7) is not applied, and the copy keeps the template's (1,2,3).
    ExpectNear(copy->GetTransform()->GetPosition(), kTemplatePosition, "template position");
    op->Dispose();
}

// The last reference may drop on any thread: the copy is destroyed on the main thread, in a later frame.
TEST_F(InstantiateOperationTest, ADroppedOperationHandsTheDestructionToTheMainThread) {
    auto op = AssetManager::InstantiateTemplateAsync("Enemy.prefab", parent, true, {});
    loader->CompleteAsset();
    auto copy = op->SceneObject();
    ASSERT_TRUE(copy);
    // Proves that this is the only owner; with another one left, the thread below would not run
    // the destructor.
    ASSERT_EQ(op.use_count(), 1);
    // Moved into the lambda so that no pointer stays on this thread; `mutable` is needed because
    // reset changes the captured pointer.
    std::thread dropper([held = std::move(op)]() mutable { held.reset(); });
    dropper.join();
    // The reference is released within the destructor itself, on the dropping thread, and the join
    // makes the result visible here.
    EXPECT_EQ(enemyRef->RefCount(), 0);
    // No frame has run since the drop, so the destruction handed over is still waiting.
    EXPECT_FALSE(copy->IsDestroyed());
    ASSERT_TRUE(StepUntil([&] { return copy->IsDestroyed(); }));
}

} // namespace
} // namespace Vorex::Testing::AssetTest
