/*
 * Maintains a height texture matching the camera target and queues a pass that uploads ripple
 * triggers to a material. Create builds the Data object that feature and pass share;
 * AddRenderPasses refreshes it for each camera before Execute reads it.
 */
#include "water/runtime/RippleHeightFeature.h"

#include "platform/log/Log.h"
#include "platform/process/ProcessReset.h"

namespace WaterSystem {
namespace {
// Enable is static and outlives any feature object, so a world reset has to switch it off
// explicitly.
[[maybe_unused]] const bool kResetRegistered = Platform::ProcessReset::Register(
    Platform::ProcessReset::Layer::World, "RippleHeightFeature", [] { RippleHeightFeature::Enable = false; });
} // namespace

void RippleHeightFeature::RippleHeightPass::Setup(std::shared_ptr<Data> data, Platform::RenderPassEvent event) {
    m_Data = std::move(data);
    renderPassEvent = event;
}

void RippleHeightFeature::RippleHeightPass::Execute(Platform::ScriptableRenderContext& context,
                                                    Platform::RenderingData&) {
    if (!m_Data || !m_Data->setting || !m_Data->setting->waveShader) {
        Platform::Log::Error(kNoShader);
        return;
    }
    static const int triggers = Platform::Shader::PropertyToID("_RippleTriggers");
    auto cmd = Platform::CommandBufferPool::Get(kProfilerTag);
    if (!m_Material)
        m_Material = std::make_shared<Platform::Material>(m_Data->setting->waveShader);
    // Without a trigger array the material keeps the values uploaded last.
    if (m_Data->_triggers)
        m_Material->SetVectorArray(triggers, *m_Data->_triggers);
    context.ExecuteCommandBuffer(*cmd);
    Platform::CommandBufferPool::Release(cmd);
}

RippleHeightFeature::~RippleHeightFeature() {
    Dispose(true);
}

void RippleHeightFeature::Create() {
    // A setting assigned before Create is kept; defaults only fill a gap.
    if (!setting)
        setting = std::make_shared<Setting>();
    m_Data = std::make_shared<Data>();
    m_Pass = std::make_shared<RippleHeightPass>();
}

void RippleHeightFeature::AddRenderPasses(Platform::ScriptableRenderer& renderer,
                                          Platform::RenderingData& renderingData) {
    if (!Enable || !m_Data)
        return;
    const auto& target = renderingData.cameraData.cameraTargetDescriptor;
    // Copied on each call, so a setting object replaced after Create reaches the pass.
    m_Data->setting = setting;
    auto& rt = m_Data->heightRt;
    // Any difference in size, smaller included, replaces the texture: going from 1920 x 1080 to
    // 1280 x 720 releases the old one first.
    if (!rt || rt->Width() != target.width || rt->Height() != target.height) {
        if (rt)
            rt->Release();
        rt = std::make_shared<Platform::RenderTexture>(target.width, target.height, 0,
                                                       Platform::RenderTextureFormat::ARGB32);
        rt->SetEnableRandomWrite(true);
    }
    m_Pass->Setup(m_Data, setting->renderEvent);
    renderer.EnqueuePass(m_Pass);
}

void RippleHeightFeature::Dispose(bool) {
    // Resetting the pointer makes a second call harmless, which matters because the destructor
    // calls Dispose again.
    if (m_Data && m_Data->heightRt) {
        m_Data->heightRt->Release();
        m_Data->heightRt.reset();
    }
}

} // namespace WaterSystem
