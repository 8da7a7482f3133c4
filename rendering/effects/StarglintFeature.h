// rendering/effects/StarglintFeature.h
//
// StarglintFeature — lens flares drawn by the pipeline. Flare batches (StarglintBatch, the library's batch with
// the frame data the program adds) register with StarglintManager while enabled; the feature is active exactly
// while a batch is registered. For every camera it runs each batch's update (fill the batch's other mesh for the
// camera, record its device view-projection, per flare the screen parameters and occlusion radius), then an
// occlusion pass before the transparents writes one visibility texel per flare into a 4 x 4 R8 texture, and the
// draw pass after the transparents draws every batch's mesh with that texture. At most 16 flares have a texel:
// the gathered lists stop at 16 (nothing is written past the texture or the shader arrays), and a gathering
// that found more logs kTooManyFlares from the next frame on.
// Threads: main thread only.
#pragma once
#include <memory>
#include <vector>

#include "platform/engine/Matrix4x4.h"
#include "platform/engine/detail/WalkCopy.h"
#include "platform/render/LensFlare.h"
#include "platform/render/Material.h"
#include "platform/render/ScriptableRenderer.h"
#include "platform/render/Shader.h"

namespace Elvora {

class StarglintBatch : public Platform::LensFlareBatch {
public:
    // Fills the batch's other mesh for `camera` and records what occlusion needs; nothing before SetUpMeshes.
    void BatchUpdate(const Platform::Camera& camera);
    void OnEnable() override;
    void OnDisable() override;

    Platform::Matrix4x4 vpMatrix = Platform::Matrix4x4::Identity();
    std::vector<Platform::Vector4> screenParameters;
    std::vector<float> occlusionRadiuses;
};

class StarglintManager {
public:
    static StarglintManager& Instance();
    std::vector<std::shared_ptr<StarglintBatch>> Batches;
    void AddBatch(const std::shared_ptr<StarglintBatch>& batch);
    void Remove(const std::shared_ptr<StarglintBatch>& batch);
};

class StarglintOcclusionPass : public Platform::ScriptableRenderPass {
public:
    static constexpr const char* kSampler = "Starglint Occlusion Pass";
    static constexpr const char* kTooManyFlares = "Flare count must be less 16!";
    static constexpr int kMaxFlares = 16;

    explicit StarglintOcclusionPass(Platform::RenderPassEvent event);
    ~StarglintOcclusionPass() override;
    void Setup(std::shared_ptr<Platform::RenderTexture> texture, const std::shared_ptr<Platform::Shader>& shader);
    void OnCameraSetup(Platform::CommandBuffer& cmd, Platform::RenderingData& renderingData) override;
    void ResetData();
    void Execute(Platform::ScriptableRenderContext& context, Platform::RenderingData& renderingData) override;

    const std::vector<Platform::Vector4>& screenParameters() const { return m_screenParameters; }

private:
    std::shared_ptr<Platform::RenderTexture> m_source;
    std::shared_ptr<Platform::RenderTexture> m_occlusionTexture;
    std::shared_ptr<Platform::Material> m_material;
    std::vector<Platform::Vector4> m_screenParameters;
    std::vector<float> m_occlusionRadiuses;
    int m_gathered = 0; // every flare the last gathering met, also past the sixteenth
};

class StarglintPass : public Platform::ScriptableRenderPass {
public:
    static constexpr const char* kSampler = "Starglint Pass";
    explicit StarglintPass(Platform::RenderPassEvent event) { renderPassEvent = event; }
    void Setup(std::shared_ptr<Platform::RenderTexture> texture) { m_occlusionTexture = std::move(texture); }
    void Execute(Platform::ScriptableRenderContext& context, Platform::RenderingData& renderingData) override;

private:
    std::shared_ptr<Platform::RenderTexture> m_occlusionTexture;
};

class StarglintFeature : public Platform::ScriptableRendererFeature {
public:
    ~StarglintFeature() override;
    bool isActive() const override { return !StarglintManager::Instance().Batches.empty(); }
    void Create() override {}
    void AddRenderPasses(Platform::ScriptableRenderer& renderer, Platform::RenderingData& renderingData) override;

    std::shared_ptr<Platform::Shader> occlusionShader;
    const std::shared_ptr<Platform::RenderTexture>& occlusionTexture() const { return m_occlusionTexture; }

private:
    // The batches as they were when this frame's update walk began (kept storage: no copy allocated a frame).
    Platform::detail::WalkCopy<std::shared_ptr<StarglintBatch>>::Storage m_walk;
    std::shared_ptr<StarglintPass> m_pass;
    std::shared_ptr<StarglintOcclusionPass> m_occlusionPass;
    std::shared_ptr<Platform::RenderTexture> m_occlusionTexture;
};

} // namespace Elvora
