// platform/engine/AnimationCurve.h
//
// AnimationCurve — an authored curve as data: its keys (time, value and the two tangents). Content edits it;
// the layer does not evaluate it.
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

} // namespace Platform
