// client/app/ActorSample.h
//
// The engine sample's actor part: a small sample set (one tree template with three levels of detail, level 0
// inline and levels 1 and 2 streamed as level assets through a sample loader) placed as a row of actors in front
// of a camera that moves along a fixed path. Each frame (the engine tick runs the actor manager's step) it notes,
// on the worker, which levels each actor showed and whether it cross-faded. At quit it prints
//   "engine: actors <n> generated, levels seen 0=<a> 1=<b> 2=<c>" (actors that showed each level),
//   "engine: actors fading <f>, instanced draws <d>" (actors seen mid-fade, the most instanced draws of
//   the trees in one frame),
//   "engine: actor level loads <l>, releases <r>" (the sample loader's counts once the world is cleared).
// Paths the sample does not own go to the loader installed before it.
// Threads: main thread; the notes are taken on the layer's worker.
#pragma once
#include <cstdint>

namespace Vorex::Client {

class ActorSample {
public:
    // Generates the actors and installs the per-frame step. Calling it again does nothing.
    static void Start();
    // Per frame, after the shared render system drew into the recording: notes the trees' instanced draws and
    // moves the camera (the engine tick runs the actor manager's step).
    static void Frame();
    // At quit, once the layer's worker stopped: clears the world, balances the loader, prints the lines.
    static void Quit();
};

} // namespace Vorex::Client
