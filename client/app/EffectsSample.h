// client/app/EffectsSample.h
//
// The main job's lighting-effects sample: a renderer carrying the six effect features (ambient occlusion,
// volumetric fog, high-definition shadow, dynamic wind, transparent shadow, lens flares) with sample settings
// renders the main camera each frame while the wind's actor walks. "effects:" lines report the passes and
// the keywords on per feature for the first frame, the switch of the high-definition shadow off by SetActive half
// way (its keyword off, its map released) and the first frame after it, and at quit the frames rendered and the
// temporary targets left out.
// Threads: main thread (a player-loop system).
#pragma once

namespace Vorex::Client {

// Registers the sample for a run of `seconds`. Calling it again does nothing.
void StartEffectsSample(double seconds);

} // namespace Vorex::Client
