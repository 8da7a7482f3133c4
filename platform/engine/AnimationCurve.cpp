/*
 * Evaluates a curve by finding the first key at or after the time and blending from the key before
 * it, which needs keys in ascending time.
 */
#include "platform/engine/AnimationCurve.h"

namespace Platform {

float EvaluateCurve(const AnimationCurve& curve, float time) {
    const auto& keys = curve.keys;
    if (keys.empty())
        return 0;
    if (time <= keys.front().time)
        return keys.front().value;
    if (time >= keys.back().time)
        return keys.back().value;
    for (std::size_t i = 1; i < keys.size(); ++i) {
        const Keyframe& a = keys[i - 1];
        const Keyframe& b = keys[i];
        if (time > b.time)
            continue;
        const float dt = b.time - a.time;
        if (dt <= 0)
            return b.value;
        const float t = (time - a.time) / dt;
        const float t2 = t * t, t3 = t2 * t;
        // Tangents are slopes per unit of time, hence the factor dt. Keys (0, 0) and (2, 10) with
        // flat tangents give 5 at time 1.
        return (2 * t3 - 3 * t2 + 1) * a.value + (t3 - 2 * t2 + t) * dt * a.outTangent + (-2 * t3 + 3 * t2) * b.value +
               (t3 - t2) * dt * b.inTangent;
    }
    return keys.back().value;
}

} // namespace Platform
