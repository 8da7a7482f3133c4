// client/app/AssetSteps.h
//
// The client run's asset steps: the asset manager in bundle mode over the built-in package's bundles and
// catalogues; a synchronous and an asynchronous load with their contents checked, a template instantiated, a
// scene loaded from its bundle and unloaded, the loader's dump, and everything unloaded. Each step prints one plain
// line; the first failing step ends them.
#pragma once

namespace Platform {
class Engine;
}

namespace Vorex::Client {

// True when every step passed. Main thread, after the framework has started.
bool RunAssetSteps(Platform::Engine& engine);

} // namespace Vorex::Client
