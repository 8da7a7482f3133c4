#include "platform/render/SphericalHarmonicsL2.h"

#include <cmath>

namespace Platform {

namespace {
// The polynomial terms the premultiplied coefficients multiply.
std::array<float, 9> Terms(Vector3 n) {
    return {1, n.y, n.z, n.x, n.x * n.y, n.y * n.z, 3 * n.z * n.z - 1, n.x * n.z, n.x * n.x - n.y * n.y};
}
} // namespace

void SphericalHarmonicsL2::AddAmbientLight(Color color) {
    (*this)(0, 0) += color.r;
    (*this)(1, 0) += color.g;
    (*this)(2, 0) += color.b;
}

void SphericalHarmonicsL2::AddDirectionalLight(Vector3 direction, Color color, float intensity) {
    const float length = direction.Magnitude();
    if (length == 0)
        return;
    const Vector3 d = direction * (1 / length);
    // s_i = A_l K_i^2 term_i(d) 16pi/17: the projection of a light of unit radiance from d (c_i = Y_i(d)), with the
    // normalisation that makes the band-limited result facing the light equal to one.
    constexpr double kNormalise = 16.0 * 3.14159265358979323846 / 17.0;
    static const std::array<double, 9> weight = [] {
        const double k0 = 0.28209479177387814, k1 = 0.4886025119029199, k2 = 1.0925484305920792,
                     k20 = 0.31539156525252005, k22 = 0.5462742152960396;
        std::array<double, 9> w = {k0 * k0,     k1 * k1 * 2 / 3, k1 * k1 * 2 / 3, k1 * k1 * 2 / 3, k2 * k2 / 4,
                                   k2 * k2 / 4, k20 * k20 / 4,   k2 * k2 / 4,     k22 * k22 / 4};
        for (auto& v : w)
            v *= kNormalise;
        return w;
    }();
    const auto terms = Terms(d);
    const float rgb[3] = {color.r * intensity, color.g * intensity, color.b * intensity};
    for (int c = 0; c < kChannels; ++c)
        for (int i = 0; i < kCoefficients; ++i)
            (*this)(c, i) += static_cast<float>(weight[i] * terms[i] * rgb[c]);
}

Color SphericalHarmonicsL2::Evaluate(Vector3 n) const {
    const auto terms = Terms(n);
    float out[3] = {0, 0, 0};
    for (int c = 0; c < kChannels; ++c)
        for (int i = 0; i < kCoefficients; ++i)
            out[c] += (*this)(c, i) * terms[i];
    return {out[0], out[1], out[2], 1};
}

} // namespace Platform
