// water/runtime/HiddenCamera.h
//
// The hidden cameras the water renders by hand (the planar reflection's mirror, the sea-floor depth capture): made
// on a hidden, unsaved object, drawn by pipeline renderer `rendererIndex` without depth or opaque textures, and
// destroyed as the engine allows (at the end of the frame during play, at once otherwise).
// Threads: main thread only.
#pragma once
#include <memory>

#include "platform/render/Camera.h"

namespace WaterSystem {

std::shared_ptr<Platform::Camera> MakeHiddenCamera(const char* name, int rendererIndex);
void DestroyHiddenCamera(const std::shared_ptr<Platform::Camera>& camera);

} // namespace WaterSystem
