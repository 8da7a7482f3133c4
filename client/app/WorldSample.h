// client/app/WorldSample.h
//
// The main job's big-world sample: the client run installs the bundle-backed loader (SetLoader) and the PVS
// callbacks (SetPvsLoader), initialises the sample world of samples/bundles/world from its configuration record,
// and ticks it once a frame along a fixed player and camera path (a diagonal walk across the world and back), in
// frames of its own, beside the other samples' per-frame work. It prints a "world:" line for each object block
// that loads or unloads, each HLOD cluster that switches and each change in the lightmap tiles held, a "terrain:"
// line for each change in the terrain's tiles (loaded, swapped, released, held), then a summary of the walk
// (blocks, actors, HLOD switches, lightmap tiles; the terrain's rebuilds and tiles). A PVS runtime over the world's
// cell files (text assets of its bundle, SampleWorld/runtime/pvs) moves with the world's tick; the rocks the world
// places register into its item table, and each change in the rocks it culls is a "world: PVS culls objects" line,
// then a summary (cells visited, objects culled and shown again). It Destroys the world at the
// end of the walk and prints how many asset references the world took and gave back. The world's trees
// (WorldTrees.h) are spawned at the start and ticked in the same frames, and every level they loaded is given
// back before the world goes. The world shares the process's one
// actor manager and asset seam with the engine sample, whose actors and loader stay in place. Threads: main thread.
#pragma once

namespace Platform {
class Engine;
}

namespace Vorex::Client {

// Runs the world sample to its end; false (after a "world: FAILED ..." line) when it could not stream.
bool RunWorldSample(Platform::Engine& engine);

// The client run's stand-alone-driver mode (--standalone-world): the same sample world run by BigWorldMain with its
// own loader (AssetLoaderWithoutVorex, handed each asset from the package's bundles as the world asks for it), for
// `seconds` of frames (at least one walk out and back) while the player walks to the far corner and back and a
// FollowTarget orbit camera circles it. Prints the same "world:" and "terrain:" lines, then "standalone:" lines
// with the render system's largest frame (batches, instances) and, after the driver is destroyed, what is left.
bool RunStandaloneWorld(Platform::Engine& engine, double seconds);

} // namespace Vorex::Client
