// water/runtime/BuoyantObject.h
//
// BuoyantObject — makes an object float on the Gerstner waves the water draws. It samples the waves at its centre
// of mass or at a voxel grid filling its colliders (the voxel modes add a box collider, with the error
// "Buoyancy:Object "<name>" had no coll. BoxCollider has been added.", when it has none), and in the non-physical
// mode puts the object on the surface and turns its up vector towards the surface normal.
// Promises: its sample points are registered under the object's instance id and released when it is destroyed,
// so objects that come and go never use up the evaluator's slots.
// The physical modes sample the main set (waves about height 0) and, every physics step, push the rigid body up at
// each submerged sample point (buoyancy share x sqrt(submerged fraction), damped by the point's velocity) and raise
// its drag with the submerged fraction. Without a rigid body one is added with the error
// "Buoyancy:Object "<name>" had no Rigidbody. Rigidbody has been added.".
// Threads: main thread only.
#pragma once
#include <vector>

#include <memory>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Math.h"
#include "platform/physics/Rigidbody.h"

namespace WaterSystem {

enum class BuoyancyType : int { NonPhysical = 0, NonPhysicalVoxel = 1, Physical = 2, PhysicalVoxel = 3 };

class BuoyantObject : public Platform::Behaviour {
public:
    static constexpr const char* kNoColliderFormat = "Buoyancy:Object \"{0}\" had no coll. BoxCollider has been added.";
    static constexpr const char* kNoRigidbodyFormat =
        "Buoyancy:Object \"{0}\" had no Rigidbody. Rigidbody has been added.";
    static constexpr float kDampFactor = 0.005f;
    static constexpr float kWaterDensity = 1000;

    // What the last physics step did at one sample point.
    struct DebugDrawing {
        Platform::Vector3 force{};
        Platform::Vector3 position{};
        float waterHeight = 0;
    };

    BuoyancyType _buoyancyType = BuoyancyType::NonPhysical;
    float density = 0;
    float volume = 0;
    float voxelResolution = 0.51f;
    Platform::Bounds voxelBounds{};
    Platform::Vector3 centerOfMass{0, 0, 0};

    const std::vector<Platform::Vector3>& Voxels() const { return m_voxels; }
    const std::vector<Platform::Vector3>& Heights() const { return m_heights; }
    const std::vector<DebugDrawing>& DebugInfo() const { return m_debugInfo; }
    float percentSubmerged() const { return m_percentSubmerged; }

    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void OnDestroy() override;

private:
    void SliceIntoVoxels();
    void BuoyancyForce(std::size_t index, float waterHeight, float& submerged);

    int m_id = 0;
    std::vector<Platform::Vector3> m_voxels;
    std::vector<Platform::Vector3> m_samplePoints;
    std::vector<Platform::Vector3> m_heights;
    std::vector<Platform::Vector3> m_normals;
    std::vector<DebugDrawing> m_debugInfo;
    std::shared_ptr<Platform::Rigidbody> m_rb;
    Platform::Vector3 m_localArchimedesForce{};
    float m_baseDrag = 0;
    float m_baseAngularDrag = 0;
    float m_percentSubmerged = 0;
};

} // namespace WaterSystem
