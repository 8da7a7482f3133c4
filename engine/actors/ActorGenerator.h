// engine/actors/ActorGenerator.h
//
// ActorGenerator — turns a placed asset (a template scene object, with or without a Manifest) into an actor and
// hands it to the actor manager; the actor wakes later on the worker.
//  - Without a manifest: a copy of the template at the placement, a plain actor with a SceneMonoEntity on it; a
//    visibility item of the copy is numbered and registered only for ids below 65536.
//  - With one: a LODActor when the manifest has an enabled level group (its level values from the group and the
//    placement), else a plain actor; a render entity from the shared description when there is one (it takes the
//    lightmap arrays), and a scene entity from the manifest's SceneEntityProxy (the arrays when not taken).
// Threads: main thread only.
#pragma once
#include <cstdint>
#include <memory>

#include "engine/actors/LODActor.h"
#include "engine/entities/LODEntity.h"

namespace ElvoraEngine {

class ActorGenerator {
public:
    static std::shared_ptr<Actor> Generate(const std::shared_ptr<Platform::SceneObject>& asset, std::uint32_t guid,
                                           std::int32_t visibilityID, const LightmapIndexArray& lightmapIndex,
                                           const LightmapScaleOffsetArray& lightmapScaleOffset,
                                           Platform::Vector3 position, Platform::Quaternion rotation,
                                           Platform::Vector3 scale);
    static std::unique_ptr<Entity> CreateRenderEntity(const std::shared_ptr<InstancePrefab>& pInstanceAsset,
                                                      const Platform::Matrix4x4& matrix,
                                                      const LightmapIndexArray& lightmapIndexs,
                                                      const LightmapScaleOffsetArray& lightmapScaleOffsets);
    static std::shared_ptr<SceneEntity> CreateSceneEntity(const std::shared_ptr<SceneEntityProxy>& sceneProxy,
                                                          const LightmapIndexArray& lightmapIndexs,
                                                          const LightmapScaleOffsetArray& lightmapScaleOffsets,
                                                          Platform::Vector3 position, Platform::Quaternion rotation,
                                                          Platform::Vector3 scale);
    static void InitLODData(LODActor& actor, const LODGroupValue& lodGroupValue, const Platform::Matrix4x4& matrix);
    static void InitLODData(LODActor& actor, const LODEntity& entity);
};

} // namespace ElvoraEngine
