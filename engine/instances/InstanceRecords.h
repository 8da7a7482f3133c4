// engine/instances/InstanceRecords.h
//
// InstanceRecords — the engine layer's authoring data in bundles. Register() (registers or replaces; the host calls it
// when it installs its loader, tests in their set-up) adds:
//  - typed data assets (platform/bundles/DataAsset.h), their stored field names those of Manifest.h:
//      "RenderInfoGroupAsset"  {"renderInfos": [render info...]}
//      "RenderEntityAsset"     {"renderInfoGroups": [{"renderInfos", "renderCounts", "assetPath"}...],
//                               "shadowRenderInfo": group or null, "AABB": [cx, cy, cz, ex, ey, ez]}
//      render info             {"mesh", "materials": [...], "position", "rotation" ([x, y, z, w]), "scale",
//                               "isReceiveShadows", "shadowCastingMode" (0-3), "lightProbeUsage" (0, 1, 2, 4)}
//    mesh and material names are assets of the same bundle; a name the bundle lacks, a value out of its range
//    or a count past 255 refuses the record, naming the field ("renderInfos[1].mesh").
//  - template components:
//      "Manifest"          renderEntityAsset (a data asset of the bundle), lodHeights ("0.6,0.2": a level group
//                          with these transition heights), lodSize, lodReferencePoint, lodFadeMode, lodEnable,
//                          useRenderSystem, useStreamingLOD, AABB (6 numbers), sceneEntityProxy ("true": the
//                          SceneEntityProxy on the same object)
//      "SceneEntityProxy"  lodCount, rendererShowMask (numbers), renderers and meshRenderers (paths below the
//                          object, "" for itself), lodAssetPaths (texts), lodMeshRendererCount, isLODEntity,
//                          isStreamLODEntity
// Threads: main thread only.
#pragma once

namespace ElvoraEngine {

class InstanceRecords {
public:
    static constexpr const char* kRenderInfoGroupAsset = "RenderInfoGroupAsset";
    static constexpr const char* kRenderEntityAsset = "RenderEntityAsset";
    static constexpr const char* kManifest = "Manifest";
    static constexpr const char* kSceneEntityProxy = "SceneEntityProxy";
    static void Register();
};

} // namespace ElvoraEngine
