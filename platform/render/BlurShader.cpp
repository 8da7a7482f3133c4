#include "platform/render/BlurShader.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/render/CommandBuffer.h"
#include "platform/render/Material.h"
#include "platform/render/Texture2D.h"

namespace Platform {
namespace {

void Resample(const Texture2D& source, Texture2D& target, const Material&) {
    for (int y = 0; y < target.Height(); ++y)
        for (int x = 0; x < target.Width(); ++x)
            target.SetPixel(x, y,
                            SampleTexture(source, (static_cast<float>(x) + 0.5f) / static_cast<float>(target.Width()),
                                          (static_cast<float>(y) + 0.5f) / static_cast<float>(target.Height()),
                                          FilterMode::Bilinear));
}

// One tap at a fractional position along the chosen axis, clamped to the row or column.
Color Tap(const Texture2D& source, int x, int y, float offset, bool alongX) {
    const int length = alongX ? source.Width() : source.Height();
    const float position = static_cast<float>(alongX ? x : y) + offset;
    const float lower = std::floor(position);
    const float t = position - lower;
    const int a = std::clamp(static_cast<int>(lower), 0, length - 1);
    const int b = std::clamp(static_cast<int>(lower) + 1, 0, length - 1);
    const Color ca = alongX ? source.GetPixel(a, y) : source.GetPixel(x, a);
    const Color cb = alongX ? source.GetPixel(b, y) : source.GetPixel(x, b);
    return {ca.r + (cb.r - ca.r) * t, ca.g + (cb.g - ca.g) * t, ca.b + (cb.b - ca.b) * t, ca.a + (cb.a - ca.a) * t};
}

void Blur(const Texture2D& source, Texture2D& target, const Material& properties, bool alongX) {
    if (source.Width() != target.Width() || source.Height() != target.Height())
        throw std::invalid_argument("blur pass: the target must have the source's size");
    const float d = properties.GetFloat(kDownSampleValue);
    for (int y = 0; y < target.Height(); ++y) {
        for (int x = 0; x < target.Width(); ++x) {
            const Color l = Tap(source, x, y, -d, alongX);
            const Color c = Tap(source, x, y, 0, alongX);
            const Color r = Tap(source, x, y, d, alongX);
            target.SetPixel(x, y,
                            {0.25f * l.r + 0.5f * c.r + 0.25f * r.r, 0.25f * l.g + 0.5f * c.g + 0.25f * r.g,
                             0.25f * l.b + 0.5f * c.b + 0.25f * r.b, 0.25f * l.a + 0.5f * c.a + 0.25f * r.a});
        }
    }
}

} // namespace

std::optional<ShaderPass> EnginePassKernel(std::string_view name) {
    if (name == kBlurResampleKernel)
        return ShaderPass(Resample);
    if (name == kBlurHorizontalKernel)
        return ShaderPass([](const Texture2D& s, Texture2D& t, const Material& m) { Blur(s, t, m, true); });
    if (name == kBlurVerticalKernel)
        return ShaderPass([](const Texture2D& s, Texture2D& t, const Material& m) { Blur(s, t, m, false); });
    return std::nullopt;
}

} // namespace Platform
