// client/app/WeatherSample.h
//
// The main job's weather sample: the environment made with a loader over the sample content's weather bundle
// (its rain record written by the content builder), a renderer carrying the rain feature that renders the main
// camera each frame, and a rain weather with a single lightning, xen clouds and a fake sky shadow that the run
// enters half way (its rain rising from 0 to full over a tenth of the run) and leaves at nine tenths. While it
// rains (on entering, once the rain is full, then once per second) and once after leaving, a "weather:" line
// reports the rain value, the splashes drawn and the instanced draws of the frame, the flashes so far and the live
// temporary targets; after leaving, rain, splashes and draws are 0.
// Threads: main thread (a player-loop system).
#pragma once

namespace Vorex::Client {

// Registers the sample for a run of `seconds`. Calling it again does nothing.
void StartWeatherSample(double seconds);

} // namespace Vorex::Client
