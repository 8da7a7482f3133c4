// client/app/RenderSample.h
//
// The main job's render-pipeline sample: a scriptable pipeline asset whose renderer carries the engine layer's
// features (terrain blending, depth pre-pass, transparent depth, FXAA, outline blur, depth outline, depth
// peeling) renders the sample main camera and a reflection camera each frame through ScriptableRenderer::Render.
// Half way through the run it switches terrain blending off through RenderFeatureMgr. The camera moves away from
// a sample particle effect whose level-of-detail group follows the distance. "render:" lines report, from the
// recording: the passes per camera of the first frame, the switch and the first frame after it, each particle
// level change, and at quit the frames rendered.
// Threads: main thread (a player-loop system).
#pragma once

namespace Vorex::Client {

// Registers the sample for a run of `seconds`. Calling it again does nothing.
void StartRenderSample(double seconds);

} // namespace Vorex::Client
