// engine/entities/SceneEntity.h
//
// SceneEntity — the engine-object side of an actor: a copy of a scene object with its own renderers. The layer
// switches its renderers (force-off, never disabled) for logic visibility and levels, writes cross-fade vectors
// into their own materials, applies baked lightmap indices and scale-offsets and, for the streaming kind, loads
// and unloads whole level assets.
//  - SceneSimpleEntity: no levels. SceneLODEntity: renderers shown by level mask (bit lodCount: every level).
//  - SceneSteamingLODEntity: levels streamed as separate assets, copied under the entity's object on arrival.
//  - SceneMonoEntity: a placed asset without a manifest; its renderers and level group are found at run time.
// Every engine-object call (renderer switches, material writes, copies, destruction, proxy loads and releases)
// runs on the main thread: the worker hands it over through the scene command queue. An arrived level is copied
// on the main thread and handed to the worker, which stores it and tells the actor; a level released meanwhile
// (or an entity cleared) has its copy destroyed instead.
// Threads: construction and SetLightmapData on the main thread; the rest on the worker.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/assets/AssetProxy.h"
#include "engine/core/Command.h"
#include "engine/entities/GlobalDefine.h"
#include "engine/instances/InstancePrefabManager.h"
#include "engine/instances/Manifest.h"
#include "platform/engine/SceneObject.h"

namespace ElvoraEngine {

using LightmapIndexArray = std::shared_ptr<const std::vector<std::int32_t>>;
using LightmapScaleOffsetArray = std::shared_ptr<const std::vector<Platform::Vector4>>;
using RendererSwitches = std::vector<std::pair<std::shared_ptr<Platform::Renderer>, bool>>;

class SceneEntity : public std::enable_shared_from_this<SceneEntity> {
public:
    static constexpr const char* kLightmapMaterialMissing = "设置 Lightmap 失败，材质丢失。\n渲染器名称: ";

    SceneEntity(std::shared_ptr<Platform::SceneObject> sceneObject, std::shared_ptr<SceneEntityProxy> proxy);
    virtual ~SceneEntity() = default;

    void OnAwake() { SetLogicVisible(true); }
    void Attach(std::weak_ptr<IAssetStandbyListener> owner) { actor = std::move(owner); }

    virtual void OnClear();
    virtual void SetLogicVisible(bool) {}
    virtual void SetLODVisible(std::uint32_t) {}
    virtual void SetLODSwitchFadeState(std::size_t, FadeState) {}
    virtual bool IsReady(std::size_t) const { return true; }
    virtual void RetainLOD(std::size_t) {}
    virtual void ReleaseLOD(std::size_t) {}
    virtual void SetLightmapData(const LightmapIndexArray&, const LightmapScaleOffsetArray&) {}

    // Queues the switches (true hides) for the main thread; nothing for an empty list.
    static void SetRenderersVisible(RendererSwitches datas);
    static void Fun_SetRenderersVisible(const CommandObject& obj, CommandParameters parameters);
    static void Fun_DestroySceneObject(const CommandObject& obj, CommandParameters parameters);
    // Queues one write of `fade` into the own materials of each renderer, under "_FadeTime".
    static void SetRenderersFade(std::vector<std::shared_ptr<Platform::Renderer>> renderers, Platform::Vector4 fade);

    const std::shared_ptr<Platform::SceneObject>& SceneObject() const { return sceneObject; }
    bool IsLogicVisible() const { return m_IsVisible; }

    std::shared_ptr<SceneEntityProxy> proxy;
    std::shared_ptr<Platform::SceneObject> sceneObject;
    std::weak_ptr<IAssetStandbyListener> actor;
    bool m_IsVisible = false;
    LightmapIndexArray lightmapIndexs;
    LightmapScaleOffsetArray lightmapScaleOffsets;

protected:
    // Lightmap entry `entry` of the arrays onto a mesh renderer (main thread).
    static void ApplyLightmap(Platform::Renderer& renderer, const LightmapIndexArray& index,
                              const LightmapScaleOffsetArray& scaleOffset, std::size_t entry);
};

class SceneSimpleEntity : public SceneEntity {
public:
    using SceneEntity::SceneEntity;
    void SetLogicVisible(bool bVisible) override;
    void SetLightmapData(const LightmapIndexArray& lightmapIndex,
                         const LightmapScaleOffsetArray& lightmapScaleOffset) override;
};

class SceneLODEntity : public SceneEntity {
public:
    SceneLODEntity(std::shared_ptr<Platform::SceneObject> sceneObject, std::shared_ptr<SceneEntityProxy> proxy);

    void SetLogicVisible(bool bVisible) override;
    void SetLODVisible(std::uint32_t vShowMask) override;
    void SetLODSwitchFadeState(std::size_t nLodIndex, FadeState fadeState) override;
    void SetLightmapData(const LightmapIndexArray& lightmapIndex,
                         const LightmapScaleOffsetArray& lightmapScaleOffset) override;
    virtual void SetVisibility();
    Platform::Vector4 GetSwitchFadeVector(FadeState fadeState) const;

    std::uint32_t m_ActivedLODMask = 0;
    std::uint32_t m_PersistentMask = 0;
    FadeState m_FadeState = FadeState::kFadeNone;
};

struct SceneLODObject {
    bool isLoad = false;
    std::string assetPath;
    std::shared_ptr<Platform::SceneObject> sceneObject;
    std::vector<std::shared_ptr<Platform::Renderer>> renderers;
    std::shared_ptr<AssetProxy> assetProxy;
};

class SceneSteamingLODEntity : public SceneLODEntity {
public:
    SceneSteamingLODEntity(std::shared_ptr<Platform::SceneObject> sceneObject, std::shared_ptr<SceneEntityProxy> proxy);

    void OnClear() override;
    bool IsReady(std::size_t nLODIndex) const override;
    void RetainLOD(std::size_t nLODIndex) override;
    void ReleaseLOD(std::size_t nLODIndex) override;
    void SetVisibility() override;
    void SetLODSwitchFadeState(std::size_t nLodIndex, FadeState fadeState) override;
    void SetLightmapData(const LightmapIndexArray& lightmapIndex,
                         const LightmapScaleOffsetArray& lightmapScaleOffset) override;
    // Main thread: the level's asset arrived; copies it and hands the copy to the worker.
    void OnAssetLoadFinish(const std::shared_ptr<IAssetRef>& assetRef, const std::any& param);
    // Worker: stores an arrived copy (or has it destroyed when the level was let go meanwhile).
    void OnLevelArrived(std::size_t level, std::uint64_t serial, std::shared_ptr<Platform::SceneObject> copy,
                        std::vector<std::shared_ptr<Platform::Renderer>> renderers);

    std::vector<SceneLODObject> lodObjects;
    LightmapIndexArray lightmapIndex;
    LightmapScaleOffsetArray lightmapScaleOffset;
    std::int32_t lightmapOffset = 0;

private:
    std::vector<std::uint64_t> m_serials; // the request each level's proxy belongs to
    bool m_cleared = false;
    std::weak_ptr<Platform::SceneObject> m_levelParent; // fixed at construction: what arrivals are copied under
};

class SceneMonoEntity : public SceneEntity {
public:
    explicit SceneMonoEntity(std::shared_ptr<Platform::SceneObject> sceneObject);

    void GetMeshRenderers();
    void SetLogicVisible(bool bVisible) override;
    void SetLightmapData(const LightmapIndexArray& lightmapIndex,
                         const LightmapScaleOffsetArray& lightmapScaleOffset) override;

    std::vector<std::shared_ptr<Platform::Renderer>> renderers;
    std::int32_t lodCount = 1;
    std::vector<std::shared_ptr<Platform::MeshRenderer>> meshRenderers;
    std::vector<std::int32_t> lodMeshRendererCount;

private:
    bool HasLODGroup() const;
};

} // namespace ElvoraEngine
