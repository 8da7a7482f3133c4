// foliage/entities/InstancePrefab.h
//
// The shared render description of a placed-entity template, built once per template and cached by
// InstancePrefabManager (GetInstancePrefab moves the template's root to the origin with no rotation first):
//  - InstanceRenderData: one drawable part (mesh, material, sub-mesh, shadow and light-probe settings, layer and its
//    matrix relative to the template's root); one part per sub-mesh of every mesh renderer. Its draw state is a
//    RenderAsset, which RenderSystem::AddRenderer(asset, data) registers a record under.
//  - InstanceRender: one level; its reference count (atomic: entities retain and release from the worker and the
//    main thread) decides whether its meshes and materials must be present; its state is Allset when every part
//    has both (also with no parts), else Unloaded, and Loading only as stored by a request, until marked dirty.
//  - InstancePrefab: a template without levels (one level, parts never cast shadows); InstanceLODPrefab: a
//    template with a level group (size, local reference point, one transition height per level).
// The request protocol: Retain asks for an Unloaded level (state Loading, a load request to the entity system);
// the last Release of a level that is not Unloaded announces a release and clears its parts' meshes and materials
// (with SupportNullRender on only; the shadow description never). OnAssetStandby, the game's answer, marks the level
// dirty, tells every referencing entity under that entity's node lock, then releases the level again if nobody
// holds it any more.
// Threads: descriptions are built on the main thread. The parts' mesh and material are read and written under
// their level's lock (SetRenderAsset is how the game side fills them); the referencing-entity set and the asset
// arrival hold the description's lock.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "foliage/render/BatchBase.h"
#include "platform/engine/Math.h"
#include "platform/engine/Matrix4x4.h"
#include "platform/render/Renderer.h"

namespace Platform {
class Material;
class Mesh;
class SceneObject;
} // namespace Platform

namespace Foliage {

class Entity;
class RenderSystem;

struct InstanceRenderData : RenderAsset {
    Platform::Matrix4x4 m_LocalToWorldMatrix = Platform::Matrix4x4::Identity();

    bool IsVaild() const { return m_Mesh != nullptr && m_Material != nullptr; }
};

class InstanceRender {
public:
    enum class eDataState : std::int32_t { Unloaded = 0, Loading = 1, Allset = 2 };

    void AddInstanceRenderObj(std::shared_ptr<Platform::Mesh> pMesh, std::shared_ptr<Platform::Material> pMaterial,
                              const Platform::Matrix4x4& mMatrix, std::int32_t nLayer, std::uint8_t nSubmeshIndex,
                              Platform::ShadowCastingMode kCastingMode, bool bReceiveShadows,
                              Platform::LightProbeUsage kLightProbe);
    eDataState GetDataState();
    void SetState(eDataState state);
    void Unload(bool bRealClear);

    // A copy of part i, taken under the level's lock (what the draw path registers).
    InstanceRenderData GetRenderData(int i) const;
    int GetRenderDataCount() const;
    // The game side's fill of part i once it has loaded them; out-of-range indexes are ignored.
    void SetRenderAsset(int i, std::shared_ptr<Platform::Mesh> mesh, std::shared_ptr<Platform::Material> material);

    std::int32_t RefCount() const { return m_RefCount.load(std::memory_order_acquire); }
    void SetDirty();
    void Retain() { m_RefCount.fetch_add(1, std::memory_order_acq_rel); }
    void Release() { m_RefCount.fetch_sub(1, std::memory_order_acq_rel); }

private:
    mutable std::mutex m_lock; // guards the parts, m_State and m_Dirty
    std::vector<InstanceRenderData> m_InstanceRenderDataList;
    std::atomic<std::int32_t> m_RefCount{0};
    eDataState m_State = eDataState::Unloaded;
    bool m_Dirty = true;
};

class InstancePrefab : public std::enable_shared_from_this<InstancePrefab> {
public:
    virtual ~InstancePrefab() = default;
    virtual bool HasLevels() const { return false; }

    void AddInstanceRender(std::shared_ptr<InstanceRender> pData);
    void RemoveInstanceRender(const std::shared_ptr<InstanceRender>& pData);
    std::int32_t GetRenderCount() const { return static_cast<std::int32_t>(m_InstanceRenderList.size()); }
    // Level by index; null outside the levels.
    InstanceRender* GetRender(int nLodIndex) const;
    InstanceRenderData GetRenderAsset(int nLodIndex, int nRenderIndex) const;
    void Clear();

    void AddRefEntity(Entity* pEntity);
    void RemoveRefEntity(Entity* pEntity);
    std::size_t RefEntityCount() const;

    void Retain(int nLodIndex);
    void Release(int nLodIndex);
    bool BeReadyAtIndex(int nLodIndex) const;
    void CheckAssetRequest(int nLodIndex);
    void CheckAssetRefCount(int nLodIndex);
    void RequestAsset(Entity* pEntity, int nLodIndex);
    void OnAssetStandby(int nLodIndex);

    InstanceRender* ShadowInstanceRender() const { return m_ShadowInstanceRender.get(); }
    void SetShadowInstanceRender(std::shared_ptr<InstanceRender> render) { m_ShadowInstanceRender = std::move(render); }

    Platform::Bounds AABB{};
    std::vector<std::shared_ptr<InstanceRender>> m_InstanceRenderList;

protected:
    mutable std::recursive_mutex m_lock; // the description's lock: the entity set and the asset arrival
    std::unordered_set<Entity*> m_RefEntityList;
    std::shared_ptr<InstanceRender> m_ShadowInstanceRender;
};

class InstanceLODPrefab : public InstancePrefab {
public:
    bool HasLevels() const override { return true; }

    Platform::Vector3 m_LocalReferencePoint{};
    float m_Size = 1;
    std::vector<float> m_ScreenRelativeTransitionHeight;
};

class InstancePrefabManager {
public:
    static InstancePrefabManager& Instance();

    std::shared_ptr<InstancePrefab> GetInstancePrefab(const std::shared_ptr<Platform::SceneObject>& pAsset);
    void Clear();
    std::size_t Count() const;

private:
    mutable std::mutex m_lock; // the map: a spawn on the worker finds descriptions built on the main thread
    std::unordered_map<const Platform::SceneObject*, std::shared_ptr<InstancePrefab>> m_InstancePrefabMap;
    // Keeps the templates alive while their descriptions are cached, so a key address is never reused.
    std::vector<std::shared_ptr<Platform::SceneObject>> m_Templates;
};

// The world box of `local` under `matrix`: the centre transformed as a point, the size the extent of the eight
// transformed corners.
Platform::Bounds TransformBounds(const Platform::Bounds& local, const Platform::Matrix4x4& matrix);
// The union of two boxes.
Platform::Bounds Union(Platform::Bounds a, const Platform::Bounds& b);

} // namespace Foliage
