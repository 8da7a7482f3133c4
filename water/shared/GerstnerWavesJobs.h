// water/shared/GerstnerWavesJobs.h
//
// GerstnerWavesJobs — the CPU evaluator of the Gerstner waves that the water shader draws, so that floating objects
// follow the waves the player sees. Objects register ranges of sample points by id in one of two sets: the main set
// (4096 points; its output is the horizontal and vertical offset of each point from the water plane) and the simple
// set (1024 points; its output is the surface position at the water level and the unit normal). Once per frame
// UpdateHeights schedules one parallel-for job per set on the job system, in batches of 32 points; the next
// UpdateSamplePoints (or CompleteJobs) waits for them before any main-thread read or write of the arrays.
// All arrays are allocated once at Init with their fixed capacities and reused.
// Promises beyond the bare evaluator:
// - A registration that does not fit is ignored; a destroyed object's range is released (Unregister) and a freed
//   range is reused by a later registration that fits in it.
// - UpdateSamplePoints copies at most the points given; GetData/GetSimpleData copy at most what the caller's
//   arrays hold.
// - Before Init and after Cleanup every call returns at once; Cleanup also clears the registries and counts.
// - A wave with amplitude 0 or wavelength 0 adds nothing (it would turn every offset into NaN).
// Threads: every member on the main thread; the two jobs run on the engine's worker threads and touch only the
// wave array, the input points and their own disjoint output elements.
#pragma once
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/threading/JobSystem.h"
#include "water/shared/Wave.h"

namespace WaterSystem {

// One scheduled batch of the evaluation: what a worker reads and where it writes.
struct HeightJob {
    std::span<const Wave> waveData;
    std::span<const Platform::Vector3> position;
    std::span<Platform::Vector3> outPosition;
    std::span<Platform::Vector3> outNormal;
    float peak = 0;
    float time = 0;
    std::pair<int, int> offsetLength{0, 0}; // x first index, y end bound
    int normal = 0;                         // 1 = also compute normals
    float waterLevel = 0;

    void Execute(int i) const;
};

class GerstnerWavesJobs {
public:
    static constexpr int kMainCapacity = 4096;
    static constexpr int kSimpleCapacity = 1024;
    static constexpr int kBatchSize = 32;
    static constexpr const char* kCleanupMessage = "Cleaning up GerstnerWaves";

    // Builds the native state from the water's wave set; nothing when already initialised.
    static void Init(std::span<const Wave> waves, float sharpness, float waterLevel);
    static void UpdateHeights();
    static void CompleteJobs();
    static void Cleanup();

    static void UpdateSamplePoints(std::span<const Platform::Vector3> points, int id, bool simple);
    // Releases the ranges of `id` in both sets for reuse.
    static void Unregister(int id);
    static void GetData(int id, std::span<Platform::Vector3> positions);
    static void GetSimpleData(int id, std::span<Platform::Vector3> positions, std::span<Platform::Vector3> normals);

    static bool IsInitialized();
    static bool IsProcessing();
    static int WaveCount();
    static int UsedCount(bool simple);
    // Jobs scheduled and completed since start (both sets of a frame count as one).
    static long long CompletedFrames();
};

} // namespace WaterSystem
