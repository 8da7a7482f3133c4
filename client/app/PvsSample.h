// client/app/PvsSample.h
//
// RunPvsSample — until the world streaming drives it, the client run drives the PVS runtime itself over the sample
// world's baked visibility files (written into the package by the content builder, read through VFileSystem by the
// host's load callback): one scene object with the item manager, the asset loader and the manager, 64 placed
// items with a renderer each, and a camera path across a row of cells. It prints one "pvs:" line (items hidden and
// shown, blocks decoded, cells received) and checks that exactly the items the camera's last cell culls are hidden;
// a failure is printed as "pvs: FAILED ...". The runtime is taken down again before the run goes on.
// Threads: main thread, between frames (it steps frames itself).
#pragma once

namespace Platform {
class Engine;
}

namespace Vorex::Client {

// Returns whether the check held.
bool RunPvsSample(Platform::Engine& engine);

} // namespace Vorex::Client
