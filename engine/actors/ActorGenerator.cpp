/*
 * Builds an actor from a template object and queues it with the actor manager. Generate branches
 * on the template's manifest: without one the whole template is copied into a scene entity, with
 * one the level values, render entity and scene entity are made separately and joined in one
 * actor. An actor's own fields are set before AddActor, because the worker may wake it from then
 * on.
 */
#include "engine/actors/ActorGenerator.h"

#include "engine/actors/ActorManager.h"
#include "engine/actors/VisibilityItem.h"
#include "engine/core/MainThreadCheck.h"
#include "engine/entities/LODEntity.h"
#include "platform/engine/Transform.h"

namespace ElvoraEngine {

namespace {
// Exclusive bound: an id of 65535 is still numbered and registered, 65536 is not.
constexpr std::int32_t kVisibilityIdLimit = 65536;
}

std::shared_ptr<Actor> ActorGenerator::Generate(const std::shared_ptr<Platform::SceneObject>& asset, std::uint32_t guid,
                                                std::int32_t visibilityID, const LightmapIndexArray& lightmapIndex,
                                                const LightmapScaleOffsetArray& lightmapScaleOffset,
                                                Platform::Vector3 position, Platform::Quaternion rotation,
                                                Platform::Vector3 scale) {
    MainThreadCheck::Assert("ActorGenerator::Generate");
    const Platform::Matrix4x4 matrix = Platform::Matrix4x4::TRS(position, rotation, scale);
    auto manifest = asset->GetComponent<Manifest>();
    if (!manifest) {
        auto copy = Platform::Object::Instantiate(asset, position, rotation, scale);
        auto actor = std::make_shared<Actor>(guid, nullptr);
        actor->sceneEntity = std::make_shared<SceneMonoEntity>(copy);
        if (lightmapIndex)
            actor->sceneEntity->SetLightmapData(lightmapIndex, lightmapScaleOffset);
        ActorManager::Instance().AddActor(actor);
        if (visibilityID < kVisibilityIdLimit)
            if (auto item = copy->GetComponent<VisibilityItemComponent>()) {
                // The id is stored before Register, so a registry that reads it from the item
                // finds it. OnRegistered runs even when no registry is set.
                item->m_ManifestId = visibilityID;
                if (IVisibilityItemRegistry::s_Instance)
                    IVisibilityItemRegistry::s_Instance->Register(visibilityID, *item);
                item->OnRegistered();
            }
        return actor;
    }
    std::shared_ptr<Actor> actor;
    if (manifest->HasLODGroup()) {
        auto lodActor = std::make_shared<LODActor>(guid, manifest);
        // Taken from the manifest rather than from a render entity, so the actor has level values
        // even when no shared description is found below.
        InitLODData(*lodActor, *manifest->lodGroupValue, matrix);
        actor = lodActor;
    } else {
        actor = std::make_shared<Actor>(guid, manifest);
    }
    // Local handles that can be emptied once a render entity takes the arrays, while the caller's
    // stay as they are. The scene entity then receives empty ones.
    LightmapIndexArray remainingIndex = lightmapIndex;
    LightmapScaleOffsetArray remainingScaleOffset = lightmapScaleOffset;
    if (auto description = InstancePrefabManager::GetInstancePrefab(*manifest)) {
        actor->renderObject = CreateRenderEntity(description, matrix, lightmapIndex, lightmapScaleOffset);
        remainingIndex.reset();
        remainingScaleOffset.reset();
    }
    if (manifest->sceneEntityProxy)
        actor->sceneEntity = CreateSceneEntity(manifest->sceneEntityProxy, remainingIndex, remainingScaleOffset,
                                               position, rotation, scale);
    ActorManager::Instance().AddActor(actor);
    return actor;
}

// The dynamic type of the description decides: an InstanceLODPrefab gives a LODEntity, anything
// else a SimpleEntity.
std::unique_ptr<Entity> ActorGenerator::CreateRenderEntity(const std::shared_ptr<InstancePrefab>& pInstanceAsset,
                                                           const Platform::Matrix4x4& matrix,
                                                           const LightmapIndexArray& lightmapIndexs,
                                                           const LightmapScaleOffsetArray& lightmapScaleOffsets) {
    if (auto lod = std::dynamic_pointer_cast<InstanceLODPrefab>(pInstanceAsset))
        return LODEntity::Create(lod, matrix, lightmapIndexs, lightmapScaleOffsets);
    return SimpleEntity::Create(pInstanceAsset, matrix, lightmapIndexs, lightmapScaleOffsets);
}

// Returns null when the proxy has no scene object; Generate then adds the actor without a scene
// entity.
std::shared_ptr<SceneEntity> ActorGenerator::CreateSceneEntity(const std::shared_ptr<SceneEntityProxy>& sceneProxy,
                                                               const LightmapIndexArray& lightmapIndexs,
                                                               const LightmapScaleOffsetArray& lightmapScaleOffsets,
                                                               Platform::Vector3 position,
                                                               Platform::Quaternion rotation, Platform::Vector3 scale) {
    auto source = sceneProxy->GetSceneObject();
    if (!source)
        return nullptr;
    auto copy = Platform::Object::Instantiate(source, position, rotation, scale);
    // Looked up in the copy, because the entity must work on the copied objects and not on those
    // of the template. The flags below are therefore the copy's.
    auto proxy = copy->GetComponentInChildren<SceneEntityProxy>(true);
    std::shared_ptr<SceneEntity> entity;
    // The streaming flag is tested first, so a proxy with both flags set becomes a
    // SceneSteamingLODEntity.
    if (!proxy)
        entity = std::make_shared<SceneSimpleEntity>(copy, nullptr);
    else if (proxy->isStreamLODEntity)
        entity = std::make_shared<SceneSteamingLODEntity>(copy, proxy);
    else if (proxy->isLODEntity)
        entity = std::make_shared<SceneLODEntity>(copy, proxy);
    else
        entity = std::make_shared<SceneSimpleEntity>(copy, proxy);
    entity->SetLightmapData(lightmapIndexs, lightmapScaleOffsets);
    return entity;
}

void ActorGenerator::InitLODData(LODActor& actor, const LODGroupValue& lodGroupValue,
                                 const Platform::Matrix4x4& matrix) {
    // The placement's scale is reduced to one factor: a factor of 3 with a group size of 2 gives
    // levels computed for a size of 6.
    const float size = MaxScaleOf(matrix) * lodGroupValue.size;
    // Distances are measured in world space, so the group's local reference point goes through the
    // placement matrix.
    actor.InitLODValues(matrix.MultiplyPoint(lodGroupValue.localReferencePoint),
                        LODActor::MakeLODValues(size, lodGroupValue.screenRelativeTransitionHeights));
}

// For an entity that comes without a manifest, as in ActorManager::AddEntity. Its centre and size
// are used as they stand, with no matrix. Without a prefab the height list is empty.
void ActorGenerator::InitLODData(LODActor& actor, const LODEntity& entity) {
    const InstanceLODPrefab* prefab = entity.LODPrefab();
    actor.InitLODValues(entity.m_Center, LODActor::MakeLODValues(entity.m_WorldSpaceSize,
                                                                 prefab ? prefab->m_ScreenRelativeTransitionHeight
                                                                        : std::vector<float>{}));
}

} // namespace ElvoraEngine
