// platform/engine/AnimationCurve.h
//
// AnimationCurve — an authored curve as data: its keys (time, value and the two tangents). Content edits it.
// EvaluateCurve — its value at a time: cubic Hermite between neighbouring keys with their out and in tangents, the
// end values held outside the keys, 0 for a curve without keys.
// Threads: main thread only.
#pragma once
#include <vector>

namespace Platform {

struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;
    float outTangent = 0;
    friend bool operator==(const Keyframe&, const Keyframe&) = default;
};

struct AnimationCurve {
    std::vector<Keyframe> keys;
    friend bool operator==(const AnimationCurve&, const AnimationCurve&) = default;
};

float EvaluateCurve(const AnimationCurve& curve, float time);

} // namespace Platform
