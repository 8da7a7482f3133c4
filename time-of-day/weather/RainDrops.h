// time-of-day/weather/RainDrops.h
//
// RainDrops — the lens rain screen effect of the custom post-processing stack: active while Progress is above 0.
// Execute draws drops and drips with the rain record's rain-drops material in three blits (source to "_Temp1",
// its blur to "_BlurTex", the composite over the source into the destination), pushing only the tuning values
// that changed (each against its own cache, which starts at 0, so a first 0 is not pushed) and Progress every
// time; both temporaries are released after the last blit. Without the rain record or its material nothing is
// rendered (false). Parameters are clamped to their ranges when read and start with override off.
// Threads: main thread only.
#pragma once
#include <algorithm>
#include <array>
#include <memory>

#include "platform/render/Material.h"
#include "platform/render/Volume.h"

namespace Elvora {

class ClampedFloatParameter : public Platform::VolumeParam<float> {
public:
    ClampedFloatParameter(float value, float min, float max)
        : Platform::VolumeParam<float>(value, false), min(min), max(max) {}
    float Value() const { return std::clamp(value, min, max); }
    float min, max;
};

class RainDrops : public Platform::VolumeComponentOf<RainDrops, Platform::CustomPostProcessComponent> {
public:
    static constexpr const char* kTemp1 = "_Temp1";
    static constexpr const char* kBlurTex = "_BlurTex";
    RainDrops();

    ClampedFloatParameter Progress{0, 0, 1};
    ClampedFloatParameter DistortionTiling{0.6f, 0, 2};
    ClampedFloatParameter DistortionScale{1, 0, 2};
    ClampedFloatParameter RaindropTiling{1, 0, 2};
    ClampedFloatParameter RaindropSpeed{5, 0, 100};
    ClampedFloatParameter RaindropsAmount{2, 0, 2};
    ClampedFloatParameter DrippingTiling{1, 0, 2};
    ClampedFloatParameter DrippingSpeed{20, 0, 100};
    ClampedFloatParameter DrippingsAmount{2, 0, 2};
    ClampedFloatParameter BlurAmount{0.5f, 0, 1};
    ClampedFloatParameter Saturation{0.6f, 0, 1};

    Platform::EPostProcessEvent env = Platform::EPostProcessEvent::BeforeStack;
    Platform::EPostProcessEvent Env() const override { return env; }
    bool IsActive() const override { return Progress.Value() > 0; }
    bool Execute(Platform::CameraData& cameraData, Platform::CommandBuffer& cmd,
                 const std::shared_ptr<Platform::RenderTexture>& source,
                 const std::shared_ptr<Platform::RenderTexture>& destination) override;

private:
    static constexpr int kTuningCount = 10;
    std::array<float, kTuningCount> _cached{};
    std::shared_ptr<Platform::Material> _material;
};

} // namespace Elvora
