// engine/instances/Manifest.h
//
// The authoring data of a placed asset, as the content tools store it; the run time only reads it.
//  - RenderInfo / RenderInfoGroup / RenderEntityAsset: the instanced-draw description of an asset, one group per
//    level of detail (a group's parts inline, or streamed from the RenderInfoGroupAsset at its assetPath, with
//    renderCounts saying how many parts, one per material, each render info of the level has).
//  - LODGroupValue: the level description (switch heights, size, local reference point, fade mode).
//  - SceneEntityProxy: the engine-object part of an asset (its renderers, their level show masks, streamed level
//    paths, mesh renderers in level order); SceneRenderers: the renderers of a streamed level's root.
//  - Manifest: the component on the root of a placed asset tying these together.
// Components that list renderers of their own object turn them into the copy's when the object is copied.
// Threads: made and read on the main thread; the worker reads the plain values of a loaded asset only.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/render/Graphics.h"
#include "platform/render/Renderer.h"

namespace ElvoraEngine {

struct RenderInfo {
    std::shared_ptr<Platform::Mesh> mesh;
    std::vector<std::shared_ptr<Platform::Material>> materials; // one part per material; its index is the sub-mesh
    Platform::Vector3 position{};
    Platform::Quaternion rotation = Platform::Quaternion::Identity();
    Platform::Vector3 scale{1, 1, 1};
    bool isReceiveShadows = true;
    Platform::ShadowCastingMode shadowCastingMode = Platform::ShadowCastingMode::On;
    Platform::LightProbeUsage lightProbeUsage = Platform::LightProbeUsage::BlendProbes;
};

struct RenderInfoGroup {
    std::vector<RenderInfo> renderInfos;
    std::vector<std::uint8_t> renderCounts;
    std::string assetPath;
};

class RenderEntityAsset : public Platform::ScriptableObject {
public:
    using ScriptableObject::ScriptableObject;
    std::vector<RenderInfoGroup> renderInfoGroups;
    std::optional<RenderInfoGroup> shadowRenderInfo;
    Platform::Bounds AABB{};
};

// The streamed content of one level.
class RenderInfoGroupAsset : public Platform::ScriptableObject {
public:
    using ScriptableObject::ScriptableObject;
    std::vector<RenderInfo> renderInfos;
};

struct LODGroupValue {
    bool enable = true;
    Platform::Vector3 localReferencePoint{};
    float size = 1;
    std::vector<float> screenRelativeTransitionHeights;
    std::int32_t fadeMode = 1;
};

class SceneEntityProxy : public Platform::Component {
public:
    std::int32_t lodCount = 1;
    std::vector<std::uint32_t> rendererShowMask;
    std::vector<std::shared_ptr<Platform::Renderer>> renderers;
    std::vector<std::string> lodAssetPaths;
    std::vector<std::shared_ptr<Platform::MeshRenderer>> meshRenderers;
    std::vector<std::int32_t> lodMeshRendererCount;
    bool isLODEntity = false;
    bool isStreamLODEntity = false;

    void RemapReferences(const Platform::ObjectRemap& remap) override;
};

class SceneRenderers : public Platform::Component {
public:
    std::vector<std::shared_ptr<Platform::Renderer>> renderers;
    std::vector<std::shared_ptr<Platform::MeshRenderer>> meshRenderers;

    void RemapReferences(const Platform::ObjectRemap& remap) override;
};

class Manifest : public Platform::Component {
public:
    std::optional<LODGroupValue> lodGroupValue;
    std::int32_t lodGroupCount = 0;
    std::shared_ptr<RenderEntityAsset> renderEntityAsset;
    std::shared_ptr<SceneEntityProxy> sceneEntityProxy;
    Platform::Bounds AABB{};
    bool useRenderSystem = false;
    bool useStreamingLOD = false;

    bool HasLODGroup() const { return lodGroupValue && lodGroupValue->enable; }
    void RemapReferences(const Platform::ObjectRemap& remap) override;
};

} // namespace ElvoraEngine
