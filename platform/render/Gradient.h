// platform/render/Gradient.h
//
// Gradient — the engine's colour gradient as data: colour keys (colour and time) and alpha keys (alpha and time),
// each list kept as it was set. A new gradient holds the engine default: two white keys at 0 and 1 and two opaque
// alpha keys at 0 and 1. The key getters hand out copies, as the engine does; Evaluate blends linearly between the
// keys around a time (clamped to the first and last key), colour and alpha apart.
// Threads: main thread only.
#pragma once
#include <algorithm>
#include <vector>

#include "platform/engine/Math.h"

namespace Platform {

struct GradientColorKey {
    Color color;
    float time = 0;
    friend bool operator==(const GradientColorKey&, const GradientColorKey&) = default;
};

struct GradientAlphaKey {
    float alpha = 1;
    float time = 0;
    friend bool operator==(const GradientAlphaKey&, const GradientAlphaKey&) = default;
};

class Gradient {
public:
    Gradient() : m_colorKeys{{Color::White(), 0}, {Color::White(), 1}}, m_alphaKeys{{1, 0}, {1, 1}} {}

    std::vector<GradientColorKey> colorKeys() const { return m_colorKeys; }
    std::vector<GradientAlphaKey> alphaKeys() const { return m_alphaKeys; }
    std::size_t ColorKeyCount() const { return m_colorKeys.size(); }
    std::size_t AlphaKeyCount() const { return m_alphaKeys.size(); }
    void SetKeys(const std::vector<GradientColorKey>& colorKeys, const std::vector<GradientAlphaKey>& alphaKeys) {
        m_colorKeys.assign(colorKeys.begin(), colorKeys.end());
        m_alphaKeys.assign(alphaKeys.begin(), alphaKeys.end());
    }

    Color Evaluate(float time) const {
        Color c = Blend<GradientColorKey, Color>(m_colorKeys, time, Color::White(),
                                                 [](const GradientColorKey& k) { return k.color; });
        c.a =
            Blend<GradientAlphaKey, float>(m_alphaKeys, time, 1.0f, [](const GradientAlphaKey& k) { return k.alpha; });
        return c;
    }

private:
    static Color Mix(Color a, Color b, float f) {
        return {a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f, a.a + (b.a - a.a) * f};
    }
    static float Mix(float a, float b, float f) { return a + (b - a) * f; }
    template <class K, class V, class Get> static V Blend(const std::vector<K>& keys, float time, V none, Get get) {
        if (keys.empty())
            return none;
        if (time <= keys.front().time)
            return get(keys.front());
        for (std::size_t i = 1; i < keys.size(); ++i) {
            if (time <= keys[i].time) {
                const float span = keys[i].time - keys[i - 1].time;
                const float f = span > 0 ? (time - keys[i - 1].time) / span : 1.0f;
                return Mix(get(keys[i - 1]), get(keys[i]), f);
            }
        }
        return get(keys.back());
    }
    std::vector<GradientColorKey> m_colorKeys;
    std::vector<GradientAlphaKey> m_alphaKeys;
};

} // namespace Platform
