// water/runtime/RippleHeightFeature.h
//
// RippleHeightFeature — keeps a camera-sized ripple height target (RGBA8, no depth, random write; made again only
// when the camera target's size changes) and queues the ripple height pass at its setting's injection point, only
// while the class-wide `Enable` is on (off at start; SetFeatureEnable). Disabling or destroying the feature
// releases the target.
// RippleHeightPass — without a wave shader logs "wave shader is null, can not execute rippleHeight pass." and does
// nothing; otherwise makes its material from the shader once, pushes the trigger array as "_RippleTriggers" when
// there is one, and executes the list "RippleHeight" (which draws nothing: what it should draw is not settled).
// Threads: main thread only.
#pragma once
#include <memory>
#include <vector>

#include "platform/render/Material.h"
#include "platform/render/ScriptableRenderer.h"
#include "platform/render/Shader.h"

namespace WaterSystem {

class RippleHeightFeature : public Platform::ScriptableRendererFeature {
public:
    static inline bool Enable = false;
    static void SetFeatureEnable(bool value) { Enable = value; }

    struct Setting {
        Platform::RenderPassEvent renderEvent = Platform::RenderPassEvent::BeforeRendering;
        float viscosity = 0;
        float velocity = 0;
        std::shared_ptr<Platform::Shader> waveShader;
    };
    struct Data {
        std::shared_ptr<Setting> setting;
        std::shared_ptr<Platform::RenderTexture> heightRt;
        std::shared_ptr<std::vector<Platform::Vector4>> _triggers;
    };

    class RippleHeightPass : public Platform::ScriptableRenderPass {
    public:
        static constexpr const char* kProfilerTag = "RippleHeight";
        static constexpr const char* kNoShader = "wave shader is null, can not execute rippleHeight pass.";
        void Setup(std::shared_ptr<Data> data, Platform::RenderPassEvent event);
        void Execute(Platform::ScriptableRenderContext& context, Platform::RenderingData& renderingData) override;
        const std::shared_ptr<Platform::Material>& material() const { return m_Material; }

    private:
        std::shared_ptr<Data> m_Data;
        std::shared_ptr<Platform::Material> m_Material;
    };

    ~RippleHeightFeature() override;
    void Create() override;
    void AddRenderPasses(Platform::ScriptableRenderer& renderer, Platform::RenderingData& renderingData) override;

    std::shared_ptr<Setting> setting;
    const std::shared_ptr<Data>& data() const { return m_Data; }

protected:
    void Dispose(bool disposing) override;

private:
    std::shared_ptr<Data> m_Data;
    std::shared_ptr<RippleHeightPass> m_Pass;
};

} // namespace WaterSystem
