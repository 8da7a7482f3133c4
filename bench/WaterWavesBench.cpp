// The Gerstner wave evaluation of a frame (4,096 main and 1,024 simple points, 6 waves) on the job system against
// the same job run on one thread; the worker count is the ideal speed-up. The outputs of both are summed bit by
// bit and must agree. Also printed: the main thread's wait in CompleteJobs.
#include <bit>
#include <cstdint>
#include <cstdio>
#include <thread>
#include <vector>

#include "bench/PairedRuns.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"
#include "platform/threading/ThreadPool.h"
#include "water/data/WaterSettingsData.h"
#include "water/shared/GerstnerWavesJobs.h"

namespace {

using Platform::Vector3;
using WaterSystem::GerstnerWavesJobs;
using WaterSystem::HeightJob;

constexpr int kFrames = 50;

std::uint64_t Sum(const std::vector<Vector3>& v) {
    std::uint64_t s = 0;
    for (const auto& p : v)
        s += std::bit_cast<std::uint32_t>(p.x) + std::bit_cast<std::uint32_t>(p.y) + std::bit_cast<std::uint32_t>(p.z);
    return s;
}

std::vector<Vector3> Points(int n) {
    std::vector<Vector3> points;
    for (int i = 0; i < n; ++i)
        points.push_back({static_cast<float>(i % 64) * 0.9f, 0, static_cast<float>(i / 64) * 1.1f});
    return points;
}

} // namespace

int main() {
    Platform::Engine engine;
    Platform::Application::SetPlaying(true);
    WaterSystem::Data::WaveSetting waves;
    waves.SetupWaves(false);
    GerstnerWavesJobs::Init(waves._waveArray, waves.sharpness, 0);
    const auto main = Points(GerstnerWavesJobs::kMainCapacity - 1);
    const auto simple = Points(GerstnerWavesJobs::kSimpleCapacity - 1);
    for (int i = 0; i < 2; ++i) {
        GerstnerWavesJobs::UpdateSamplePoints(main, 1, false);
        GerstnerWavesJobs::UpdateSamplePoints(simple, 2, true);
    }
    std::vector<Vector3> outMain(main.size()), outSimple(simple.size()), outNormals(simple.size()), dummy(1);
    std::vector<double> waits;

    const auto jobs = [&]() -> std::uint64_t {
        std::uint64_t sum = 0;
        for (int f = 0; f < kFrames; ++f) {
            GerstnerWavesJobs::UpdateHeights();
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
        const float time = static_cast<float>(Platform::Time::TimeSinceStart());
        for (int f = 0; f < kFrames; ++f) {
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
    std::printf("  ideal speed-up: the worker count, %d (job system / one thread time at best 1 / %d)\n", workers,
                workers);
    Vorex::Bench::PrintGoal(scenario, "job system", "one thread", 1.0, "at or ahead of one thread");
    const auto w = Vorex::Bench::SpreadOf(waits);
    std::printf("  CompleteJobs wait per frame: %.1f us (%.1f-%.1f, p90 %.1f)\n", w.median * 1e6, w.min * 1e6,
                w.max * 1e6, w.p90 * 1e6);
    GerstnerWavesJobs::Cleanup();
    Platform::Application::SetPlaying(false);
    return 0;
}
