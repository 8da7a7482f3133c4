// client/app/EngineSample.h
//
// The main job's engine-layer sample: the client run ticks the engine layer once a frame as a player-loop system
// (the tick component's self-tick is off), the layer's worker adds sample render records as culling would, each
// frame draws the shared render system into the recording back end, and the first frame that draws every record
// prints "engine: <batches> batches, <instances> instances" (one line). At quit the layer shuts down and the line
// "engine: worker stopped" says the worker reached its stop signal.
// Threads: main thread; the records are added on the layer's worker.
#pragma once

namespace Vorex::Client {

// Registers the sample before the client's frames run. Calling it again does nothing.
void StartEngineSample();

} // namespace Vorex::Client
