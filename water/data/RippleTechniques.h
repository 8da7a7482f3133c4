// water/data/RippleTechniques.h
//
// The two droplet techniques of the ripple setting (each owned by one RippleSetting, reading its parameters from
// it) and the circle's wave-profile textures.
// RippleNormalMapping — up to 15 droplets that grow while a trigger of its set stands within 1 unit and fade
// (x (1 - 0.005 x fadingSpeed) per frame) once it leaves, emptied below 0.3; a trigger that has waited longer than
// 1 / mergingSpeed starts a droplet at its spot unless that is within 0.5 units of the newest one. Without a
// material the errors "missing material {RippleNormalMapping.SetMaterial}" and
// "missing material {RippleNormalMapping.UpdateDropletProperty}" are logged and nothing pushed.
// RippleCircle — up to maxRippleCount timed rings (idle time 1000); a trigger at or below the water starts one at
// once and another every intervalTime; the keyword "USE_RIPPLE_CIRCLE" is on while a ring is younger than
// lifeTime. UpdateRipple runs at most once per frame number.
// RippleGenerateTex — the distance-time wave texture (gravity or trochoid profile, nine harmonics) with one shared
// cache record: equal inputs and the cached texture give the cached texture without any texel work
// (BuildCount counts the builds); the custom profile is the waveform curve in a 128 x 1 alpha texture.
// Threads: main thread only.
#pragma once
#include <memory>
#include <set>
#include <vector>

#include "platform/engine/AnimationCurve.h"
#include "platform/engine/Math.h"
#include "platform/render/Material.h"
#include "platform/render/Texture2D.h"

namespace WaterSystem {
class RippleTrigger;
}

namespace WaterSystem::Data {

class RippleSetting;

class RippleNormalMapping {
public:
    static constexpr const char* kNoMaterialSet = "missing material {RippleNormalMapping.SetMaterial}";
    static constexpr const char* kNoMaterialUpdate = "missing material {RippleNormalMapping.UpdateDropletProperty}";

    struct Droplet {
        Platform::Vector3 _position{};
        float _frameTime = 0;
        bool _isGrowing = true;
        float _relatedRadius = 1;
        float _fadingSpeed = 3;
        float _mergingSpeed = 2;
        float _maxTime = 10;
        void Update(bool growing, float deltaTime);
    };

    explicit RippleNormalMapping(RippleSetting& owner) : m_owner(owner) {}
    void Refresh() { m_triggers.clear(); }
    void SetMaterial(Platform::Material* material);
    void CheckRipple(RippleTrigger& trigger);
    void RemoveTrigger(RippleTrigger& trigger) { m_triggers.erase(&trigger); }
    void Cleanup();
    void UpdateRipple(Platform::Material* material);
    void Trigger(Platform::Vector3 position, float relatedRadius, float startOffsetTime);

    const std::vector<Droplet>& droplets() const { return m_droplets; }
    int dropCount() const { return _dropCount; }
    const std::set<RippleTrigger*>& triggers() const { return m_triggers; }

private:
    RippleSetting& m_owner;
    std::vector<Droplet> m_droplets;
    std::vector<Platform::Vector4> _dataArray;
    int _dropCount = 0;
    std::set<RippleTrigger*> m_triggers;
};

class RippleCircle {
public:
    static constexpr float kIdle = 1000;
    struct Droplet {
        Platform::Vector3 position{};
        float time = kIdle;
    };

    explicit RippleCircle(RippleSetting& owner) : m_owner(owner) {}
    void Refresh();
    void SetMaterial(Platform::Material& material);
    void CheckRipple(RippleTrigger& trigger);
    void RemoveTrigger(RippleTrigger& trigger) { m_triggers.erase(&trigger); }
    void Cleanup();
    void UpdateRipple(Platform::Material* material);
    void Trigger(Platform::Vector3 position);
    void Test();

    const std::vector<Droplet>& droplets() const { return m_droplets; }
    bool active() const { return _active; }
    const std::shared_ptr<Platform::Texture2D>& waveTexture() const { return _rippleTexture2; }
    const std::shared_ptr<Platform::Texture2D>& curveTexture() const { return _rippleTexture; }

private:
    RippleSetting& m_owner;
    std::vector<Droplet> m_droplets;
    std::vector<Platform::Vector4> _dataArray;
    int _dropCount = 0;
    int _testTime = 0;
    float _timeAfterTrigger = 0;
    int _frame = -1;
    bool _active = false;
    float _lastTrigger = 0;
    float _minHeight = 0, _maxHeight = 0;
    std::shared_ptr<Platform::Texture2D> _rippleTexture, _rippleTexture2;
    std::set<RippleTrigger*> m_triggers;
};

class RippleGenerateTex {
public:
    // The shape values of RippleValues::WaveShape; any other throws std::out_of_range naming "waveShape".
    static float wavecore(float x, float k, float c, float t, int waveShape);
    static float trochoids_approx(float v);
    static float NormalizationWave(float value, float min, float max) { return (value - min) / (max - min); }
    static std::shared_ptr<Platform::Texture2D> ProduceWaveTexture(std::shared_ptr<Platform::Texture2D> texture,
                                                                   int size, float maxDis, float maxTime,
                                                                   float frequency, int waveShape, float& min,
                                                                   float& max);
    static std::shared_ptr<Platform::Texture2D> ProduceCustomWaveTexture(std::shared_ptr<Platform::Texture2D> texture,
                                                                         int size,
                                                                         const Platform::AnimationCurve& waveform);
    // Wave textures computed (cache misses) since the process started or was reset.
    static int BuildCount();
};

} // namespace WaterSystem::Data
