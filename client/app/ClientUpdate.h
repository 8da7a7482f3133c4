// client/app/ClientUpdate.h
//
// The headless client's resource update: runs the update service against the update server at `releaseUrl` (its
// address; the built-in configuration's server path, the release folder, is appended), answering every question yes,
// and prints each step, callback and event as it happens, then the resource version it ended with. Threads: the
// engine's main thread; frames are run here until the update has finished.
#pragma once
#include <string>

namespace Platform {
class Engine;
}

namespace Vorex::Client {

// False when the update did not finish (an error the run cannot get past, or no end within `maxSeconds`).
bool RunUpdate(Platform::Engine& engine, const std::string& releaseUrl, double maxSeconds = 120.0);

} // namespace Vorex::Client
