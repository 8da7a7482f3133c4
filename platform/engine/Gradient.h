// platform/engine/Gradient.h
//
// Gradient — an authored colour gradient as data (colour keys and alpha keys, each with a time in [0, 1]) and its
// evaluation: colour and alpha are blended linearly between the neighbouring keys and held at the first and last
// key outside them; a gradient without keys evaluates to opaque white.
// EvaluateCurve — the value of an AnimationCurve at a time: cubic Hermite between neighbouring keys with their
// out and in tangents, the end values held outside the keys, 0 for a curve without keys.
// Threads: plain data; any thread.
#pragma once
#include <vector>

#include "platform/engine/AnimationCurve.h"
#include "platform/engine/Math.h"

namespace Platform {

struct GradientColorKey {
    Color color{1, 1, 1, 1};
    float time = 0;
};

struct GradientAlphaKey {
    float alpha = 1;
    float time = 0;
};

struct Gradient {
    std::vector<GradientColorKey> colorKeys;
    std::vector<GradientAlphaKey> alphaKeys;

    Color Evaluate(float time) const;
};

float EvaluateCurve(const AnimationCurve& curve, float time);

} // namespace Platform
