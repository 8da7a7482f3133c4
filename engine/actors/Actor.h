// engine/actors/Actor.h
//
// Actor — one placed object as the engine layer sees it: an optional render entity (drawn by the instanced render
// system, culled in the quadtree) and an optional scene entity (a copy of an engine scene object). It wakes on the
// worker when the manager adds it (entity into the tree, attached to its shared description, scene entity shown)
// and is cleared when removed (entity out of the tree and back to its pool, scene object destroyed on the main
// thread). Logic visibility is false until the actor wakes. The level passes do nothing for a plain actor; an
// arrived streamed level of its description reaches its render entity.
// Ownership: held by the actor manager's maps (shared); owns its render entity.
// Threads: worker, except construction (the generator, on the main thread).
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/entities/Entity.h"
#include "engine/entities/SceneEntity.h"
#include "engine/instances/InstancePrefabManager.h"

namespace ElvoraEngine {

class LODActor;

class Actor : public IAssetStandbyListener, public std::enable_shared_from_this<Actor> {
public:
    Actor(std::uint32_t guid, std::shared_ptr<Manifest> manifest);
    ~Actor() override;

    bool IsVisible() const { return m_IsVisible; }
    void SetVisible(bool bVisible);

    virtual void OnAwake();
    virtual void OnClear();
    virtual void SetDirty() {}
    virtual void OnPreLOD(Platform::Vector3, Platform::Vector3, float) {}
    virtual void OnPostLOD(Platform::Vector3, Platform::Vector3, float) {}
    void OnAssetStandby(std::uint8_t lodIndex) override;
    void OnShadowAssetStandby() override;

    std::uint32_t guid = 0;
    std::shared_ptr<Manifest> manifest;
    std::shared_ptr<SceneEntity> sceneEntity;
    // Set by LODActor to itself, so the culling passes reach the level work without a virtual call.
    LODActor* m_LODActor = nullptr;
    // The actor's places in the manager's pass lists (worker).
    std::size_t m_PassIndex[3] = {0, 0, 0};
    // Last, next to a level actor's own members: together the lines the culling post-pass reads.
    bool m_IsVisible = false;
    std::unique_ptr<Entity> renderObject;
};

} // namespace ElvoraEngine
