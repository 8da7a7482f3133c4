// Floating objects: the unit cube's voxels and volume, the added collider with its error, the non-physical float
// on the simple set's surface, the release of the object's sample range when it is destroyed, and the physical
// modes' forces: none above the water, the full share submerged, and a crate that comes to float.
#include <gtest/gtest.h>

#include "platform/engine/Physics.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/log/Log.h"
#include "platform/physics/Rigidbody.h"
#include "water/runtime/BuoyantObject.h"
#include "water/tests/WaterFixture.h"

namespace WaterSystem::Testing {
namespace {

class Buoyancy : public WaterTest {};

TEST_F(Buoyancy, UnitCubeWithoutColliderGetsOneAndVolumeOne) {
    Platform::LogCapture log;
    auto object = Platform::SceneObject::Create("crate");
    object->GetTransform()->SetPosition({10, 3, -4});
    auto buoyant = object->AddComponent<BuoyantObject>();
    buoyant->_buoyancyType = BuoyancyType::NonPhysicalVoxel;
    engine->Step(0.02f);
    EXPECT_TRUE(
        log.Has(Platform::LogLevel::Error, "Buoyancy:Object \"crate\" had no coll. BoxCollider has been added."));
    EXPECT_TRUE(object->GetComponent<Platform::BoxCollider>());
    EXPECT_EQ(buoyant->Voxels().size(), 8u);
    EXPECT_FLOAT_EQ(buoyant->voxelBounds.Size().x, 1.02f);
    EXPECT_FLOAT_EQ(buoyant->volume, 1);
    EXPECT_EQ(object->GetTransform()->GetPosition(), (Platform::Vector3{10, 3, -4}));
}

TEST_F(Buoyancy, NonPhysicalObjectRidesTheSurfaceAndGivesItsSlotsBack) {
    const Wave wave{0.5f, 0, 6, 1};
    GerstnerWavesJobs::Init(std::span(&wave, 1), 1, 2);
    auto object = Platform::SceneObject::Create("buoy");
    object->GetTransform()->SetPosition({1, 10, 2});
    object->AddComponent<BuoyantObject>();
    for (int i = 0; i < 3; ++i) {
        engine->Step(0.02f);
        GerstnerWavesJobs::UpdateHeights(); // what a water's late update does
    }
    GerstnerWavesJobs::CompleteJobs();
    const float y = object->GetTransform()->GetPosition().y;
    EXPECT_NEAR(y, 2, 0.5f + 1e-4f); // on the waves about the water level, not where it was placed
    EXPECT_EQ(GerstnerWavesJobs::UsedCount(true), 1);
    Platform::Object::Destroy(object);
    engine->Step(0.02f);
    EXPECT_EQ(GerstnerWavesJobs::UsedCount(true), 0);
}

class PhysicalBuoyancy : public WaterTest {
protected:
    void SetUp() override {
        WaterTest::SetUp();
        GerstnerWavesJobs::Init({}, 1, 0); // no waves: the surface is the plane y = 0
    }
    // A unit crate in the voxel mode at `y` (its rigid body added by the object when `body` is false).
    std::shared_ptr<BuoyantObject> MakeCrate(float y, bool body = true, float mass = 1) {
        auto object = Platform::SceneObject::Create("crate");
        object->GetTransform()->SetPosition({0, y, 0});
        object->AddComponent<Platform::BoxCollider>();
        if (body)
            object->AddComponent<Platform::Rigidbody>()->mass = mass;
        auto buoyant = object->AddComponent<BuoyantObject>();
        buoyant->_buoyancyType = BuoyancyType::PhysicalVoxel;
        return buoyant;
    }
    // Start and one frame's sampling, without a physics step.
    void Sample(BuoyantObject& buoyant) {
        buoyant.Start();
        buoyant.Update();
        GerstnerWavesJobs::UpdateHeights();
        buoyant.Update();
    }
};

TEST_F(PhysicalBuoyancy, ForcesActOnlyBelowTheSurfaceWithTheFullShareWhenSubmerged) {
    struct Case {
        const char* name;
        float y;
        float force; // total upward force of the step
        float submerged;
    };
    // Voxel centres sit 0.255 either side of the crate's centre; r = 0.51.
    const float full = 1000 * 9.81f;
    for (const Case c :
         {Case{"deep", -5, full, 1}, Case{"bottoms on the surface", 0.765f, 0, 0},
          Case{"half", 0.0f, full * 0.5f * 2 * std::sqrt(0.75f) / 2 + full * 0.5f * std::sqrt(0.25f), 0.5f}}) {
        auto buoyant = MakeCrate(c.y);
        Sample(*buoyant);
        const auto body = buoyant->GetSceneObject()->GetComponent<Platform::Rigidbody>();
        const float baseDrag = body->drag;
        buoyant->FixedUpdate();
        EXPECT_NEAR(body->PendingForce().y, c.force, 1e-2f) << c.name;
        EXPECT_NEAR(buoyant->percentSubmerged(), 0.25f * c.submerged, 1e-5f) << c.name;
        EXPECT_FLOAT_EQ(body->drag, baseDrag + baseDrag * buoyant->percentSubmerged() * 10) << c.name;
        Platform::Object::DestroyImmediate(buoyant->GetSceneObject());
    }
}

TEST_F(PhysicalBuoyancy, MovingThroughTheWaterIsDampedVerticallyTwiceAsHard) {
    auto buoyant = MakeCrate(-5, true, 2);
    Sample(*buoyant);
    const auto body = buoyant->GetSceneObject()->GetComponent<Platform::Rigidbody>();
    body->velocity = {1, -1, 0};
    buoyant->FixedUpdate();
    const auto& voxel = buoyant->DebugInfo()[0];
    EXPECT_NEAR(voxel.force.x, -0.005f * 1 * 2, 1e-6f);
    EXPECT_NEAR(voxel.force.y, 1000 * 9.81f / 8 + 0.01f * 1 * 2, 1e-3f);
    EXPECT_EQ(voxel.waterHeight, 0.0f);
}

TEST_F(PhysicalBuoyancy, AMissingBodyIsAddedWithItsErrorAndACrateComesToFloat) {
    Platform::LogCapture log;
    auto bare = MakeCrate(-2, false);
    engine->Step(0.02f);
    EXPECT_TRUE(
        log.Has(Platform::LogLevel::Error, "Buoyancy:Object \"crate\" had no Rigidbody. Rigidbody has been added."));
    ASSERT_TRUE(bare->GetSceneObject()->GetComponent<Platform::Rigidbody>());
    Platform::Object::DestroyImmediate(bare->GetSceneObject());

    // Half the water's density; the drag the water adds settles it where the buoyancy, which grows with the square
    // root of each voxel's submerged part, carries the weight: sqrt(k_low) + sqrt(k_high) = 1, at y = 0.19125
    // (k_low = 0.5625, k_high = 0.0625: submerged 0.3125).
    auto buoyant = MakeCrate(-2, true, 500);
    auto body = buoyant->GetSceneObject()->GetComponent<Platform::Rigidbody>();
    body->drag = 1;
    for (int i = 0; i < 1000; ++i) {
        engine->Step(0.02f);
        GerstnerWavesJobs::UpdateHeights();
    }
    EXPECT_FLOAT_EQ(buoyant->density, 500);
    EXPECT_NEAR(buoyant->GetTransform()->GetPosition().y, 0.19125f, 2e-3f);
    EXPECT_NEAR(body->velocity.y, 0, 1e-3f);
    EXPECT_NEAR(buoyant->percentSubmerged(), 0.3125f, 2e-3f);
    EXPECT_GT(body->drag, 1.0f);
}

} // namespace
} // namespace WaterSystem::Testing
