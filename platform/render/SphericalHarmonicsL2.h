// platform/render/SphericalHarmonicsL2.h
//
// SphericalHarmonicsL2 — a second-order (nine coefficients per colour channel) spherical-harmonics probe in the
// engine's premultiplied layout: element [c][i] (channel r, g, b = 0, 1, 2; coefficient 0..8) already carries the
// basis constant and the cosine-lobe convolution of its band, so the probe evaluated at a unit normal n is
//   s0 + s1 y + s2 z + s3 x + s4 xy + s5 yz + s6 (3z^2 - 1) + s7 xz + s8 (x^2 - y^2)
// per channel: the diffuse light a surface facing n receives (irradiance over pi). Plain orthonormal coefficients
// c_i of a radiance function relate to it by s_i = sign_i * K_i * A_l * c_i with A = (1, 2/3, 1/4) per band,
// K = (0.2820948, 0.4886025 x3, 1.0925484, 1.0925484, 0.3153916, 1.0925484, 0.5462742) and the signs
// (+, -, +, -, +, -, +, -, +).
// Clear zeroes it; AddAmbientLight adds a constant colour (coefficient 0 only); AddDirectionalLight adds a light
// arriving from `direction` (towards the light; normalised here, a zero direction adds nothing) projected with the
// 16pi/17 normalisation, so that the probe evaluated facing the light gains colour x intensity.
// Threads: a plain value; any thread.
#pragma once
#include <array>

#include "platform/engine/Math.h"

namespace Platform {

class SphericalHarmonicsL2 {
public:
    static constexpr int kChannels = 3;
    static constexpr int kCoefficients = 9;

    float& operator()(int channel, int coefficient) { return m_values[channel * kCoefficients + coefficient]; }
    float operator()(int channel, int coefficient) const { return m_values[channel * kCoefficients + coefficient]; }

    void Clear() { m_values.fill(0); }
    void AddAmbientLight(Color color);
    void AddDirectionalLight(Vector3 direction, Color color, float intensity);
    // The probe's value at unit normal n, per channel (alpha 1).
    Color Evaluate(Vector3 n) const;

    friend bool operator==(const SphericalHarmonicsL2&, const SphericalHarmonicsL2&) = default;

private:
    std::array<float, kChannels * kCoefficients> m_values{};
};

} // namespace Platform
