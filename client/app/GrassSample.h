// client/app/GrassSample.h
//
// The main job's grass sample: one grass component over a small baked area (256 m a side, 16 x 16 patches of 16 m,
// two grass layers; its data file and layer records are the sample content's "grass/" files, written by the content
// builder, and a missing or badly shaped one logs an error and leaves the sample out), computed on the main
// thread (asynchronous processing off) so that each frame's state is exact. A viewer camera walks across the area
// at 400 m/s along z = 100; each time the component's viewer patch changes, after that frame's draw, the sample
// prints "grass: viewer in patch (<x>, <z>), <n> patches shown, <i> instances generated, <b> batches, <d> indirect
// draws" (visible patch entities, instances of their registered records, the render system's batches and the
// draws of its last frame).
// Threads: main thread.
#pragma once

namespace Vorex::Client {

// Makes the sample's objects before the client's frames run. Calling it again does nothing.
void StartGrassSample();

} // namespace Vorex::Client
