/*
 * Start picks sample points in the object's own space and sizes the parallel arrays that hold one
 * entry per point. Update turns the points into world positions, hands them to GerstnerWavesJobs
 * under the object's id and reads the wave data back into m_heights. The plain non-physical mode
 * then moves the transform directly, while in the physical modes FixedUpdate applies forces from
 * the heights Update last fetched. Start has to run first, because the later steps index those
 * arrays by sample point and use the id it stores.
 */
#include "water/runtime/BuoyantObject.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/engine/Physics.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/log/Log.h"
#include "platform/text/FormatText.h"
#include "water/shared/GerstnerWavesJobs.h"

namespace WaterSystem {
namespace {

bool IsVoxelType(BuoyancyType t) {
    return t == BuoyancyType::NonPhysicalVoxel || t == BuoyancyType::PhysicalVoxel;
}

bool IsPhysical(BuoyancyType t) {
    return t == BuoyancyType::Physical || t == BuoyancyType::PhysicalVoxel;
}

// The rotation that turns `from` onto `to` (both unit vectors).
Platform::Quaternion FromTo(Platform::Vector3 from, Platform::Vector3 to) {
    const Platform::Vector3 axis{from.y * to.z - from.z * to.y, from.z * to.x - from.x * to.z,
                                 from.x * to.y - from.y * to.x};
    // Rounding can push the dot product of two unit vectors slightly past 1, and acos would then
    // return NaN.
    const float cosine = std::clamp(from.x * to.x + from.y * to.y + from.z * to.z, -1.0f, 1.0f);
    return Platform::Quaternion::AngleAxis(std::acos(cosine) * 57.29577951308232f, axis);
}

} // namespace

void BuoyantObject::Start() {
    m_id = GetSceneObject()->GetInstanceID();
    m_voxels.clear();
    if (IsVoxelType(_buoyancyType)) {
        if (GetSceneObject()->GetComponentsInChildren<Platform::BoxCollider>().empty()) {
            GetSceneObject()->AddComponent<Platform::BoxCollider>();
            Platform::Log::Error(Platform::FormatText(kNoColliderFormat, {GetSceneObject()->GetName()}));
        }
        // Runs after the collider check, because the grid is built from the box colliders found
        // here, and before the arrays are sized, because it decides how many points there are.
        SliceIntoVoxels();
    } else {
        m_voxels = {centerOfMass};
    }
    const std::size_t n = m_voxels.size();
    m_samplePoints.assign(n, {});
    m_heights.assign(n, {});
    // Straight up is a valid direction to turn towards, unlike a zero vector.
    m_normals.assign(n, {0, 1, 0});
    m_debugInfo.assign(n, {});
    if (IsPhysical(_buoyancyType)) {
        m_rb = GetSceneObject()->GetComponent<Platform::Rigidbody>();
        if (!m_rb) {
            m_rb = GetSceneObject()->AddComponent<Platform::Rigidbody>();
            Platform::Log::Error(Platform::FormatText(kNoRigidbodyFormat, {GetSceneObject()->GetName()}));
        }
        m_rb->SetCenterOfMass(centerOfMass + voxelBounds.center);
        // The drags are remembered once, so that FixedUpdate computes from these base values and
        // does not pile one step's increase on the last.
        m_baseDrag = m_rb->drag;
        m_baseAngularDrag = m_rb->angularDrag;
    }
    // The weight of water the full volume displaces, shared equally between the points. With
    // volume 1, gravity 9.81 and 8 points, each gets 1000 x 9.81 / 8 = 1226.25. The max keeps the
    // division valid when the grid came out empty.
    m_localArchimedesForce = {0,
                              kWaterDensity * std::fabs(Platform::Physics::gravity().y) * volume /
                                  static_cast<float>(std::max<std::size_t>(n, 1)),
                              0};
}

void BuoyantObject::SliceIntoVoxels() {
    const auto t = GetTransform();
    const auto position = t->GetPosition();
    const auto rotation = t->GetRotation();
    const auto scale = t->GetLocalScale();
    // With the transform at identity, the colliders' world bounds serve as local coordinates. The
    // saved pose is put back after the last collider query.
    t->SetPosition({0, 0, 0});
    t->SetRotation({0, 0, 0, 1});
    t->SetLocalScale({1, 1, 1});

    const auto colliders = GetSceneObject()->GetComponentsInChildren<Platform::BoxCollider>();
    // The box starts as a point at the origin, so the bounds include the origin even when the
    // colliders lie off to one side.
    Platform::Bounds raw{{0, 0, 0}, {0, 0, 0}};
    for (const auto& c : colliders) {
        const auto b = c->WorldBounds();
        raw.Encapsulate(b.Min());
        raw.Encapsulate(b.Max());
    }
    const float r = voxelResolution;
    const auto size = raw.Size();
    // Rounds a side up to whole cells; the resolution must be above zero. At 0.51 a side of 1
    // becomes 2 cells, 1.02 long, with centres at -0.255 and 0.255 from the middle.
    const auto roundUp = [r](float v) { return std::ceil(v / r) * r; };
    voxelBounds = {raw.center, Platform::Vector3{roundUp(size.x), roundUp(size.y), roundUp(size.z)} * 0.5f};
    const auto e = voxelBounds.extents;
    for (float x = -e.x; x < e.x; x += r)
        for (float y = -e.y; y < e.y; y += r)
            for (float z = -e.z; z < e.z; z += r) {
                const Platform::Vector3 p = Platform::Vector3{x + r / 2, y + r / 2, z + r / 2} + voxelBounds.center;
                const bool inside = std::any_of(colliders.begin(), colliders.end(), [&](const auto& c) {
                    return (c->ClosestPoint(p) - p).Magnitude() < 0.01f;
                });
                if (inside)
                    m_voxels.push_back(p);
            }

    t->SetPosition(position);
    t->SetRotation(rotation);
    t->SetLocalScale(scale);
    const float voxelVolume = r * r * r * static_cast<float>(m_voxels.size());
    // Cells can stick out past the colliders, so the unrounded box caps the volume: 8 cells of
    // 0.51 give about 1.061, which a 1 x 1 x 1 box limits to 1.
    volume = std::min(voxelVolume, size.x * size.y * size.z);
    if (const auto rb = GetSceneObject()->GetComponent<Platform::Rigidbody>(); rb && volume > 0)
        density = rb->mass / volume;
}

void BuoyantObject::Update() {
    if (m_voxels.empty())
        return;
    const auto t = GetTransform();
    for (std::size_t i = 0; i < m_voxels.size(); ++i)
        m_samplePoints[i] = t->TransformPoint(m_voxels[i]);
    if (IsPhysical(_buoyancyType)) {
        // The main set's offsets are about height 0: these modes float on a water plane at 0.
        GerstnerWavesJobs::UpdateSamplePoints(m_samplePoints, m_id, false);
        GerstnerWavesJobs::GetData(m_id, m_heights);
        return;
    }
    GerstnerWavesJobs::UpdateSamplePoints(m_samplePoints, m_id, true);
    GerstnerWavesJobs::GetSimpleData(m_id, m_heights, m_normals);
    if (_buoyancyType == BuoyancyType::NonPhysical && GerstnerWavesJobs::IsInitialized()) {
        auto p = t->GetPosition();
        p.y = m_heights[0].y;
        t->SetPosition(p);
        const auto rotation = t->GetRotation();
        const Platform::Vector3 up = rotation * Platform::Vector3{0, 1, 0};
        // Delta time is the blend fraction, so a frame of 0.02 s closes 2% of the remaining tilt.
        t->SetRotation(
            Platform::Quaternion::Slerp(rotation, FromTo(up, m_normals[0]) * rotation, Platform::Time::DeltaTime()));
    }
}

void BuoyantObject::FixedUpdate() {
    if (!IsPhysical(_buoyancyType) || !m_rb || m_voxels.empty())
        return;
    float submerged = 0;
    if (_buoyancyType == BuoyancyType::PhysicalVoxel) {
        for (std::size_t i = 0; i < m_voxels.size(); ++i)
            BuoyancyForce(i, m_heights[i].y, submerged);
    } else {
        BuoyancyForce(0, m_heights[0].y, submerged);
    }
    // Moves a quarter of the way per physics step, so a jump from 0 to 1 gives 0.25, then 0.4375,
    // and the drag changes smoothly.
    m_percentSubmerged += (submerged - m_percentSubmerged) * 0.25f;
    // Fully submerged, the drag is 11 times its base; a base of 0 stays 0.
    m_rb->drag = m_baseDrag + m_baseDrag * m_percentSubmerged * 10;
    m_rb->angularDrag = m_baseAngularDrag + m_percentSubmerged * 0.5f;
}

void BuoyantObject::BuoyancyForce(std::size_t index, float waterHeight, float& submerged) {
    const Platform::Vector3 p = GetTransform()->TransformPoint(m_voxels[index]);
    auto& debug = m_debugInfo[index];
    // Written before the early return, so a point above the water shows zero force and not the
    // previous step's.
    debug = {{}, p, waterHeight};
    const float r = voxelResolution;
    if (waterHeight <= p.y - r)
        return; // above the water
    // The submerged fraction of a span reaching r below and r above the point: water level with
    // the point gives 0.5, and water at p.y + r or higher gives 1.
    const float k = std::clamp((waterHeight - (p.y - r)) / (2 * r), 0.0f, 1.0f);
    submerged += k / static_cast<float>(m_voxels.size());
    const Platform::Vector3 u = m_rb->GetPointVelocity(p);
    const float m = m_rb->mass;
    const Platform::Vector3 damping{-kDampFactor * u.x * m, -2 * kDampFactor * u.y * m, -kDampFactor * u.z * m};
    const Platform::Vector3 force = damping + m_localArchimedesForce * std::sqrt(k);
    // Pushing at the sample point and not at the centre of mass lets unevenly submerged points
    // turn the body.
    m_rb->AddForceAtPosition(force, p);
    debug.force = force;
}

void BuoyantObject::OnDestroy() {
    GerstnerWavesJobs::Unregister(m_id);
}

} // namespace WaterSystem
