// framework/core/await/SceneExtensions.h
//
// Scene helpers for routines. Threads: main thread only.
#pragma once
#include <memory>

#include "framework/core/await/SceneUnloadAsyncOperation.h"
#include "platform/engine/Scene.h"

namespace Vorex::Core::SceneExtensions {

// A new operation that unloads `scene`; yield it in a routine to wait for the unload.
std::shared_ptr<SceneUnloadAsyncOperation> Unload(Platform::Scene& scene);

} // namespace Vorex::Core::SceneExtensions
