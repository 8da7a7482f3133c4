/*
 * Evaluates colour gradients and keyframed curves at a given time, holding the first and last
 * key's value outside their range. Gradients blend linearly, with colour and alpha on separate
 * keys; curves follow their tangents.
 */
#include "platform/engine/Gradient.h"

#include <algorithm>

namespace Platform {
namespace {

// The blend of the two keys around `time` (keys in any order of authoring are sorted first).
template <class Key, class Value, class Get, class Mix>
Value Blend(std::vector<Key> keys, float time, Value none, Get get, Mix mix) {
    if (keys.empty())
        return none;
    // Sorts its own copy. The stable sort keeps keys of equal time in authored order, so such a
    // pair makes a jump from the first to the second.
    std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return a.time < b.time; });
    if (time <= keys.front().time)
        return get(keys.front());
    for (std::size_t i = 1; i < keys.size(); ++i) {
        if (time <= keys[i].time) {
            const float span = keys[i].time - keys[i - 1].time;
            // Keys at 0.2 and 0.6 with time 0.3 give t = 0.25.
            const float t = span > 0 ? (time - keys[i - 1].time) / span : 1.0f;
            return mix(get(keys[i - 1]), get(keys[i]), t);
        }
    }
    return get(keys.back());
}

} // namespace

Color Gradient::Evaluate(float time) const {
    const Color rgb = Blend(
        colorKeys, time, Color{1, 1, 1, 1}, [](const GradientColorKey& k) { return k.color; },
        [](Color a, Color b, float t) {
            return Color{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1};
        });
    const float alpha = Blend(
        alphaKeys, time, 1.0f, [](const GradientAlphaKey& k) { return k.alpha; },
        [](float a, float b, float t) { return a + (b - a) * t; });
    return {rgb.r, rgb.g, rgb.b, alpha};
}

// Keys must already be in ascending time order; unlike Blend, this does not sort them.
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
        // Cubic Hermite form; tangents are slopes per unit of time, hence the factor dt. Keys (0,
        // 0) and (2, 10) with flat tangents give 5 at time 1.
        return (2 * t3 - 3 * t2 + 1) * a.value + (t3 - 2 * t2 + t) * dt * a.outTangent + (-2 * t3 + 3 * t2) * b.value +
               (t3 - t2) * dt * b.inTangent;
    }
    return keys.back().value;
}

} // namespace Platform
