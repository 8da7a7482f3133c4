/*
 * Drives interactive water ripples: a setting picks one of three techniques and passes it the
 * water, the materials and the objects that disturb the surface. Refresh comes first, as it
 * records the water, joins the shared handler set and builds the technique's resources. From then
 * on the static trigger calls fan out over that set. The wave equation advances by itself from a
 * begin-frame callback, using coefficients that SetMaterial puts on its materials, while the other
 * two techniques are advanced through UpdateRipple. Cleanup leaves the set and releases what the
 * techniques hold.
 */
#include "water/data/RippleSetting.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/log/Log.h"
#include "platform/process/ProcessReset.h"
#include "platform/render/CommandBuffer.h"
#include "platform/render/PipelineShadows.h"
#include "platform/render/RenderPipeline.h"
#include "water/shared/RippleTrigger.h"
#include "water/shared/WaterStatics.h"

namespace WaterSystem::Data {
namespace {

// The constant exists for its initialiser, which registers the callback during static
// initialisation. The callback puts the process-wide state back to its starting values: no
// handlers, and ripples switched on.
[[maybe_unused]] const bool kResetRegistered =
    Platform::ProcessReset::Register(Platform::ProcessReset::Layer::World, "RippleSetting", [] {
        RippleSetting::rippleHandlers().clear();
        RippleSetting::globalRippleToggle = true;
    });

} // namespace

// ---- wave equation ----

void RippleWaveEquation::Refresh() {
    // Without all three shaders this returns before touching anything, so m_running does not
    // become true here and SetMaterial stays idle.
    RippleSetting& s = m_owner;
    if (!s.rippleCurHeightShader || !s.rippleNormalShader || !s.rippleHeightShader)
        return;
    m_triggers.clear();
    // Texels along one side: rippleRange 100 with precision 2 gives 400. Above 512 the precision
    // itself is rewritten in the setting: range 100 with precision 4 would give 800, so precision
    // becomes 256 / 100 = 2 and the side 400. The result stays within 512 as long as the range is
    // at most 256.
    m_texSize = 2 * s.rippleRange * s.precision;
    if (m_texSize > 512) {
        s.precision = std::max(1, 256 / std::max(1, s.rippleRange));
        m_texSize = 2 * s.rippleRange * s.precision;
        Platform::Log::Warning(kTextureTooLarge);
    }
    if (!m_heightStep)
        m_heightStep = std::make_shared<Platform::Material>(s.rippleHeightShader);
    if (!m_curHeight)
        m_curHeight = std::make_shared<Platform::Material>(s.rippleCurHeightShader);
    if (!m_normal)
        m_normal = std::make_shared<Platform::Material>(s.rippleNormalShader);
    // A repeated Refresh must drop the old frame callback as well as the textures, or Step would
    // run twice a frame. Cleanup zeroes m_texSize, hence the copy kept across the call.
    if (m_heightTex || m_rt1 || m_rt2 || m_normalTex) {
        const int size = m_texSize;
        Cleanup();
        m_texSize = size;
    }
    auto make = [size = m_texSize](const char* name, Platform::RenderTextureFormat format) {
        auto texture = std::make_shared<Platform::RenderTexture>(size, size, 0, format);
        texture->SetName(name);
        return texture;
    };
    m_heightTex = make(kTextureNames[0], Platform::RenderTextureFormat::RHalf);
    m_rt1 = make(kTextureNames[1], Platform::RenderTextureFormat::RHalf);
    m_rt2 = make(kTextureNames[2], Platform::RenderTextureFormat::RHalf);
    m_normalTex = make(kTextureNames[3], Platform::RenderTextureFormat::RG16);
    // m_pre and m_cur are second owners of the same two textures, and Step swaps these names
    // rather than copying pixels.
    m_pre = m_rt1;
    m_cur = m_rt2;
    // The callback holds a bare this, so it has to be removed through m_frameHandler before this
    // object goes away.
    m_frameHandler = Platform::PipelineShadows::BeginFrameRendering().Add(
        [this](Platform::ScriptableRenderContext& context, const std::vector<std::shared_ptr<Platform::Camera>>&) {
            Step(context);
        });
    m_running = true;
}

// Runs one simulation step per rendered frame. It adds the triggers to the last height, combines
// that with the height of the step before, derives normals from the result and publishes both
// textures globally for other shaders.
void RippleWaveEquation::Step(Platform::ScriptableRenderContext& context) {
    if (!m_heightStep || !m_curHeight || !m_heightTex)
        return;
    const RippleSetting& s = m_owner;
    auto cmd = Platform::CommandBufferPool::Get(kBufferName);
    cmd->Clear();
    _dataArray.resize(RippleSetting::RippleCountLimit);
    const int limit = std::clamp(s.maxRippleCount, 0, RippleSetting::RippleCountLimit);
    std::fill(_dataArray.begin(), _dataArray.begin() + limit, Platform::Vector4{});
    int written = 0;
    for (RippleTrigger* trigger : m_triggers) {
        if (written >= limit)
            break;
        // Skipped triggers take no slot, so the filled entries stay contiguous and _RippleCount
        // covers exactly those. Triggers past the limit are left out for this frame.
        if (!trigger || trigger->IsDestroyed() || trigger->radius < 0.0001f)
            continue;
        const auto p = trigger->GetTransform() ? trigger->GetTransform()->GetPosition() : Platform::Vector3{};
        _dataArray[static_cast<std::size_t>(written++)] = {p.x, p.y, p.z, trigger->radius};
    }
    m_curHeight->SetInt("_RippleCount", written);
    m_curHeight->SetVectorArray("rippleData", _dataArray);
    // The order matters: m_cur receives the last height plus the new ripples, then the step reads
    // m_cur and m_pre and overwrites m_heightTex. After the swap below, this frame's m_cur is the
    // next frame's m_pre.
    cmd->Blit(m_heightTex, m_cur, *m_curHeight, 0);
    m_heightStep->SetTexture("_PreRippleHeightTex", m_pre);
    cmd->Blit(m_cur, m_heightTex, *m_heightStep, 0);
    if (m_normal)
        cmd->Blit(m_heightTex, m_normalTex, *m_normal, 0);
    std::swap(m_cur, m_pre);
    static const int heightId = Platform::Shader::PropertyToID("_RippleHeightTex");
    static const int normalId = Platform::Shader::PropertyToID("_RippleNormalTex");
    cmd->SetGlobalTexture(heightId,
                          Platform::RenderTargetIdentifier(std::static_pointer_cast<Platform::Texture2D>(m_heightTex)));
    cmd->SetGlobalTexture(normalId,
                          Platform::RenderTargetIdentifier(std::static_pointer_cast<Platform::Texture2D>(m_normalTex)));
    context.ExecuteCommandBuffer(*cmd);
    Platform::CommandBufferPool::Release(cmd);
}

// Needs a completed Refresh and a water that is still alive. m_running also guards the division by
// m_texSize, which Cleanup sets to 0.
void RippleWaveEquation::SetMaterial(Platform::Material& material) {
    RippleSetting& s = m_owner;
    if (!m_running || s.targetWater.expired())
        return;
    material.EnableKeyword("USE_RIPPLE_WAVEEQUATION");
    const double t = Platform::Time::FixedDeltaTime();
    const double mu = s.viscosity, k = s.velocity;
    const double d = s.precision * 0.1 / m_texSize;
    const double a = mu * t + 2;
    // velocity is the fraction of the largest stable speed.
    const double c = k * (d / (2 * t)) * std::sqrt(a);
    // tMax is the longest stable time step for speed c. With viscosity 0, velocity 1 gives tMax =
    // t, velocity 0.5 gives 2t, and velocity 2 gives t / 2, which logs the error. Velocity 0 makes
    // q zero, and the resulting infinity or NaN does not trigger the error. The parameters are set
    // even after an error.
    const double q = 8 * c * c / (d * d);
    const double tMax = (mu + std::sqrt(mu * mu + 32 * c * c / (d * d))) / q;
    // Velocity 1 sits on the limit itself; rounding must not make it unstable.
    if (t > tMax * (1 + 1e-9))
        Platform::Log::Error(kUnstable);
    // Weights for the current height, the previous height and each neighbour, then the cell size.
    // Putting c into the wave equation cancels d and leaves only k and a. The first two plus four
    // times the third make 1, so flat water stays flat: viscosity 0 and velocity 1 give 0, -1 and
    // 0.5.
    m_heightStep->SetVector("_RippleLiquidParams",
                            {static_cast<float>(4 / a - 2 * k * k), static_cast<float>((mu * t - 2) / a),
                             static_cast<float>(k * k / 2), static_cast<float>(d)});
    m_curHeight->SetVector("_RippleParam", {s.intensity, s.targetWaterPosition.y, 0, 0});
    const Platform::Vector4 range{s.targetWaterPosition.x, s.targetWaterPosition.z, static_cast<float>(s.rippleRange),
                                  static_cast<float>(s.rippleRange)};
    m_curHeight->SetVector("_RippleRange", range);
    m_normal->SetVector("_RippleRange", range);
    material.SetVector("_RippleRange", range);
    material.SetFloat("_RippleVertexScale", s.VertexScale);
}

// A trigger counts while its sphere cuts the water plane: with water at 10 and radius 1, a centre
// at 10.5 is in, and one at 11 is out because the comparison is strict. CheckSamePos is asked only
// once that test passes. A trigger without a transform is taken to be at height 0.
void RippleWaveEquation::CheckRipple(RippleTrigger& trigger) {
    const auto transform = trigger.GetTransform();
    const float y = transform ? transform->GetPosition().y : 0.0f;
    if (trigger.radius > std::fabs(y - m_owner.targetWaterPosition.y) && !trigger.CheckSamePos())
        m_triggers.insert(&trigger);
    else
        m_triggers.erase(&trigger);
}

// Can be called repeatedly, and before any Refresh. The callback goes first so that no Step is
// left to run on released textures. The materials are kept for the next Refresh.
void RippleWaveEquation::Cleanup() {
    if (m_frameHandler)
        Platform::PipelineShadows::BeginFrameRendering().Remove(m_frameHandler);
    m_frameHandler = 0;
    for (auto* texture : {&m_heightTex, &m_rt1, &m_rt2, &m_normalTex}) {
        if (*texture)
            (*texture)->Release();
        texture->reset();
    }
    m_pre.reset();
    m_cur.reset();
    m_running = false;
    m_texSize = 0;
    m_triggers.clear();
}

// ---- the setting ----

std::set<RippleSetting*>& RippleSetting::rippleHandlers() {
    // A function-local static is built on first use, so callers do not depend on the
    // initialisation order of other source files.
    static std::set<RippleSetting*> handlers;
    return handlers;
}

RippleSetting::~RippleSetting() {
    // The set holds bare pointers, so a setting must leave it before its memory goes.
    rippleHandlers().erase(this);
}

bool RippleSetting::CheckEnable() const {
    return rippleEnable && globalRippleToggle && intensity > 0.01f;
}

void RippleSetting::Refresh(const std::shared_ptr<Platform::Object>& water, Platform::Vector3 waterPosition,
                            std::span<RippleSetting* const> liveSettings) {
    // Only one wave equation may run among the live settings, so the others are disabled and
    // release their textures. The list may contain this setting too, which is why rippleEnable is
    // set after the loop. That also turns on a setting that was disabled before; the global toggle
    // and the intensity can still stop it below.
    if (rippleType == RippleType::WaveEquation) {
        for (RippleSetting* other : liveSettings) {
            if (other && other->rippleType == RippleType::WaveEquation) {
                other->rippleEnable = false;
                other->m_waveEquation->Cleanup();
            }
        }
        m_waveEquation->Cleanup();
        rippleEnable = true;
    }
    if (!CheckEnable())
        return;
    rippleHandlers().insert(this);
    targetWater = water;
    targetWaterPosition = waterPosition;
    if (rippleType == RippleType::WaveEquation) {
        // Shaders must be looked up first, since the wave equation's Refresh gives up when one is
        // null.
        InitShader();
        m_waveEquation->Refresh();
    } else if (rippleType == RippleType::NormalMapping)
        m_normalMapping->Refresh();
    else if (rippleType == RippleType::Circle)
        m_circle->Refresh();
}

void RippleSetting::InitShader() {
    if (!Platform::RenderPipelineSettings::CurrentPipeline())
        return;
    // A binding hook that returns true ends the lookup. Otherwise the search by name fills only
    // the empty slots, so a shader already assigned is kept.
    if (RippleShaderBinding::find &&
        RippleShaderBinding::find(rippleHeightShader, rippleCurHeightShader, rippleNormalShader))
        return;
    if (!rippleHeightShader)
        rippleHeightShader = Platform::Shader::Find(kHeightShaderName);
    if (!rippleCurHeightShader)
        rippleCurHeightShader = Platform::Shader::Find(kCurHeightShaderName);
    if (!rippleNormalShader)
        rippleNormalShader = Platform::Shader::Find(kNormalShaderName);
}

void RippleSetting::SetMaterial(Platform::Material& material) {
    if (!CheckEnable()) {
        material.DisableKeyword("USE_RIPPLE_CIRCLE");
        material.DisableKeyword("USE_RIPPLE_NORMALMAPPING");
        material.DisableKeyword("USE_RIPPLE_WAVEEQUATION");
        return;
    }
    // Keywords of a technique used earlier can still be set on the material, so they are cleared
    // here. Switching on its own keyword is left to the technique, as the wave equation's
    // SetMaterial does.
    switch (rippleType) {
    case RippleType::WaveEquation:
        material.DisableKeyword("USE_RIPPLE_CIRCLE");
        material.DisableKeyword("USE_RIPPLE_NORMALMAPPING");
        m_waveEquation->SetMaterial(material);
        break;
    case RippleType::NormalMapping:
        material.DisableKeyword("USE_RIPPLE_WAVEEQUATION");
        m_normalMapping->SetMaterial(&material);
        break;
    case RippleType::Circle:
        material.DisableKeyword("USE_RIPPLE_WAVEEQUATION");
        material.DisableKeyword("USE_RIPPLE_NORMALMAPPING");
        m_circle->SetMaterial(material);
        break;
    }
}

void RippleSetting::UpdateRipple(Platform::Material* material) {
    if (!CheckEnable())
        return;
    // The wave equation has no branch because its Step already runs from the frame callback.
    if (rippleType == RippleType::NormalMapping)
        m_normalMapping->UpdateRipple(material);
    else if (rippleType == RippleType::Circle)
        m_circle->UpdateRipple(material);
}

// The call is compiled against all three technique types, so each must offer the methods the
// lambdas below use, whichever one is selected at run time.
template <class Call> void RippleSetting::OnTechnique(Call call) {
    switch (rippleType) {
    case RippleType::WaveEquation:
        call(*m_waveEquation);
        break;
    case RippleType::NormalMapping:
        call(*m_normalMapping);
        break;
    case RippleType::Circle:
        call(*m_circle);
        break;
    }
}

void RippleSetting::CheckRippleTrigger(RippleTrigger& trigger) {
    if (targetWater.expired() || !CheckEnable())
        return;
    OnTechnique([&trigger](auto& technique) { technique.CheckRipple(trigger); });
}

void RippleSetting::RemoveTrigger(RippleTrigger& trigger) {
    // Unlike CheckRippleTrigger, this does not ask for a live water, so a trigger can still be
    // taken out after the water has gone.
    if (!CheckEnable())
        return;
    OnTechnique([&trigger](auto& technique) { technique.RemoveTrigger(trigger); });
}

void RippleSetting::Cleanup() {
    rippleHandlers().erase(this);
    // All three are cleaned, not just the selected one, because rippleType may have changed since
    // the last Refresh.
    m_circle->Cleanup();
    m_normalMapping->Cleanup();
    m_waveEquation->Cleanup();
}

void RippleSetting::MakeSafe() {
    if (rippleRange > kMaxRippleRange) {
        Platform::Log::Warning("rippleRange " + std::to_string(rippleRange) + " lowered to 256");
        rippleRange = kMaxRippleRange;
    }
    if (precision < 1) {
        Platform::Log::Warning("precision " + std::to_string(precision) + " raised to 1");
        precision = 1;
    }
    if (maxRippleCount < 1 || maxRippleCount > RippleCountLimit) {
        // Clamped to the nearer end: 0 becomes 1, and anything above RippleCountLimit becomes that
        // limit, the size of the array Step sends.
        const int fixed = std::clamp(maxRippleCount, 1, RippleCountLimit);
        Platform::Log::Warning("maxRippleCount " + std::to_string(maxRippleCount) + " set to " + std::to_string(fixed));
        maxRippleCount = fixed;
    }
}

void RippleSetting::UpdateRippleTrigger(RippleTrigger& trigger) {
    const auto handlers = rippleHandlers(); // a handler may leave the set while being called
    for (RippleSetting* s : handlers)
        if (s)
            s->CheckRippleTrigger(trigger);
}

// The wave equation keeps bare trigger pointers and reads through them every frame, so a trigger
// has to be cleared before its memory is freed.
void RippleSetting::ClearUpTrigger(RippleTrigger& trigger) {
    const auto handlers = rippleHandlers();
    for (RippleSetting* s : handlers)
        if (s)
            s->RemoveTrigger(trigger);
}

} // namespace WaterSystem::Data
