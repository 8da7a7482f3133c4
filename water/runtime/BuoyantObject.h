// water/runtime/BuoyantObject.h
//
// BuoyantObject — makes an object float on the Gerstner waves the water draws. It samples the waves at its centre
// of mass or at a voxel grid filling its colliders (the voxel modes add a box collider, with the error
// "Buoyancy:Object "<name>" had no coll. BoxCollider has been added.", when it has none), and in the non-physical
// mode puts the object on the surface and turns its up vector towards the surface normal.
// Promises: its sample points are registered under the object's instance id and released when it is destroyed,
// so objects that come and go never use up the evaluator's slots.
// The physical modes (forces on a rigid body) are not provided here: they need rigid bodies the platform lacks.
// Threads: main thread only.
#pragma once
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Math.h"

namespace WaterSystem {

enum class BuoyancyType : int { NonPhysical = 0, NonPhysicalVoxel = 1, Physical = 2, PhysicalVoxel = 3 };

class BuoyantObject : public Platform::Behaviour {
public:
    static constexpr const char* kNoColliderFormat = "Buoyancy:Object \"{0}\" had no coll. BoxCollider has been added.";

    BuoyancyType _buoyancyType = BuoyancyType::NonPhysical;
    float density = 0;
    float volume = 0;
    float voxelResolution = 0.51f;
    Platform::Bounds voxelBounds{};
    Platform::Vector3 centerOfMass{0, 0, 0};

    const std::vector<Platform::Vector3>& Voxels() const { return m_voxels; }
    const std::vector<Platform::Vector3>& Heights() const { return m_heights; }

    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void SliceIntoVoxels();

    int m_id = 0;
    std::vector<Platform::Vector3> m_voxels;
    std::vector<Platform::Vector3> m_samplePoints;
    std::vector<Platform::Vector3> m_heights;
    std::vector<Platform::Vector3> m_normals;
};

} // namespace WaterSystem
