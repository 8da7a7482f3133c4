// client/app/TimeOfDaySample.h
//
// The client run's day and night sample: the environment manager and the volume manager over a sample scene (a
// sky shader for the skybox material, the directional light the sun and the moon take in turn, two reflection
// probes) play a day and night cycle of the lighting, fog, wind, sky, sun, moon and star components through one
// whole day, a few engine frames per step. Each step prints one "time-of-day:" line with the cycle position, the
// blended day/night level, the main light's owner (sun or moon), the scene's ambient sky colour and the fog
// globals; at the start, at dawn and at dusk the scene's lightmaps, probe cubemaps and light probes take the
// night or day set of the scene's indirect-lighting record (read from <root>/DayNightSystem/GI/SampleScene.json, which
// the main job writes with the content builder), each switch one line. The end line counts the hand-overs and the
// switches, or names what failed. The sample takes everything down again, so later samples see the scene as
// it was.
// Threads: main thread, after the start-up.
#pragma once
#include <string>

namespace Platform {
class Engine;
}

namespace Vorex::Client {

inline constexpr const char* kTimeOfDayRecord = "DayNightSystem/GI/SampleScene.json";

// True when the cycle handed the light over and switched the indirect lighting at dusk and at dawn.
bool RunTimeOfDaySample(Platform::Engine& engine, const std::string& root);

} // namespace Vorex::Client
