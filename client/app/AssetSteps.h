// client/app/AssetSteps.h
//
// The client run's asset steps: the asset manager in bundle mode over the built-in package's bundles and
// catalogues; a synchronous and an asynchronous load with their contents checked, a template instantiated, a
// scene loaded from its bundle and unloaded, the loader's dump, and everything unloaded. Then the subpackage steps:
// the required subpackage downloaded through the subpackage download service with its progress, an asset of it
// loaded, and an asset whose bundle is only on the server (in an optional tag) loaded through the asset manager,
// which fetches its bundle as an urgent download. Each step prints one plain line; the first failing step ends them.
#pragma once
#include <functional>
#include <string>

namespace Platform {
class Engine;
}

namespace Vorex::Client {

// Runs the start-up's asset step first (ShellStartup::InitAssets: nothing where the entry behaviour ran it). True
// when every step passed. Main thread, after the framework has started.
bool RunAssetSteps(Platform::Engine& engine);

// True when every subpackage step passed against the chunk files served at `chunkServerUrl`. Main thread, after
// RunAssetSteps.
bool RunSubpackageSteps(Platform::Engine& engine, const std::string& chunkServerUrl);

// Steps frames until `done` holds or `seconds` of wall time have passed (downloads run on their own threads);
// whether it holds.
bool StepWhileWaiting(Platform::Engine& engine, const std::function<bool()>& done, double seconds);

} // namespace Vorex::Client
