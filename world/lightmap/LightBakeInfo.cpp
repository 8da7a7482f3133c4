/*
 * Restores a light's baked state on Start and reports its arrival and removal through two
 * process-wide delegates.
 */
#include "world/lightmap/LightBakeInfo.h"

#include "platform/engine/SceneObject.h"
#include "platform/process/ProcessReset.h"

namespace Elvora {
namespace {
struct Delegates {
    LightBakeInfo::LightDelegate onStart, onDestroy;
};
// The function-local static is built on first use, so it is ready whichever static initialiser
// runs first.
Delegates& Installed() {
    static Delegates delegates;
    return delegates;
}
[[maybe_unused]] const bool kResetRegistered =
    Platform::ProcessReset::Register(Platform::ProcessReset::Layer::World, "LightBakeInfo", [] { Installed() = {}; });
} // namespace

LightBakeInfo::LightDelegate& LightBakeInfo::OnStartDelegate() {
    return Installed().onStart;
}

LightBakeInfo::LightDelegate& LightBakeInfo::OnDestoryDelegate() {
    return Installed().onDestroy;
}

void LightBakeInfo::Start() {
    auto owner = GetSceneObject();
    light = owner ? owner->GetComponent<Platform::Light>() : nullptr;
    if (light) {
        // The output is restored before the delegate runs, so the host sees the light in its baked
        // state.
        light->SetBakingOutput(
            {probeOcclusionLightIndex, occlusionMaskChannel, lightmapBakeType, mixedLightingMode, isBaked});
        if (OnStartDelegate())
            OnStartDelegate()(light);
    }
    Platform::LightmapSettings::SetLightmapsMode(lightmapsMode);
}

void LightBakeInfo::OnDestroy() {
    // The light is the one Start found, so without it nothing is reported.
    if (light && OnDestoryDelegate())
        OnDestoryDelegate()(light);
}

} // namespace Elvora
