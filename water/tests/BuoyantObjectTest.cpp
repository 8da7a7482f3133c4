// Floating objects: the unit cube's voxels and volume, the added collider with its error, the non-physical float
// on the simple set's surface, and the release of the object's sample range when it is destroyed.
#include <gtest/gtest.h>

#include "platform/engine/Physics.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/log/Log.h"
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

} // namespace
} // namespace WaterSystem::Testing
