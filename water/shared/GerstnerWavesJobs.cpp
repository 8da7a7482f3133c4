/*
 * Computes Gerstner wave offsets for registered sample points on worker threads. Init copies the
 * waves and allocates two fixed-size sample sets: the main one yields offsets only, the simple one
 * also normals and the water level. Callers reserve and fill a range per id with
 * UpdateSamplePoints, UpdateHeights schedules one job per set, CompleteJobs waits for both, and
 * the getters copy results out. While a batch is pending the workers use the sets' arrays, so
 * whatever changes those arrays completes the batch first. Cleanup has to run before Init can take
 * new waves.
 */
#include "water/shared/GerstnerWavesJobs.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Time.h"
#include "platform/log/Log.h"
#include "platform/process/ProcessReset.h"
#include "water/shared/WaterStatics.h"

namespace WaterSystem {
namespace {

using Platform::Vector3;
using Range = std::pair<int, int>;

// One sample set: its points, outputs, registry and the ranges given back for reuse.
struct SampleSet {
    // Fixed by Allocate: the arrays never grow, which keeps the views held by a running job valid.
    int capacity = 0;
    std::vector<Vector3> positions;
    std::vector<Vector3> outPositions;
    std::vector<Vector3> outNormals;
    // End of the part in use, not a count of live points: freed gaps below it are included, and
    // the job runs over 0 to usedCount.
    int usedCount = 0;
    // Maps an id to its half-open range [first, second) in the arrays.
    std::unordered_map<int, Range> registry;
    // Sorted, disjoint and non-touching ranges, all below usedCount; Free restores this after
    // every change.
    std::vector<Range> freeRanges;
    Platform::JobHandle handle;
    HeightJob job;

    void Allocate(int n, bool normals) {
        capacity = n;
        positions.assign(static_cast<std::size_t>(n), {});
        outPositions.assign(static_cast<std::size_t>(n), {});
        outNormals.assign(normals ? static_cast<std::size_t>(n) : 0u, {});
    }
    void Release() {
        // Workers may still be using the arrays, so the wait has to come before they are freed.
        handle.Complete();
        handle = {};
        positions = {};
        outPositions = {};
        outNormals = {};
        registry.clear();
        freeRanges.clear();
        usedCount = 0;
    }
    // The first freed range long enough for `n` points, split so the rest stays free.
    bool TakeFree(int n, Range& out) {
        for (auto it = freeRanges.begin(); it != freeRanges.end(); ++it) {
            if (it->second - it->first < n)
                continue;
            // With a free range (10, 20) and n = 4 the caller gets (10, 14) and (14, 20) stays
            // free. An exact fit removes the entry, and the return follows before the invalid
            // iterator could be used.
            out = {it->first, it->first + n};
            if (out.second == it->second)
                freeRanges.erase(it);
            else
                it->first = out.second;
            return true;
        }
        return false;
    }
    void Free(Range r) {
        if (r.second <= r.first)
            return;
        freeRanges.push_back(r);
        // Sorting by start puts neighbours side by side, so one pass comparing an end with the
        // next start finds every merge.
        std::sort(freeRanges.begin(), freeRanges.end());
        // Neighbouring ranges merge, so objects that come and go do not split the set into slivers.
        std::vector<Range> merged;
        for (const auto& f : freeRanges) {
            if (!merged.empty() && merged.back().second == f.first)
                merged.back().second = f.second;
            else
                merged.push_back(f);
        }
        // A free range at the end of the used part simply shortens it.
        if (!merged.empty() && merged.back().second == usedCount) {
            // With usedCount = 30 and (0, 10) already free, freeing (10, 30) merges to (0, 30);
            // usedCount drops to 0 and the list ends up empty.
            usedCount = merged.back().first;
            merged.pop_back();
        }
        freeRanges = std::move(merged);
    }
};

struct State {
    bool init = false;
    bool firstFrame = true;
    // True from UpdateHeights until the batch is completed; it keeps a second batch from being
    // scheduled over the first.
    bool processing = false;
    std::vector<Wave> waves;
    float peak = 0;
    float speed = 1;
    float waterLevel = 0;
    SampleSet main;
    std::vector<Vector3> dummyNormal;
    SampleSet simple;
    long long completedFrames = 0;
};

State& S() {
    static State state;
    return state;
}

void ResetAll() {
    auto& s = S();
    // Both waits have to precede the assignment, which frees the arrays the workers use.
    s.main.handle.Complete();
    s.simple.handle.Complete();
    s = State{};
    WaterStatics::isOptimized = true;
    SSPlanarReflectionStatics::Enable = false;
    SSPlanarReflectionStatics::Scale = 0.5f;
    SSPlanarReflectionStatics::WaterLevel = 0;
    PlanarReflectionBinding::apply = nullptr;
    RippleShaderBinding::find = nullptr;
}

[[maybe_unused]] const bool kResetRegistered =
    Platform::ProcessReset::Register(Platform::ProcessReset::Layer::World, "GerstnerWavesJobs", ResetAll);

void Schedule(SampleSet& set, std::span<Vector3> normals, int normal, float waterLevel, float time) {
    auto& s = S();
    // The job works on views of the state's waves and the set's arrays, so none of them may be
    // resized or freed until the handle completes.
    set.job = HeightJob{s.waves, set.positions,     set.outPositions, normals,   s.peak,
                        time,    {0, set.capacity}, normal,           waterLevel};
    // The job record lives in the set; the body reads it through a pointer (workers only read it, and the main
    // thread rewrites it only after the handle completed).
    const HeightJob* job = &set.job;
    set.handle =
        Platform::ScheduleParallelFor(set.usedCount, GerstnerWavesJobs::kBatchSize, [job](int i) { job->Execute(i); });
}

} // namespace

void HeightJob::Execute(int i) const {
    if (!(offsetLength.first <= i && i < offsetLength.second - offsetLength.first))
        return;
    const int waveCount = static_cast<int>(waveData.size());
    // Counts every wave, including those skipped below, so a wave with zero amplitude still lowers
    // the share of the others.
    const float n = static_cast<float>(waveCount);
    const Vector3 p = position[static_cast<std::size_t>(i)];
    Vector3 offset{0, 0, 0};
    Vector3 normalSum{0, 0, 0};
    for (const Wave& wave : waveData) {
        // Both values are divisors below, the wavelength in w and the amplitude in q, so a zero in
        // either has to skip the wave.
        const float a = wave.amplitude;
        if (a == 0 || wave.wavelength == 0)
            continue;
        const float w = 6.28318f / wave.wavelength;
        const float f = std::sqrt(9.8f * w);
        // The direction is in degrees: 0 gives (ux, uz) = (0, 1), a wave along z, and 90 gives
        // about (1, 0), along x.
        const float ux = std::sin(wave.direction * 0.0174532924f);
        const float uz = std::cos(wave.direction * 0.0174532924f);
        const float phase = w * (p.x * ux + p.z * uz) - f * wave.speed * time;
        const float c = std::cos(phase);
        const float sn = std::sin(phase);
        // The amplitude cancels in q * a, leaving peak / (w * n). With peak = 1, a = 0.5, w = 1
        // and n = 2, q is 1 and the horizontal swing is 0.5.
        const float q = peak / (a * w * n);
        offset.x += q * a * ux * c;
        offset.z += q * a * uz * c;
        offset.y += sn * a / n;
        if (normal == 1) {
            const float an = a / n;
            const float aw = a * w;
            normalSum.x -= an * aw * ux * c;
            normalSum.z -= an * aw * uz * c;
            normalSum.y += an * (1 - aw * q * sn);
        }
    }
    // x and z are displacements from the sample point, not positions; only y has the water level
    // added.
    outPosition[static_cast<std::size_t>(i)] = {offset.x, offset.y + waterLevel, offset.z};
    if (normal == 1) {
        const float len = std::sqrt(normalSum.x * normalSum.x + normalSum.y * normalSum.y + normalSum.z * normalSum.z);
        // The sum stays zero when there is no wave or all were skipped; the upward normal then
        // avoids a division by zero.
        outNormal[static_cast<std::size_t>(i)] =
            len > 0 ? Vector3{normalSum.x / len, normalSum.y / len, normalSum.z / len} : Vector3{0, 1, 0};
    }
}

void GerstnerWavesJobs::Init(std::span<const Wave> waves, float sharpness, float waterLevel) {
    auto& s = S();
    // A second Init is ignored, even with other waves, until Cleanup has run.
    if (s.init)
        return;
    s.waves.assign(waves.begin(), waves.end());
    s.peak = sharpness;
    s.speed = 1;
    s.waterLevel = waterLevel;
    s.main.Allocate(kMainCapacity, false);
    s.simple.Allocate(kSimpleCapacity, true);
    s.dummyNormal.assign(1, {});
    s.firstFrame = true;
    s.processing = false;
    s.init = true;
}

void GerstnerWavesJobs::UpdateHeights() {
    auto& s = S();
    if (!s.init || s.processing)
        return;
    s.processing = true;
    const float time = static_cast<float>(Platform::Time::TimeSinceStart()) * s.speed;
    // The main set gets water level 0, so its y is a pure wave offset, while the simple set's y
    // includes the level given to Init.
    Schedule(s.main, s.dummyNormal, 0, 0, time);
    Schedule(s.simple, s.simple.outNormals, 1, s.waterLevel, time);
    // The job system starts work as it is scheduled: nothing more to kick.
    s.firstFrame = false;
}

void GerstnerWavesJobs::CompleteJobs() {
    auto& s = S();
    if (s.firstFrame || !s.processing)
        return;
    // Hand-off: after both Complete calls every output element the workers wrote is visible here.
    s.main.handle.Complete();
    s.simple.handle.Complete();
    s.processing = false;
    ++s.completedFrames;
}

// Waits for running jobs inside Release and then frees everything. All registrations are lost, so
// ids have to be registered again after the next Init; completedFrames keeps its value.
void GerstnerWavesJobs::Cleanup() {
    auto& s = S();
    if (!s.init)
        return;
    Platform::Log::Info(kCleanupMessage);
    s.main.Release();
    s.simple.Release();
    s.waves = {};
    s.dummyNormal = {};
    s.processing = false;
    s.firstFrame = true;
    s.init = false;
}

void GerstnerWavesJobs::UpdateSamplePoints(std::span<const Vector3> points, int id, bool simple) {
    auto& s = S();
    if (!s.init)
        return;
    // The workers read the positions, so the pending batch has to finish before they are written.
    CompleteJobs();
    SampleSet& set = simple ? s.simple : s.main;
    if (const auto it = set.registry.find(id); it != set.registry.end()) {
        const auto [x, y] = it->second;
        // The range keeps the length it was registered with: surplus points are ignored, and a
        // shorter span leaves the old tail in place.
        const std::size_t n = std::min(points.size(), static_cast<std::size_t>(y - x));
        std::copy_n(points.begin(), n, set.positions.begin() + x);
        return;
    }
    // Clamping before the cast keeps n within int. A set of points that does not fit whole, or is
    // empty, is not registered.
    const int n = static_cast<int>(std::min(points.size(), static_cast<std::size_t>(set.capacity)));
    if (static_cast<std::size_t>(n) != points.size() || n == 0)
        return;
    Range range;
    // A new id only reserves its range here; its points are copied by later calls with the same
    // id. Gaps are tried first, as they do not lengthen the job.
    if (set.TakeFree(n, range)) {
        set.registry.emplace(id, range);
        return;
    }
    // If there is no room here either, the id stays unregistered and its next call tries again.
    if (set.usedCount + n < set.capacity) {
        set.registry.emplace(id, Range{set.usedCount, set.usedCount + n});
        set.usedCount += n;
    }
}

void GerstnerWavesJobs::Unregister(int id) {
    auto& s = S();
    if (!s.init)
        return;
    CompleteJobs();
    // One id may hold a range in each set, so both are searched.
    for (SampleSet* set : {&s.main, &s.simple}) {
        if (const auto it = set->registry.find(id); it != set->registry.end()) {
            const Range r = it->second;
            set->registry.erase(it);
            // Stale inputs of a freed range would still be evaluated; zero them so the work is harmless.
            std::fill(set->positions.begin() + r.first, set->positions.begin() + r.second, Vector3{});
            set->Free(r);
        }
    }
}

// Does not wait for a pending batch, so CompleteJobs has to come first. An unknown id leaves the
// caller's buffer untouched, and a longer buffer is filled only up to the range's length.
void GerstnerWavesJobs::GetData(int id, std::span<Vector3> positions) {
    auto& s = S();
    if (!s.init)
        return;
    const auto it = s.main.registry.find(id);
    if (it == s.main.registry.end())
        return;
    const auto [x, y] = it->second;
    const std::size_t n = std::min(positions.size(), static_cast<std::size_t>(y - x));
    std::copy_n(s.main.outPositions.begin() + x, n, positions.begin());
}

void GerstnerWavesJobs::GetSimpleData(int id, std::span<Vector3> positions, std::span<Vector3> normals) {
    auto& s = S();
    if (!s.init)
        return;
    const auto it = s.simple.registry.find(id);
    if (it == s.simple.registry.end())
        return;
    const auto [x, y] = it->second;
    const auto len = static_cast<std::size_t>(y - x);
    // The two spans are limited separately, so a caller may pass an empty one for the output it
    // does not need.
    std::copy_n(s.simple.outPositions.begin() + x, std::min(positions.size(), len), positions.begin());
    std::copy_n(s.simple.outNormals.begin() + x, std::min(normals.size(), len), normals.begin());
}

bool GerstnerWavesJobs::IsInitialized() {
    return S().init;
}
bool GerstnerWavesJobs::IsProcessing() {
    return S().processing;
}
int GerstnerWavesJobs::WaveCount() {
    return static_cast<int>(S().waves.size());
}
// Returns the end of the used part: with two ids of 5 points each, removing the first still gives
// 10, removing the second gives 5.
int GerstnerWavesJobs::UsedCount(bool simple) {
    return simple ? S().simple.usedCount : S().main.usedCount;
}
long long GerstnerWavesJobs::CompletedFrames() {
    return S().completedFrames;
}

} // namespace WaterSystem
