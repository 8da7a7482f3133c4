/*
 * Turns the triggers near a water surface into arrays of up to 15 ripple records for the shader
 * and bakes the wave profiles the rings sample. Both techniques work alike: CheckRipple decides
 * which triggers are in the set, UpdateRipple starts droplets for them, ages all slots in use and
 * uploads "rippleData", and SetMaterial pushes the setting's parameters. The circle's Refresh has
 * to come before its SetMaterial, as it makes the texture and height range pushed there. The wave
 * texture cache is one record shared by every circle in the process, while droplets and trigger
 * sets belong to each technique.
 */
#include "water/data/RippleTechniques.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/engine/Random.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/log/Log.h"
#include "platform/process/ProcessReset.h"
#include "water/data/RippleSetting.h"
#include "water/shared/RippleTrigger.h"

namespace WaterSystem::Data {
namespace {

using Shape = RippleValues::WaveShape;

// A trigger without a transform counts as standing at the origin.
Platform::Vector3 PositionOf(const RippleTrigger& trigger) {
    const auto transform = trigger.GetTransform();
    return transform ? transform->GetPosition() : Platform::Vector3{};
}

float Distance(Platform::Vector3 a, Platform::Vector3 b) {
    const auto d = a - b;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

// The random spread around a trigger's spot: the spread is 0, but both draws are made, as they move the engine's
// sequence that other code sees.
Platform::Vector3 Spread(Platform::Vector3 position, float low, float high) {
    const float x = Platform::Random::Range(low, high);
    const float z = Platform::Random::Range(low, high);
    return {position.x + x, position.y, position.z + z};
}

// Filters null and destroyed triggers, but it dereferences the pointer: a trigger must leave the
// sets through RemoveTrigger before its memory is released.
bool Live(const RippleTrigger* trigger) {
    return trigger && !trigger->IsDestroyed();
}

// Inputs and results of the last wave build. The height range is kept beside the texture because
// the texels hold only normalized heights.
struct WaveTextureData {
    int size = -1;
    float maxDis = 0, maxTime = 0, frequency = 0;
    int waveShape = 0;
    float min = 0, max = 0;
    std::shared_ptr<Platform::Texture2D> texture;
    int builds = 0;
};

// A function-local static is built on first use, so it doesn't depend on the initialization order
// of other files.
WaveTextureData& Cache() {
    static WaveTextureData cache;
    return cache;
}

// Exists only for its side effect: a world reset replaces the record, dropping the texture
// reference and setting the build count back to 0.
[[maybe_unused]] const bool kResetRegistered =
    Platform::ProcessReset::Register(Platform::ProcessReset::Layer::World, "RippleGenerateTex", [] { Cache() = {}; });

} // namespace

// ---- normal mapping ----

void RippleNormalMapping::Droplet::Update(bool growing, float deltaTime) {
    _isGrowing = growing;
    if (growing) {
        // Growth follows elapsed time, the fade below counts calls. With merging speed 2 and a
        // 0.02 s frame this adds 0.04, up to _maxTime.
        _frameTime = std::min(_frameTime + _mergingSpeed * deltaTime, _maxTime);
        return;
    }
    if (_frameTime >= 0.3f)
        _frameTime *= 1 - 0.005f * _fadingSpeed;
    // A second test rather than an else, so a droplet that fades across the limit is emptied in
    // the same call: at fading speed 3, 0.302 x 0.985 = 0.297 is cleared at once.
    if (_frameTime < 0.3f) {
        _position = {};
        _frameTime = 0;
    }
}

void RippleNormalMapping::SetMaterial(Platform::Material* material) {
    if (!material) {
        Platform::Log::Error(kNoMaterialSet);
        return;
    }
    const RippleSetting& s = m_owner;
    material->EnableKeyword("USE_RIPPLE_NORMALMAPPING");
    material->SetFloat("_Speed", s.speed);
    material->SetFloat("_TileSize", s.tileSize);
    material->SetFloat("_NormalIntensity", s.intensity);
    material->SetFloat("_UvRangeScale", s.uvRangeScale);
    material->SetFloat("_RadiusOutter", s.radiusOutter);
    material->SetFloat("_RadiusInner", s.radiusInner);
    material->SetFloat("_AtanGradient", s.atanGradiant);
}

void RippleNormalMapping::CheckRipple(RippleTrigger& trigger) {
    const float waterY = m_owner.targetWaterPosition.y;
    const float y = PositionOf(trigger).y;
    // Only height counts, both ends included: with water at 0 and radius 0.5, a trigger from -0.5
    // to 0.5 is in the set.
    if (waterY >= y - trigger.radius && waterY <= y + trigger.radius)
        m_triggers.insert(&trigger);
    else
        m_triggers.erase(&trigger);
}

// Resets only the times. Positions, the newest index and the trigger set stay, so later updates go
// on from them.
void RippleNormalMapping::Cleanup() {
    for (auto& d : m_droplets)
        d._frameTime = 0;
}

void RippleNormalMapping::Trigger(Platform::Vector3 position, float relatedRadius, float startOffsetTime) {
    if (m_droplets.empty())
        m_droplets.resize(RippleSetting::RippleCountLimit);
    if (Distance(position, m_droplets[static_cast<std::size_t>(_dropCount)]._position) <= 0.5f)
        return;
    // Advances before writing, so the first droplet lands in slot 1, slot 14 is followed by 0, and
    // the sixteenth replaces the oldest.
    _dropCount = (_dropCount + 1) % RippleSetting::RippleCountLimit;
    auto& d = m_droplets[static_cast<std::size_t>(_dropCount)];
    d._position = position;
    d._frameTime = startOffsetTime;
    d._relatedRadius = relatedRadius;
    // The speeds are copied into the droplet, so a later change of the setting affects new
    // droplets only.
    d._mergingSpeed = m_owner.mergingSpeed;
    d._fadingSpeed = m_owner.fadingSpeed;
}

void RippleNormalMapping::UpdateRipple(Platform::Material* material) {
    // Merging speed 2 gives a wait of 0.5; a higher speed lets a waiting trigger start droplets
    // sooner.
    const float merge = 1 / m_owner.mergingSpeed;
    const auto triggers = m_triggers; // Trigger leaves the set as it is, but a copy keeps the walk plain
    for (RippleTrigger* t : triggers)
        if (Live(t) && t->GetWaitingTime() > merge)
            Trigger(Spread(PositionOf(*t), -0.0f, 0.0f), t->radius, 0);
    if (m_droplets.empty())
        m_droplets.resize(RippleSetting::RippleCountLimit);
    const float dt = Platform::Time::DeltaTime();
    _dataArray.resize(m_droplets.size());
    for (std::size_t i = 0; i < m_droplets.size(); ++i) {
        auto& d = m_droplets[i];
        const bool growing = std::any_of(triggers.begin(), triggers.end(), [&](const RippleTrigger* t) {
            return Live(t) && Distance(PositionOf(*t), d._position) < 1;
        });
        d.Update(growing, dt);
        // Slot layout for the shader: x, z, time, radius. Height is dropped, and empty slots are
        // sent too, with time 0.
        _dataArray[i] = {d._position.x, d._position.z, d._frameTime, d._relatedRadius};
    }
    // Tested after the loop, so droplets keep growing and fading even while there is no material
    // to push to.
    if (!material) {
        Platform::Log::Error(kNoMaterialUpdate);
        return;
    }
    material->SetVectorArray("rippleData", _dataArray);
}

// ---- circle ----

void RippleCircle::Refresh() {
    // With the set emptied, a trigger still under water counts as new at its next CheckRipple and
    // starts a ring again.
    m_triggers.clear();
    const RippleSetting& s = m_owner;
    if (s.waveShape == Shape::GravityWave || s.waveShape == Shape::TrochoidGravityWave)
        _rippleTexture2 = RippleGenerateTex::ProduceWaveTexture(_rippleTexture2, 128, s.param3, s.lifeTime, s.frequency,
                                                                static_cast<int>(s.waveShape), _minHeight, _maxHeight);
    else if (s.waveShape == Shape::CustomWave)
        _rippleTexture = RippleGenerateTex::ProduceCustomWaveTexture(_rippleTexture, 128, s.waveform);
}

void RippleCircle::CheckRipple(RippleTrigger& trigger) {
    const bool contained = !m_owner.targetWater.expired() && PositionOf(trigger).y <= m_owner.targetWaterPosition.y;
    if (!contained) {
        m_triggers.erase(&trigger);
        return;
    }
    // insert reports true only on entry, so a trigger that stays under water starts no further
    // ring here; repeats come from UpdateRipple.
    if (m_triggers.insert(&trigger).second)
        Trigger(PositionOf(trigger));
}

void RippleCircle::Trigger(Platform::Vector3 position) {
    // The lower bound keeps the modulo below from dividing by 0, the upper one keeps the index
    // inside the 15 slots. A count of 3 uses slots 1, 2, 0, 1 and so on.
    const int count = std::clamp(m_owner.maxRippleCount, 1, RippleSetting::RippleCountLimit);
    if (m_droplets.empty()) {
        m_droplets.resize(RippleSetting::RippleCountLimit);
        _dataArray.assign(RippleSetting::RippleCountLimit, {});
    }
    _dropCount = (_dropCount + 1) % count;
    m_droplets[static_cast<std::size_t>(_dropCount)] = {position, m_owner.startTimeDelay};
    // Each new ring restarts the countdown that keeps the keyword on.
    _lastTrigger = m_owner.lifeTime;
}

void RippleCircle::UpdateRipple(Platform::Material* material) {
    const int frame = Platform::Time::FrameCount();
    // A second call in the same frame would age the rings twice. It also means that only the first
    // material passed in a frame is updated.
    if (frame == _frame)
        return;
    _frame = frame;
    // The keyword changes only on a transition, judged before this frame's triggers run: a ring
    // started by the loop below switches it on in the next frame.
    if (_lastTrigger > 0 && !_active) {
        if (material)
            material->EnableKeyword("USE_RIPPLE_CIRCLE");
        _active = true;
    } else if (_lastTrigger <= 0 && _active) {
        if (material)
            material->DisableKeyword("USE_RIPPLE_CIRCLE");
        _active = false;
    }
    const float dt = Platform::Time::DeltaTime();
    const auto triggers = m_triggers;
    for (RippleTrigger* t : triggers) {
        if (!Live(t))
            continue;
        _timeAfterTrigger += dt;
        if (m_owner.intervalTime < _timeAfterTrigger) {
            Trigger(Spread(PositionOf(*t), 0.0f, 0.0f));
            _timeAfterTrigger = 0;
        }
    }
    // Before the first Trigger the slots are empty, so the count is 0 and the loops below touch
    // nothing.
    const int count = std::min<int>(std::clamp(m_owner.maxRippleCount, 1, RippleSetting::RippleCountLimit),
                                    static_cast<int>(m_droplets.size()));
    for (int i = 0; i < count; ++i)
        m_droplets[static_cast<std::size_t>(i)].time += dt;
    // _active implies that Trigger has run and sized _dataArray together with the droplets, so the
    // indexing below is in range.
    if (_active) {
        _lastTrigger -= dt;
        for (int i = 0; i < count; ++i) {
            const auto& d = m_droplets[static_cast<std::size_t>(i)];
            _dataArray[static_cast<std::size_t>(i)] = {d.position.x, d.position.z, d.time, 0};
        }
        if (material)
            material->SetVectorArray("rippleData", _dataArray);
    }
}

void RippleCircle::SetMaterial(Platform::Material& material) {
    const RippleSetting& s = m_owner;
    // Covers a material that was not the one given to UpdateRipple at the switch. Switching off is
    // left to UpdateRipple.
    if (_active)
        material.EnableKeyword("USE_RIPPLE_CIRCLE");
    material.SetInt("_RippleCount", s.maxRippleCount);
    material.SetTexture("_RippleNoiseMap", s.noiseMap);
    material.SetVector("_RippleParam", {s.speed * 0.5f, s.frequency * 0.5f, s.intensity, s.lifeTime});
    material.SetVector("_RippleParam2", {s.param1, s.param2, s.param3, s.param4});
    // param5 goes out squared: 2 arrives as 4.
    material.SetVector("_RippleParam3", {s.param5 * s.param5, s.startTimeDelay, s.param7, s.param8});
    if (s.waveShape == Shape::CustomWave) {
        material.SetTexture("_CircleRippleHeightMap", _rippleTexture);
        material.EnableKeyword("_CustomWave");
    } else {
        material.SetTexture("_CircleRippleHeightMap", _rippleTexture2);
        // The texels are scaled to 0..1, so the range they were scaled by is sent along.
        material.SetVector("_RippleParam4", {_minHeight, _maxHeight, 0, 0});
        material.DisableKeyword("_CustomWave");
    }
}

// Parks every ring at the idle time but leaves the countdown alone, so the keyword still goes off
// through UpdateRipple.
void RippleCircle::Cleanup() {
    for (auto& d : m_droplets)
        d.time = kIdle;
}

// Every 200th call starts a ring within 0.2 units of the origin on each axis.
void RippleCircle::Test() {
    if (++_testTime % 200 != 0)
        return;
    const float x = Platform::Random::Range(-0.2f, 0.2f);
    const float z = Platform::Random::Range(-0.2f, 0.2f);
    Trigger({x, 0, z});
}

// ---- wave profile ----

float RippleGenerateTex::trochoids_approx(float v) {
    // a lies in 0..1, so the result runs from -1 at a = 1 to 1 at a = 0. The max keeps rounding
    // from putting a negative number under the root.
    const float a = 0.5f * std::sin(2 * v) + 0.5f;
    return 2 * std::sqrt(std::max(0.0f, 1 - a * a)) - 1;
}

float RippleGenerateTex::wavecore(float x, float k, float c, float t, int waveShape) {
    switch (static_cast<Shape>(waveShape)) {
    case Shape::TrochoidGravityWave: {
        // Distance from the packet's moving centre, where the envelope peaks: with c = 1 and t =
        // 0.5 that is x = 4. The gravity case moves twice as fast, to x = 8.
        const float xs = x - 8 * t / c;
        return std::exp(-xs * xs) * trochoids_approx(k * xs);
    }
    case Shape::GravityWave: {
        const float xs = x - 16 * t / c;
        return std::sin(k * xs) * std::exp(-xs * xs);
    }
    default:
        throw std::out_of_range("waveShape");
    }
}

std::shared_ptr<Platform::Texture2D> RippleGenerateTex::ProduceWaveTexture(std::shared_ptr<Platform::Texture2D> texture,
                                                                           int n, float maxDis, float maxTime,
                                                                           float frequency, int waveShape, float& min,
                                                                           float& max) {
    auto& cache = Cache();
    // The texture itself must match, not just the inputs: once another circle has built its own,
    // this one's next request computes again, even with unchanged values.
    if (texture && texture == cache.texture && n == cache.size && maxDis == cache.maxDis && maxTime == cache.maxTime &&
        frequency == cache.frequency && waveShape == cache.waveShape) {
        min = cache.min;
        max = cache.max;
        return cache.texture;
    }
    if (n < 1) {
        min = max = 0;
        return texture;
    }
    if (!texture || texture->Width() != n)
        texture = std::make_shared<Platform::Texture2D>(n, n);
    // Dividing by n - 1 puts the last texel exactly on the maximum; a single texel gets step 0
    // instead of a division by 0.
    const float a = n > 1 ? maxDis / static_cast<float>(n - 1) : 0;
    const float b = n > 1 ? maxTime / static_cast<float>(n - 1) : 0;
    std::vector<float> values(static_cast<std::size_t>(n) * static_cast<std::size_t>(n));
    // Starting from 0 keeps the rest height inside the range even if all sums lie on one side of
    // it.
    min = max = 0;
    for (int v = 0; v < n; ++v)
        for (int u = 0; u < n; ++u) {
            const float x = 2.5f * a * static_cast<float>(u) * frequency;
            const float t = b * static_cast<float>(v);
            float sum = 0;
            for (int l = 1; l <= 9; ++l) {
                const float k = static_cast<float>(l);
                const float c = std::sqrt(k);
                // Adding x and -x makes the profile symmetric about the centre. For the gravity
                // shape the two cancel at t = 0, so the first row is flat. Higher harmonics weigh
                // less and, through c, travel slower.
                sum += (wavecore(x, k, c, t, waveShape) + wavecore(-x, k, c, t, waveShape)) / k;
            }
            values[static_cast<std::size_t>(v * n + u)] = sum;
            min = std::min(min, sum);
            max = std::max(max, sum);
        }
    // Needs a second pass, as the range is known only after the last sum. With a range of -1 to 3,
    // height 0 is stored as 0.25.
    for (int v = 0; v < n; ++v)
        for (int u = 0; u < n; ++u)
            texture->SetPixel(u, v,
                              {NormalizationWave(values[static_cast<std::size_t>(v * n + u)], min, max), 0, 0, 1});
    texture->Apply();
    cache.size = n;
    cache.maxDis = maxDis;
    cache.maxTime = maxTime;
    cache.frequency = frequency;
    cache.waveShape = waveShape;
    cache.min = min;
    cache.max = max;
    cache.texture = texture;
    ++cache.builds;
    return texture;
}

std::shared_ptr<Platform::Texture2D>
RippleGenerateTex::ProduceCustomWaveTexture(std::shared_ptr<Platform::Texture2D> texture, int size,
                                            const Platform::AnimationCurve& waveform) {
    if (!texture || texture->Width() != size) {
        texture = std::make_shared<Platform::Texture2D>(128, 1, Platform::TextureFormat::Alpha8, false);
        // Clamping keeps a lookup past either end on the edge texel instead of wrapping to the
        // other end of the curve.
        texture->SetWrapMode(Platform::TextureWrapMode::Clamp);
        texture->SetFilterMode(Platform::FilterMode::Bilinear);
    }
    const int w = texture->Width();
    // Rewritten on every call, without a cache, so an edited curve shows after the next Refresh.
    // Samples run from 0 to 127/128, and the height goes into alpha, the one channel the format
    // stores.
    for (int i = 0; i < w; ++i)
        texture->SetPixel(i, 0,
                          {0, 0, 0, Platform::EvaluateCurve(waveform, static_cast<float>(i) / static_cast<float>(w))});
    texture->Apply();
    return texture;
}

int RippleGenerateTex::BuildCount() {
    return Cache().builds;
}

} // namespace WaterSystem::Data
