// water/data/RippleSetting.h
//
// RippleSetting — the ripple item of the water settings: which of the three ripple techniques runs, their
// parameters, the class-wide set of active settings (`rippleHandlers`) through which triggers reach the
// techniques, and the global switch that turns all ripples off.
// Promises:
// - CheckEnable: rippleEnable, globalRippleToggle and intensity > 0.01; every operation asks it first.
// - At most one wave-equation simulation runs: refreshing a wave-equation setting switches off and cleans up the
//   wave-equation technique of every other live setting, then switches itself on.
// - Every technique is routed, the circle included: its refresh builds its profile texture, its material push,
//   per-frame update and triggers run like the normal mapping's (the circle keyword is the technique's own).
// - Loaded values are made safe: rippleRange at most 256, precision at least 1, maxRippleCount in 1..15, each
//   correction logged as a warning.
// - The wave-equation technique sizes its textures at 2 x rippleRange x precision, lowering the precision (written
//   back, with the warning "贴图尺寸过大，自动降低精度") while that exceeds 512, and pushes "_RippleLiquidParams".
// Threads: main thread only.
#pragma once
#include <memory>
#include <set>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "platform/engine/AnimationCurve.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/json/JsonFields.h"
#include "platform/render/Material.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/ScriptableRenderer.h"
#include "platform/render/Shader.h"
#include "platform/render/Texture2D.h"
#include "water/data/RippleTechniques.h"

namespace WaterSystem {
class RippleTrigger;
}

namespace WaterSystem::Data {

enum class RippleType : int { Circle = 0, NormalMapping = 1, WaveEquation = 2 };

class RippleSetting;

// The wave-equation technique: its texture size, the coefficients of its explicit finite-difference step, and the
// step itself, run from the pipeline's begin-frame event while refreshed with all three shaders: the triggers of its
// set (radius at least 0.0001, at most maxRippleCount) are stamped into the current height, one step makes the new
// height from the current and the previous one, the normals follow, and current and previous swap; the height and
// normal textures are then the globals "_RippleHeightTex" and "_RippleNormalTex". Cleanup unsubscribes and releases
// the four textures.
class RippleWaveEquation {
public:
    static constexpr const char* kTextureTooLarge = "贴图尺寸过大，自动降低精度";
    static constexpr const char* kUnstable = "粘度系数不符合要求";
    static constexpr const char* kBufferName = "RippleHeight";
    static constexpr const char* kTextureNames[] = {"waveEquation_heightTex", "waveEquation_rt1", "waveEquation_rt2",
                                                    "waveEquation_normalTex"};

    explicit RippleWaveEquation(RippleSetting& owner) : m_owner(owner) {}
    RippleWaveEquation(const RippleWaveEquation&) = delete;
    RippleWaveEquation& operator=(const RippleWaveEquation&) = delete;
    ~RippleWaveEquation() { Cleanup(); }
    void Refresh();
    void SetMaterial(Platform::Material& material);
    // In the set while its radius reaches the water vertically and it has moved since its last recorded spot.
    void CheckRipple(RippleTrigger& trigger);
    void RemoveTrigger(RippleTrigger& trigger) { m_triggers.erase(&trigger); }
    void Cleanup();
    int TexSize() const { return m_texSize; }
    // The height-step material (made from the height shader at Refresh; null while a shader is missing).
    const std::shared_ptr<Platform::Material>& HeightStepMaterial() const { return m_heightStep; }
    bool IsRunning() const { return m_running; }
    const std::set<RippleTrigger*>& Triggers() const { return m_triggers; }
    // The height, the two ping-pong targets and the normals (null while not running).
    const std::shared_ptr<Platform::RenderTexture>& HeightTexture() const { return m_heightTex; }
    const std::shared_ptr<Platform::RenderTexture>& NormalTexture() const { return m_normalTex; }
    const std::shared_ptr<Platform::RenderTexture>& Previous() const { return m_pre; }
    const std::shared_ptr<Platform::RenderTexture>& Current() const { return m_cur; }
    // One step of the simulation (what the begin-frame event runs).
    void Step(Platform::ScriptableRenderContext& context);

private:
    RippleSetting& m_owner;
    int m_texSize = 0;
    bool m_running = false;
    int m_frameHandler = 0;
    std::shared_ptr<Platform::Material> m_heightStep, m_curHeight, m_normal;
    std::shared_ptr<Platform::RenderTexture> m_heightTex, m_rt1, m_rt2, m_normalTex, m_pre, m_cur;
    std::vector<Platform::Vector4> _dataArray;
    std::set<RippleTrigger*> m_triggers;
};

// The stored values of a ripple setting, copied with it; the technique state is not.
struct RippleValues {
    enum class WaveShape : int { GravityWave = 1, TrochoidGravityWave = 3, CustomWave = 4 };

    bool fold = false;
    RippleType rippleType = RippleType::WaveEquation;
    WaveShape waveShape = WaveShape::CustomWave;
    bool rippleEnable = false;
    bool isRippleRepeat = false;
    float intensity = 1, VertexScale = 1, speed = 1, tileSize = 0.1f, radiusOutter = 3, radiusInner = 2.5f,
          atanGradiant = 5, uvRangeScale = 0.2f, mergingSpeed = 2, fadingSpeed = 3, frequency = 1, lifeTime = 3,
          intervalTime = 3, param1 = 0.3f, param2 = 1, param3 = 2, param4 = 1, param5 = 2, startTimeDelay = 0,
          param7 = 1, param8 = 0;
    int maxRippleCount = 3;
    std::shared_ptr<Platform::Texture> noiseMap;
    // The water this setting was last refreshed for (as an engine object: a destroyed one stops all routing).
    std::weak_ptr<Platform::Object> targetWater;
    Platform::Vector3 targetWaterPosition{};
    Platform::AnimationCurve waveform{{{0, 0.5f},
                                       {0.05f, 1},
                                       {0.15f, 0.1f},
                                       {0.25f, 0.8f},
                                       {0.35f, 0.3f},
                                       {0.45f, 0.6f},
                                       {0.55f, 0.4f},
                                       {0.65f, 0.55f},
                                       {0.75f, 0.46f},
                                       {0.85f, 0.52f},
                                       {0.99f, 0.5f}}};
    std::shared_ptr<Platform::Shader> rippleCurHeightShader, rippleNormalShader, rippleHeightShader;
    int rippleRange = 50;
    int precision = 10;
    float viscosity = 0.15f;
    float velocity = 0.5f;
};

class RippleSetting : public RippleValues {
public:
    static constexpr int RippleCountLimit = 15;
    static constexpr int kMaxRippleRange = 256;

    static inline bool globalRippleToggle = true;
    static std::set<RippleSetting*>& rippleHandlers();

    RippleSetting() = default;
    RippleSetting(const RippleSetting& other) : RippleValues(other) {}
    RippleSetting& operator=(const RippleSetting& other) {
        RippleValues::operator=(other);
        return *this;
    }
    ~RippleSetting();

    bool CheckEnable() const;
    // `liveSettings`: the ripple settings of every live water (this one may be among them).
    void Refresh(const std::shared_ptr<Platform::Object>& water, Platform::Vector3 waterPosition,
                 std::span<RippleSetting* const> liveSettings);
    // With a render pipeline: the ripple shaders of its default renderer's water feature (overwriting), or without
    // one the missing shaders found by their names.
    void InitShader();
    static constexpr const char* kHeightShaderName = "Elvora/Water/RippleHeight";
    static constexpr const char* kCurHeightShaderName = "Elvora/Water/CurRippleHeight";
    static constexpr const char* kNormalShaderName = "Elvora/Water/RippleNormal";
    void SetMaterial(Platform::Material& material);
    void UpdateRipple(Platform::Material* material);
    void CheckRippleTrigger(RippleTrigger& trigger);
    void RemoveTrigger(RippleTrigger& trigger);
    void Cleanup();
    // Corrects values a stored asset may carry that the techniques cannot run with, warning for each.
    void MakeSafe();

    static void UpdateRippleTrigger(RippleTrigger& trigger);
    static void ClearUpTrigger(RippleTrigger& trigger);
    // Clears the class-wide set of active settings.
    static void ClearHandlers() { rippleHandlers().clear(); }

    RippleWaveEquation& WaveEquation() { return *m_waveEquation; }
    const RippleWaveEquation& WaveEquation() const { return *m_waveEquation; }
    RippleNormalMapping& NormalMapping() { return *m_normalMapping; }
    RippleCircle& Circle() { return *m_circle; }

    static constexpr auto Fields() {
        return std::make_tuple(
            PLATFORM_JSON_FIELD(RippleSetting, rippleType), PLATFORM_JSON_FIELD(RippleSetting, waveShape),
            PLATFORM_JSON_FIELD(RippleSetting, rippleEnable), PLATFORM_JSON_FIELD(RippleSetting, isRippleRepeat),
            PLATFORM_JSON_FIELD(RippleSetting, intensity), PLATFORM_JSON_FIELD(RippleSetting, VertexScale),
            PLATFORM_JSON_FIELD(RippleSetting, speed), PLATFORM_JSON_FIELD(RippleSetting, tileSize),
            PLATFORM_JSON_FIELD(RippleSetting, radiusOutter), PLATFORM_JSON_FIELD(RippleSetting, radiusInner),
            PLATFORM_JSON_FIELD(RippleSetting, atanGradiant), PLATFORM_JSON_FIELD(RippleSetting, uvRangeScale),
            PLATFORM_JSON_FIELD(RippleSetting, mergingSpeed), PLATFORM_JSON_FIELD(RippleSetting, fadingSpeed),
            PLATFORM_JSON_FIELD(RippleSetting, frequency), PLATFORM_JSON_FIELD(RippleSetting, lifeTime),
            PLATFORM_JSON_FIELD(RippleSetting, intervalTime), PLATFORM_JSON_FIELD(RippleSetting, param1),
            PLATFORM_JSON_FIELD(RippleSetting, param2), PLATFORM_JSON_FIELD(RippleSetting, param3),
            PLATFORM_JSON_FIELD(RippleSetting, param4), PLATFORM_JSON_FIELD(RippleSetting, param5),
            PLATFORM_JSON_FIELD(RippleSetting, startTimeDelay), PLATFORM_JSON_FIELD(RippleSetting, param7),
            PLATFORM_JSON_FIELD(RippleSetting, param8), PLATFORM_JSON_FIELD(RippleSetting, maxRippleCount),
            PLATFORM_JSON_FIELD(RippleSetting, rippleRange), PLATFORM_JSON_FIELD(RippleSetting, precision),
            PLATFORM_JSON_FIELD(RippleSetting, viscosity), PLATFORM_JSON_FIELD(RippleSetting, velocity));
    }

private:
    // Calls `call` with the technique of this setting's type.
    template <class Call> void OnTechnique(Call call);

    std::unique_ptr<RippleWaveEquation> m_waveEquation = std::make_unique<RippleWaveEquation>(*this);
    std::unique_ptr<RippleNormalMapping> m_normalMapping = std::make_unique<RippleNormalMapping>(*this);
    std::unique_ptr<RippleCircle> m_circle = std::make_unique<RippleCircle>(*this);
};

} // namespace WaterSystem::Data
