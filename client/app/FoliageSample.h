// client/app/FoliageSample.h
//
// The main job's foliage sample: the client run makes the foliage tick (which starts the foliage worker and runs
// the frame step after every update), and once per second of game time prints
// "foliage: <passes> worker passes, <batches> batches, <draws> draws" (the worker's passes so far, the shared
// render system's batches and the draws of its last frame, the grass sample's once it draws). At quit, after the
// tick's shutdown, it prints "foliage: at quit every pool is empty, worker stopped", or "foliage: at quit <what> is
// left" naming what the shutdown did not empty.
// Threads: main thread.
#pragma once

namespace Vorex::Client {

// Registers the sample before the client's frames run. Calling it again does nothing.
void StartFoliageSample();

} // namespace Vorex::Client
