// time-of-day/environment/lighting/LightingComponents.h
//
// RegisterLightingComponents — describes the lighting, fog, wind, water, rim-light, post-processing, sky, sun,
// moon and star components in the type registry (module "Elvora.Lighting", each class "Elvora.<kind name>" with
// its parameter fields in declaration order) and rebuilds the kind registry, so that profiles hold, blend and
// read them. Once per process; later calls do nothing.
// Threads: main thread only.
#pragma once

namespace Elvora {

void RegisterLightingComponents();

} // namespace Elvora
