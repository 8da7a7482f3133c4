// world/streaming/WorldRecords.h
//
// WorldRecords — the world's records and template components in bundles. Register() (registers or replaces; the
// host calls it when it installs the world's loader, tests in their set-up) adds:
//  - typed data assets (platform/bundles/DataAsset.h), stored with the field names of the world's types, vectors as
//    number arrays ([x, y, z], rotations [x, y, z, w], 2-d centres [x, y], grid coordinates [x, z]):
//      "TerrainBlockData"          the world configuration, made as RecordAsset<TerrainBlockData>
//      "BigWorldObjectsBlockData"  an object block with its sub-blocks, objects (BlockObjectData) and HLOD groups;
//                                  an object stored without "assetPaths" gets them (and its assetPath) by the build's
//                                  conversion (BlockObjectData::UpdateOptimizePath), also in HLOD trees
//      "HLODClustersData"          an HLOD cluster tree (the last cluster the root)
//      "LightmapBlockData"         the lightmap table; "BlockLightmapData" a tile, its textures by asset name
//      "LightProbeSceneData"       a bake's probe scene list (RecordAsset<LightProbeSceneData>)
//      "TerrainLODData"            the terrain runtime asset, made as a TerrainLODData by its reader
//                                  (TerrainLODDataFromJson: the refusal names the asset and the field)
//    Each is checked for shape: the JSON types of its members, then a count that is negative or past its bound
//    (a block grid beyond 256 x 256, the manifest id's 8 bits per axis; a lightmap grid beyond 65536 tiles; an
//    object count beyond the objects listed; more than 5 per-quality paths), a tree whose child indices leave the
//    list, name the root or a cluster twice (a cycle), and a texture name the bundle lacks. A refused record is
//    logged by the bundle with the asset, the bundle and the field, and never made.
//  - template components, by their type names: "BigWorldManifest", "UseRenderSystemTag", "PVSTest" (ShowCell,
//    ShowCulledList), "LightmapResolutionFlag" (Resolution), "VisibilityItemComponent" (m_ManifestId; the PVS item
//    beside the engine's item the actor generator numbers), and the baked-lighting components of baked scenes:
//    "EnvironmentBakeInfo" (its fields by name; colours "r,g,b,a", enumerations by number, skybox and customReflection
//    assets of the bundle, sun the path of a light from the record's root) and "LightBakeInfo" (its fields by name).
// Threads: main thread only.
#pragma once

namespace Elvora {

class WorldRecords {
public:
    static constexpr const char* kTerrainBlockData = "TerrainBlockData";
    static constexpr const char* kObjectsBlockData = "BigWorldObjectsBlockData";
    static constexpr const char* kHLODClustersData = "HLODClustersData";
    static constexpr const char* kLightmapBlockData = "LightmapBlockData";
    static constexpr const char* kBlockLightmapData = "BlockLightmapData";
    static constexpr const char* kLightProbeSceneData = "LightProbeSceneData";
    static constexpr const char* kTerrainLODData = "TerrainLODData";
    static constexpr int kMaxBlocksPerAxis = 256;

    static void Register();
};

} // namespace Elvora
