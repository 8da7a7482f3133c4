// client/app/WaterSample.h
//
// The main job's water sample: a water surface with the sample settings (built-in resource
// "Setting/WaterSample": six waves from the seed, circle ripples, planar reflection) and a floating crate (a
// physical voxel buoyant body with a ripple trigger) on it; a water renderer (the water pass with its depth copy,
// the underwater passes from "Setting/UnderWaterSample", the ripple height pass) renders the main camera each frame
// and, as renderer 1 of the pipeline, the planar reflection's mirror camera. "water:" lines report at the first
// frame and then once per second of game time the wave jobs completed, the crate's height beside the wave height
// at its point, the water passes recorded and the mirror renders, and at quit the totals.
// Threads: main thread (a player-loop system).
#pragma once

namespace Vorex::Client {

// Registers the sample. Calling it again does nothing.
void StartWaterSample();

} // namespace Vorex::Client
