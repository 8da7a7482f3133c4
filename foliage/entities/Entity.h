// foliage/entities/Entity.h
//
// Entity — a placed object of the world (a tree, a rock, any instanced template): it shares its template's render
// description (InstancePrefab) and owns only its render records, registered with the shared foliage render system
// while it is shown. Shown means inside the camera frustum (m_IsVisible, set by the quadtree) and shown as far as
// game logic is concerned (m_LogicVisible). The base class stores the frustum flag; the kinds (LODEntity,
// SimpleEntity) do the rest. Entities come from pools and go back to them on Recycle (when the quadtree drops them).
// m_ReqIndex keeps bit i while a request for level i made on this entity's behalf is outstanding.
// Not the ECS entity nor the engine layer's render entity.
// Threads: the per-update steps and visibility run on the foliage worker in asynchronous mode, under the item lock
// of the entity's node; the asset arrival takes the same lock on the main thread.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Matrix4x4.h"

namespace Foliage {

class InstancePrefab;
class RenderSystem;
template <class T> class QuadTreeNode;

class Entity {
public:
    virtual ~Entity() = default;

    virtual void SetVisible(bool bSetting) { m_IsVisible = bSetting; }
    virtual void SetLogicVsible(bool /*bSetting*/) {}
    virtual void Insert2Render(RenderSystem& /*pRender*/) {}
    virtual void UpdateImpl(Platform::Vector3 /*cameraPos*/, Platform::Vector3 /*computePos*/, float /*deltaTime*/,
                            bool /*bForce*/) {}
    virtual void OnAssetStandby(int /*nLodIndex*/) {}
    virtual void OnAwake() {}
    virtual void OnClear() {}
    virtual void SetDirty() {}
    virtual void Recycle() {}

    void Show() { SetLogicVsible(true); }
    void Hide() { SetLogicVsible(false); }
    bool IsShow() const { return m_IsVisible && m_LogicVisible; }
    bool IsReady(int nLodIndex) const;
    void SetLightmapInfo(std::shared_ptr<const std::vector<std::int8_t>> indexes,
                         std::shared_ptr<const std::vector<Platform::Vector4>> scaleOffsets);

    const Platform::Bounds& m_Bounds() const { return bounds; }

    std::shared_ptr<InstancePrefab> m_SharePrefab;
    bool m_IsVisible = false;
    bool m_LogicVisible = true;
    Platform::Bounds bounds{};
    Platform::Vector3 m_Center{};
    Platform::Vector3 m_Extents{};
    std::uint8_t m_ReqIndex = 0;
    std::shared_ptr<const std::vector<std::int8_t>> m_LightmapIndexs;
    std::shared_ptr<const std::vector<Platform::Vector4>> m_LightmapScaleOffsets;
    QuadTreeNode<Entity>* m_Node = nullptr;

protected:
    // The world box of the template under `matrix`, into bounds, m_Center and m_Extents.
    void PlaceBounds(const Platform::Matrix4x4& matrix);
    // The part of OnClear every kind shares: shown by logic, out of the frustum, no request outstanding, no
    // lightmaps, and no longer among the template's referencing entities.
    void ClearShared();
    // Recycle of every kind: hidden, cleared, detached from its template and node, back to `pool`.
    template <class Pool, class Kind> static void RecycleInto(Pool& pool, Kind* entity) {
        entity->SetVisible(false);
        entity->OnClear();
        entity->m_SharePrefab.reset();
        entity->m_Node = nullptr;
        pool.Recycle(std::unique_ptr<Kind>(entity));
    }
};

} // namespace Foliage
