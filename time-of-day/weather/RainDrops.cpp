/*
 * Registers the effect's parameters on construction and, on each call to Execute, records the
 * blits that put the drops on screen. Execute looks up the record and the material before it
 * requests a temporary, so its early returns have nothing to release. The tuning values then go to
 * the material through a tolerance test, and the blits follow in a fixed order, because the second
 * reads what the first wrote.
 */
#include "time-of-day/weather/RainDrops.h"

#include <cmath>
#include <limits>

#include "platform/render/CommandBuffer.h"
#include "platform/render/Shader.h"
#include "time-of-day/environment/EnvironmentManager.h"

namespace Elvora {

namespace {
// Approximately equal: within 0.000001 of the larger magnitude, and at least eight times the smallest float.
bool Approximately(float a, float b) {
    const float scale =
        std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), std::numeric_limits<float>::denorm_min() * 8);
    // The floor in scale matters when both values are 0: the comparison is strict, so 0 < 0 would
    // fail and an unchanged zero would be pushed on every call.
    return std::fabs(b - a) < scale;
}
} // namespace

RainDrops::RainDrops() {
    // One at a time: a single list of eleven trips a false overflow warning of the compiler's vector insert.
    ClampedFloatParameter* all[] = {&Progress,        &DistortionTiling, &DistortionScale, &RaindropTiling,
                                    &RaindropSpeed,   &RaindropsAmount,  &DrippingTiling,  &DrippingSpeed,
                                    &DrippingsAmount, &BlurAmount,       &Saturation};
    for (auto* p : all)
        AddParameters({p});
}

bool RainDrops::Execute(Platform::CameraData& cameraData, Platform::CommandBuffer& cmd,
                        const std::shared_ptr<Platform::RenderTexture>& source,
                        const std::shared_ptr<Platform::RenderTexture>& destination) {
    auto rain = EnvironmentManager::GetRainAssets();
    if (!rain)
        return false;
    // Fetched once and then kept, so _cached goes on describing the material its values were
    // pushed to.
    if (!_material)
        _material = rain->rainDropsMaterial;
    if (!_material)
        return false;
    struct Tuning {
        const ClampedFloatParameter* parameter;
        const char* property;
    };
    // A row's position is also its index into _cached, and the loop reads kTuningCount rows, so a
    // new tuning needs its row and a larger count together. A count above the rows would leave
    // null parameters to dereference.
    const Tuning tunings[kTuningCount] = {{&DistortionTiling, "_DistortionTiling"},
                                          {&DistortionScale, "_DistortionScale"},
                                          {&RaindropTiling, "_RaindropTiling"},
                                          {&RaindropSpeed, "_RaindropSpeed"},
                                          {&RaindropsAmount, "_RaindropsAmount"},
                                          {&DrippingTiling, "_DrippingTiling"},
                                          {&DrippingSpeed, "_DrippingSpeed"},
                                          {&DrippingsAmount, "_DrippingsAmount"},
                                          {&BlurAmount, "_BlurAmount"},
                                          {&Saturation, "_Saturation"}};
    for (int i = 0; i < kTuningCount; ++i) {
        const float value = tunings[i].parameter->Value();
        auto& cached = _cached[static_cast<std::size_t>(i)];
        if (!Approximately(value, cached)) {
            // Updated only on a push, so a slow drift is measured against the last pushed value
            // and adds up until it passes the tolerance.
            cached = value;
            _material->SetFloat(tunings[i].property, value);
        }
    }
    static const int temp1 = Platform::Shader::PropertyToID(kTemp1);
    static const int blur = Platform::Shader::PropertyToID(kBlurTex);
    const auto& target = cameraData.cameraTargetDescriptor;
    Platform::RenderTextureDescriptor descriptor;
    descriptor.width = target.width;
    descriptor.height = target.height;
    cmd.GetTemporaryRT(temp1, descriptor);
    cmd.GetTemporaryRT(blur, descriptor);
    cmd.Blit(Platform::RenderTargetIdentifier(source), Platform::RenderTargetIdentifier(temp1), *_material, 1);
    cmd.Blit(Platform::RenderTargetIdentifier(temp1), Platform::RenderTargetIdentifier(blur), *_material, 2);
    _material->SetFloat("_Progress", Progress.Value());
    cmd.Blit(Platform::RenderTargetIdentifier(source), Platform::RenderTargetIdentifier(destination), *_material, 3);
    // Taken every frame, so given back every frame.
    cmd.ReleaseTemporaryRT(temp1);
    cmd.ReleaseTemporaryRT(blur);
    return true;
}

} // namespace Elvora
