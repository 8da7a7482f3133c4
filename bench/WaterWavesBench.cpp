// The Gerstner wave evaluation of a frame (4,096 main and 1,024 simple points, 6 waves) on the job system against
// the same job run on one thread; the worker count is the ideal speed-up. The outputs of both are summed bit by
// bit and must agree. Also printed: the main thread's wait in CompleteJobs, and the allocations of a steady frame
// (goal: none).
// The circle ripples' wave-profile texture (128 x 128, nine harmonics): its first build against a cache hit, which
// must do no texel work (the build count stays put) and return the same texels.
#include <bit>
#include <cstdint>
#include <cstdio>
#include <thread>
#include <vector>

#include "bench/CountingNew.h"
#include "bench/PairedRuns.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"
#include "platform/threading/ThreadPool.h"
#include "water/data/RippleTechniques.h"
#include "water/data/WaterSettingsData.h"
#include "water/shared/GerstnerWavesJobs.h"

namespace {

using Platform::Vector3;
using WaterSystem::GerstnerWavesJobs;
using WaterSystem::HeightJob;

// Both sides of the Gerstner row run this many frames per call, so the ns/frame figure divides
// both by the same number.
constexpr int kFrames = 50;

// Adds the raw bits of the floats instead of their values, so a difference in the last bit of one
// coordinate changes the sum and no tolerance is involved. The three patterns of a point add up in
// 32 bits, wrapping, before they are widened. The order of the points does not matter.
std::uint64_t Sum(const std::vector<Vector3>& v) {
    std::uint64_t s = 0;
    for (const auto& p : v)
        s += std::bit_cast<std::uint32_t>(p.x) + std::bit_cast<std::uint32_t>(p.y) + std::bit_cast<std::uint32_t>(p.z);
    return s;
}

// Lays the points out in rows of 64, 0.9 apart in x and 1.1 apart in z: i = 65 gives column 1 of
// row 1, so (0.9, 0, 1.1).
std::vector<Vector3> Points(int n) {
    std::vector<Vector3> points;
    for (int i = 0; i < n; ++i)
        points.push_back({static_cast<float>(i % 64) * 0.9f, 0, static_cast<float>(i / 64) * 1.1f});
    return points;
}

// Sums the bits of the red channel only; the other channels are not compared.
std::uint64_t TexelSum(const Platform::Texture2D& texture) {
    std::uint64_t s = 0;
    for (int v = 0; v < texture.Height(); ++v)
        for (int u = 0; u < texture.Width(); ++u)
            s += std::bit_cast<std::uint32_t>(texture.GetPixel(u, v).r);
    return s;
}

void WaveProfileRows() {
    using WaterSystem::Data::RippleGenerateTex;
    constexpr int kCalls = 20;
    constexpr int kGravity = 1;
    float min = 0, max = 0;
    // Built before the count is read, so the hit side has a texture to pass in whichever side runs
    // first, and the later check that the count rose can only be met by the timed builds.
    auto cached = RippleGenerateTex::ProduceWaveTexture(nullptr, 128, 2, 3, 1, kGravity, min, max);
    const int builds = RippleGenerateTex::BuildCount();
    // Only the calls are timed; the texel sums that check the outputs are not.
    const auto build = [&]() -> std::uint64_t {
        // The time leaves through g_lastSeconds because the return value is taken by the checksum.
        Vorex::Bench::g_lastSeconds = Vorex::Bench::SecondsOf([&] {
            for (int i = 0; i < kCalls; ++i) // a new texture misses the cache every time
                cached = RippleGenerateTex::ProduceWaveTexture(nullptr, 128, 2, 3, 1, kGravity, min, max);
        });
        // Only the last texture is summed, then scaled by the number of calls. The hit side scales
        // the same way, so equal texels give equal results.
        return TexelSum(*cached) * kCalls;
    };
    // Gathered inside each hit run as a before/after difference, since the build side raises the
    // same counter between those runs.
    int hitBuilds = 0;
    const auto hit = [&]() -> std::uint64_t {
        const int before = RippleGenerateTex::BuildCount();
        std::shared_ptr<Platform::Texture2D> texture;
        Vorex::Bench::g_lastSeconds = Vorex::Bench::SecondsOf([&] {
            for (int i = 0; i < kCalls; ++i)
                texture = RippleGenerateTex::ProduceWaveTexture(cached, 128, 2, 3, 1, kGravity, min, max);
        });
        hitBuilds += RippleGenerateTex::BuildCount() - before;
        return TexelSum(*texture) * kCalls;
    };
    const std::string scenario = "Wave-profile texture, 128 x 128 x 9 harmonics";
    Vorex::Bench::RunPaired(scenario, kCalls, "ns/call", {{"cache hit", hit}, {"first build", build}},
                            Vorex::Bench::TimeInner);
    Vorex::Bench::PrintScenario(scenario);
    Vorex::Bench::Check(hitBuilds == 0, "a cache hit built the texture again");
    Vorex::Bench::Check(RippleGenerateTex::BuildCount() > builds, "the first builds did not build");
    Vorex::Bench::PrintGoal(scenario, "cache hit", "first build", 0.001, "no texel work (at most 1/1000 of a build)");
}

} // namespace

int main() {
    Platform::Engine engine;
    Platform::Application::SetPlaying(true);
    WaterSystem::Data::WaveSetting waves;
    waves.SetupWaves(false);
    GerstnerWavesJobs::Init(waves._waveArray, waves.sharpness, 0);
    // One point short of each capacity: 4,095 + 1,023 gives the 5,118 points named in the
    // scenario.
    const auto main = Points(GerstnerWavesJobs::kMainCapacity - 1);
    const auto simple = Points(GerstnerWavesJobs::kSimpleCapacity - 1);
    // The ids 1 and 2 given here are the ones GetData and GetSimpleData ask for later.
    for (int i = 0; i < 2; ++i) {
        GerstnerWavesJobs::UpdateSamplePoints(main, 1, false);
        GerstnerWavesJobs::UpdateSamplePoints(simple, 2, true);
    }
    // Sized once, so the frames write into existing storage. dummy takes the normals place in the
    // main HeightJob; with one element for 4,095 points, it relies on that job not writing a
    // normal per point.
    std::vector<Vector3> outMain(main.size()), outSimple(simple.size()), outNormals(simple.size()), dummy(1);
    std::vector<double> waits, schedules;

    // Each frame schedules, waits, then copies the results out; reading before CompleteJobs could
    // see unfinished heights. The copies and sums count towards the whole time of this side.
    const auto jobs = [&]() -> std::uint64_t {
        std::uint64_t sum = 0;
        for (int f = 0; f < kFrames; ++f) {
            schedules.push_back(Vorex::Bench::SecondsOf([] { GerstnerWavesJobs::UpdateHeights(); }));
            const double wait = Vorex::Bench::SecondsOf([] { GerstnerWavesJobs::CompleteJobs(); });
            waits.push_back(wait);
            GerstnerWavesJobs::GetData(1, outMain);
            GerstnerWavesJobs::GetSimpleData(2, outSimple, outNormals);
            sum += Sum(outMain) + Sum(outSimple) + Sum(outNormals);
        }
        return sum;
    };
    const auto oneThread = [&]() -> std::uint64_t {
        std::uint64_t sum = 0;
        // The bitwise comparison holds only if this equals the time the scheduled jobs use. main
        // never steps the engine between the runs.
        const float time = static_cast<float>(Platform::Time::TimeSinceStart());
        for (int f = 0; f < kFrames; ++f) {
            // Writes into the same output vectors as the job system side, so each side has to sum
            // them within its own frame.
            const HeightJob m{waves._waveArray, main, outMain, dummy, waves.sharpness, time, {0, 4096}, 0, 0};
            const HeightJob s{waves._waveArray, simple, outSimple, outNormals, waves.sharpness, time, {0, 1024}, 1, 0};
            for (int i = 0; i < static_cast<int>(main.size()); ++i)
                m.Execute(i);
            for (int i = 0; i < static_cast<int>(simple.size()); ++i)
                s.Execute(i);
            sum += Sum(outMain) + Sum(outSimple) + Sum(outNormals);
        }
        return sum;
    };
    const std::string scenario = "Gerstner evaluation, 5,118 points x 6 waves per frame";
    Vorex::Bench::RunPaired(scenario, kFrames, "ns/frame", {{"job system", jobs}, {"one thread", oneThread}},
                            Vorex::Bench::TimeWhole);
    Vorex::Bench::PrintScenario(scenario);
    const int workers = Platform::ThreadPool::WorkerCount();
    // With 8 workers, for example, the best ratio would be 1 / 8 = 0.125; the goal printed next
    // asks only for 1.0.
    std::printf("  ideal speed-up: the worker count, %d (job system / one thread time at best 1 / %d)\n", workers,
                workers);
    Vorex::Bench::PrintGoal(scenario, "job system", "one thread", 1.0, "at or ahead of one thread");
    // Holds one entry per frame from all runs together, in seconds, hence the factor 1e6 for
    // microseconds.
    const auto w = Vorex::Bench::SpreadOf(waits);
    std::printf("  CompleteJobs wait per frame: %.1f us (%.1f-%.1f, p90 %.1f)\n", w.median * 1e6, w.min * 1e6,
                w.max * 1e6, w.p90 * 1e6);
    const auto u = Vorex::Bench::SpreadOf(schedules);
    std::printf("  UpdateHeights (scheduling both jobs) per frame: %.1f us (%.1f-%.1f, p90 %.1f)\n", u.median * 1e6,
                u.min * 1e6, u.max * 1e6, u.p90 * 1e6);
    // Runs after the paired rounds, when buffers have already been used. It leaves out waits and
    // schedules, whose push_back could allocate and be counted. The result is only printed and
    // does not change the exit code.
    const long allocations = Vorex::Bench::AllocationsOf([&] {
        for (int f = 0; f < kFrames; ++f) {
            GerstnerWavesJobs::UpdateHeights();
            GerstnerWavesJobs::CompleteJobs();
            GerstnerWavesJobs::UpdateSamplePoints(main, 1, false);
            GerstnerWavesJobs::GetData(1, outMain);
        }
    });
    std::printf("  allocations in %d steady frames (main thread): %ld  goal none: %s\n", kFrames, allocations,
                allocations == 0 ? "met" : "MISSED");
    // Comes after the last CompleteJobs, so no scheduled height job is still running.
    GerstnerWavesJobs::Cleanup();
    Platform::Application::SetPlaying(false);

    WaveProfileRows();
    return Vorex::Bench::CheckFailures() != 0;
}
