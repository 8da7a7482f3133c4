// platform/render/RenderingSettings.h
//
// The plain values the recording pipeline's command lists carry: a render target's description, a target
// identifier (a texture, or the property id naming a temporary target of the list), the filtering and drawing
// settings of a draw of culled renderers, and the render-queue ranges and sort flags the pipeline defines.
// Values only: nothing here allocates a target or draws.
// Threads: any (plain values).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/RenderTexture.h"

namespace Platform {

struct RenderTextureDescriptor {
    int width = 1;
    int height = 1;
    int depthBufferBits = 0;
    RenderTextureFormat colorFormat = RenderTextureFormat::Default;
    int msaaSamples = 1;
    // Whether the target follows the dynamic-resolution factors (ScalableBufferManager).
    bool useDynamicScale = false;
    friend bool operator==(const RenderTextureDescriptor&, const RenderTextureDescriptor&) = default;
};

// A target: a texture itself, or (texture null) the temporary target a list took under `nameId`.
struct RenderTargetIdentifier {
    RenderTargetIdentifier() = default;
    RenderTargetIdentifier(std::shared_ptr<Texture2D> t) : texture(std::move(t)) {}
    explicit RenderTargetIdentifier(int id) : nameId(id) {}
    int nameId = -1;
    std::shared_ptr<Texture2D> texture;
    bool IsSet() const { return texture != nullptr || nameId >= 0; }
    friend bool operator==(const RenderTargetIdentifier&, const RenderTargetIdentifier&) = default;
};

// Inclusive render-queue bounds, with the pipeline's two ranges.
struct RenderQueueRange {
    int lowerBound = 0;
    int upperBound = 5000;
    static RenderQueueRange opaque() { return {0, 2500}; }
    static RenderQueueRange transparent() { return {2501, 5000}; }
    static RenderQueueRange all() { return {0, 5000}; }
    friend bool operator==(const RenderQueueRange&, const RenderQueueRange&) = default;
};

enum class RenderQueueType : int { Opaque = 0, Transparent = 1 };

// The engine's sort flags.
enum class SortingCriteria : int {
    None = 0,
    SortingLayer = 1,
    RenderQueue = 2,
    BackToFront = 4,
    QuantizedFrontToBack = 8,
    OptimizeStateChanges = 16,
    CanvasOrder = 32,
    RendererPriority = 64,
    CommonOpaque = 59,
    CommonTransparent = 23,
};

// Per-object data handed to the draws (none: no lightmaps, probes or light indices).
enum class PerObjectData : int { None = 0, LightProbe = 1, Lightmaps = 4, LightIndices = 32, Default = 37 };

struct FilteringSettings {
    RenderQueueRange renderQueueRange = RenderQueueRange::all();
    std::int32_t layerMask = -1;
    std::uint32_t renderingLayerMask = 0xffffffffu;
    bool excludeMotionVectorObjects = false;
    friend bool operator==(const FilteringSettings&, const FilteringSettings&) = default;
};

struct DrawingSettings {
    std::vector<std::string> shaderPassNames;
    SortingCriteria sorting = SortingCriteria::CommonOpaque;
    PerObjectData perObjectData = PerObjectData::Default;
    friend bool operator==(const DrawingSettings&, const DrawingSettings&) = default;
};

// The dynamic-resolution factors that targets with useDynamicScale are drawn at (1 until set). The process
// reset brings them back to 1.
class ScalableBufferManager {
public:
    static float widthScaleFactor();
    static float heightScaleFactor();
    static void ResizeBuffers(float widthScale, float heightScale);
};

// Which parts of the bound targets a clear writes.
enum class ClearFlag : int { None = 0, Color = 1, Depth = 2, All = 3 };

} // namespace Platform
