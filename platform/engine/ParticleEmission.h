// platform/engine/ParticleEmission.h
//
// A particle system's emission as content authors it: the rate over time as a min-max value (a constant, a
// curve, two constants or two curves, with the mode saying which), a rate multiplier, and the bursts (timed
// emissions of a min-max count). GetBursts copies at most the caller's capacity into its array and answers
// how many it copied; SetBursts replaces the bursts with the first n of an array. The culling mode says what
// a system does while no camera sees it.
// Threads: main thread only.
#pragma once
#include <algorithm>
#include <vector>

#include "platform/engine/AnimationCurve.h"

namespace Platform {

enum class ParticleSystemCurveMode : int { Constant = 0, Curve = 1, TwoCurves = 2, TwoConstants = 3 };

struct MinMaxCurve {
    MinMaxCurve() = default;
    MinMaxCurve(float c) : constant(c) {}
    static MinMaxCurve Range(float min, float max) {
        MinMaxCurve v;
        v.mode = ParticleSystemCurveMode::TwoConstants;
        v.constantMin = min;
        v.constantMax = max;
        return v;
    }
    ParticleSystemCurveMode mode = ParticleSystemCurveMode::Constant;
    float constant = 0;
    float constantMin = 0;
    float constantMax = 0;
    AnimationCurve curve;
    float curveMultiplier = 1;
    friend bool operator==(const MinMaxCurve&, const MinMaxCurve&) = default;
};

struct ParticleBurst {
    float time = 0;
    MinMaxCurve count;
    int cycleCount = 1;
    float repeatInterval = 0.01f;
    friend bool operator==(const ParticleBurst&, const ParticleBurst&) = default;
};

enum class ParticleSystemCullingMode : int { Automatic = 0, PauseAndCatchup = 1, Pause = 2, AlwaysSimulate = 3 };

class EmissionModule {
public:
    MinMaxCurve rateOverTime{10.0f};
    float rateOverTimeMultiplier = 1;

    int burstCount() const { return static_cast<int>(m_bursts.size()); }
    int GetBursts(ParticleBurst* out, int capacity) const {
        const int n = std::min(capacity, burstCount());
        std::copy_n(m_bursts.begin(), std::max(0, n), out);
        return std::max(0, n);
    }
    void SetBursts(const ParticleBurst* in, int n) {
        m_bursts.assign(in, in + std::max(0, n));
        ++setBurstsCount;
    }
    void SetBursts(std::vector<ParticleBurst> bursts) { m_bursts = std::move(bursts); }
    const std::vector<ParticleBurst>& bursts() const { return m_bursts; }
    // How many times SetBursts ran (a steady frame writes none).
    int setBurstsCount = 0;

private:
    std::vector<ParticleBurst> m_bursts;
};

} // namespace Platform
