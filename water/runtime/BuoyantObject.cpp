#include "water/runtime/BuoyantObject.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/engine/Physics.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/log/Log.h"
#include "water/shared/GerstnerWavesJobs.h"

namespace WaterSystem {
namespace {

bool IsVoxelType(BuoyancyType t) {
    return t == BuoyancyType::NonPhysicalVoxel || t == BuoyancyType::PhysicalVoxel;
}

float Length(Platform::Vector3 v) {
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

} // namespace

void BuoyantObject::Start() {
    m_id = GetSceneObject()->GetInstanceID();
    m_voxels.clear();
    if (IsVoxelType(_buoyancyType)) {
        if (GetSceneObject()->GetComponentsInChildren<Platform::BoxCollider>().empty()) {
            GetSceneObject()->AddComponent<Platform::BoxCollider>();
            std::string message = kNoColliderFormat;
            message.replace(message.find("{0}"), 3, GetSceneObject()->GetName());
            Platform::Log::Error(message);
        }
        SliceIntoVoxels();
    } else {
        m_voxels = {centerOfMass};
    }
    const std::size_t n = m_voxels.size();
    m_samplePoints.assign(n, {});
    m_heights.assign(n, {});
    m_normals.assign(n, {0, 1, 0});
}

void BuoyantObject::SliceIntoVoxels() {
    const auto t = GetTransform();
    const auto position = t->GetPosition();
    const auto rotation = t->GetRotation();
    const auto scale = t->GetLocalScale();
    t->SetPosition({0, 0, 0});
    t->SetRotation({0, 0, 0, 1});
    t->SetLocalScale({1, 1, 1});

    const auto colliders = GetSceneObject()->GetComponentsInChildren<Platform::BoxCollider>();
    Platform::Bounds raw{{0, 0, 0}, {0, 0, 0}};
    for (const auto& c : colliders) {
        const auto b = c->WorldBounds();
        raw.Encapsulate(b.Min());
        raw.Encapsulate(b.Max());
    }
    const float r = voxelResolution;
    const auto size = raw.Size();
    const auto roundUp = [r](float v) { return std::ceil(v / r) * r; };
    voxelBounds = {raw.center, Platform::Vector3{roundUp(size.x), roundUp(size.y), roundUp(size.z)} * 0.5f};
    const auto e = voxelBounds.extents;
    for (float x = -e.x; x < e.x; x += r)
        for (float y = -e.y; y < e.y; y += r)
            for (float z = -e.z; z < e.z; z += r) {
                const Platform::Vector3 p = Platform::Vector3{x + r / 2, y + r / 2, z + r / 2} + voxelBounds.center;
                const bool inside = std::any_of(colliders.begin(), colliders.end(),
                                                [&](const auto& c) { return Length(c->ClosestPoint(p) - p) < 0.01f; });
                if (inside)
                    m_voxels.push_back(p);
            }

    t->SetPosition(position);
    t->SetRotation(rotation);
    t->SetLocalScale(scale);
    const float voxelVolume = r * r * r * static_cast<float>(m_voxels.size());
    volume = std::min(voxelVolume, size.x * size.y * size.z);
}

void BuoyantObject::Update() {
    if (m_voxels.empty())
        return;
    const auto t = GetTransform();
    for (std::size_t i = 0; i < m_voxels.size(); ++i)
        m_samplePoints[i] = t->TransformPoint(m_voxels[i]);
    GerstnerWavesJobs::UpdateSamplePoints(m_samplePoints, m_id, true);
    GerstnerWavesJobs::GetSimpleData(m_id, m_heights, m_normals);
    if (_buoyancyType == BuoyancyType::NonPhysical && GerstnerWavesJobs::IsInitialized()) {
        auto p = t->GetPosition();
        p.y = m_heights[0].y;
        t->SetPosition(p);
    }
}

void BuoyantObject::OnDestroy() {
    GerstnerWavesJobs::Unregister(m_id);
}

} // namespace WaterSystem
