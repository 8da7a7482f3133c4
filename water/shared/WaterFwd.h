// water/shared/WaterFwd.h
//
// Forward declarations of the water library's types, for headers that only pass them along.
#pragma once

namespace WaterSystem {
class Water;
class GerstnerWavesJobs;
struct Wave;
namespace Data {
class WaterSettingsData;
class RippleSetting;
struct PlanarReflectionSettings;
} // namespace Data
} // namespace WaterSystem
