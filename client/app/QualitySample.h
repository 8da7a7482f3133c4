// client/app/QualitySample.h
//
// The main job's quality-levels sample: the sample content's five-level data pack (Assets/Common/QualityLevels.asset,
// written by the content builder) is handed to the performance classification manager, High is applied at the
// start and Low half way through the run, each through ChangeLevelAndApply with the driving code's keyword and grass
// steps in the ChangeLevel handler. "quality:" lines report the pack and, after each level, what the settings switched:
// the sample pipeline's features, the shadow cache, the grass LOD values, the shader-quality, post, fog and weather
// keywords, the water ripple switch and the engine's quality values. The settings act on the sample's own pipeline
// asset, which is made current only while a level is applied, so the other samples' renderers keep their features.
// Threads: main thread (a player-loop system).
#pragma once

namespace Vorex::Client {

// Registers the sample for a run of `seconds`. Calling it again does nothing.
void StartQualitySample(double seconds);

} // namespace Vorex::Client
