// The subpackage download service's local work against its lower bounds, over a required catalogue of 100,000
// resources in 50 tags (content builder), half of them present on disk and no record (the case after a lost
// record, where every file is looked at):
//   - plan: from DownloadSubpackage (all required tags) until the batch is Ready: the record rebuilt from the
//     files on disk, the plan built on the pool thread; against a plain stat() loop over the same 100,000 save
//     paths (which files are there, nothing else: the lower bound).
//   - size: GetSubPackageSize after the first call (catalogue cached, record rebuilt per call as the service
//     does) against returning a cached total.
// Medians over paired rounds count (bench/PairedRuns.h); ratios (ours / baseline) are printed at the end. One run. The
// service runs over the same real parts as its tests (the test fixture: packages in a temporary folder, bridges filled,
// the HTTP service behind the factory); nothing is downloaded.
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "bench/PairedRuns.h"
#include "framework/subpackage/tests/DownloadServiceFixture.h"
#include "platform/log/Log.h"

namespace {

using namespace Vorex::Testing::SubpackageTest;

constexpr int kResources = 100'000;
constexpr int kTags = 50;

// The service tests' fixture as a set-up of its own.
class Rig : public DownloadServiceFixture {
public:
    Rig() {
        SetUp();
        CB::SubpackageBuildDescription d;
        for (int i = 0; i < kResources; ++i)
            d.resources.push_back({"bundle_" + std::to_string(i),
                                   std::vector<std::uint8_t>(8, static_cast<std::uint8_t>(i)),
                                   true,
                                   {"tag" + std::to_string(i % kTags)}});
        Publish(d);
        std::filesystem::create_directories(BundlePath(""));
        for (int i = 0; i < kResources; ++i) {
            paths.push_back(BundlePath("bundle_" + std::to_string(i)));
            if (i % 2 == 0)
                Platform::FileSystem::WriteAllBytes(paths.back(), d.resources[static_cast<std::size_t>(i)].bytes);
        }
    }
    ~Rig() override { TearDown(); }
    void TestBody() override {}

    // One plan of all required tags by a new service; seconds from the call until Ready.
    double Plan() {
        auto s = MakeService();
        s->SetAutoCompleteRequiredTags(false);
        const auto start = std::chrono::steady_clock::now();
        s->DownloadSubpackage(4, {}, -1, false, {});
        while (s->CurrentState() != SubState::Ready)
            std::this_thread::yield();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (s->TaskCount() != kResources / 2)
            std::fprintf(stderr, "plan: %d files to fetch, %d expected\n", s->TaskCount(), kResources / 2);
        service.reset();
        return seconds;
    }

    std::vector<std::string> paths;
};

Rig& R() {
    static Rig rig;
    return rig;
}

void BM_Plan(benchmark::State& state) {
    std::vector<double> times;
    for (auto _ : state) {
        times.push_back(R().Plan());
        state.SetIterationTime(times.back());
    }
    Vorex::Bench::Record("plan", std::move(times));
}
void BM_StatLoop(benchmark::State& state) {
    Vorex::Bench::Measure(state, "stat", [] {
        int present = 0;
        struct stat st {};
        for (const auto& p : R().paths)
            present += ::stat(p.c_str(), &st) == 0 ? 1 : 0;
        return present;
    });
}

std::shared_ptr<DownloadService> g_sized;
double g_cachedTotal = 0;

void BM_GetSubPackageSize(benchmark::State& state) {
    if (!g_sized) {
        g_sized = std::make_shared<DownloadService>();
        double total = 0, complete = 0;
        g_sized->GetSubPackageSize(total, complete, false); // the first call loads the catalogue
        g_cachedTotal = total;
    }
    Vorex::Bench::Measure(state, "size", [] {
        double total = 0, complete = 0;
        g_sized->GetSubPackageSize(total, complete, false);
        return total + complete;
    });
}
void BM_CachedTotal(benchmark::State& state) {
    Vorex::Bench::Measure(state, "cached", [] { return g_cachedTotal; });
}

BENCHMARK(BM_Plan)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StatLoop)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetSubPackageSize)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CachedTotal)->UseManualTime()->Iterations(5)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    Platform::Log::SetConsoleEcho(false);
    benchmark::Initialize(&argc, argv);
    R();
    Vorex::Bench::RunRounds();
    benchmark::Shutdown();
    g_sized.reset();
    using Vorex::Bench::MedianSeconds;
    if (MedianSeconds("plan") && MedianSeconds("stat"))
        std::printf("plan of %d resources in %d tags, half present, no record: %.1f ms, plain stat() loop %.1f ms, "
                    "ratio %.2f\n",
                    kResources, kTags, *MedianSeconds("plan") * 1e3, *MedianSeconds("stat") * 1e3,
                    *MedianSeconds("plan") / *MedianSeconds("stat"));
    if (MedianSeconds("size") && MedianSeconds("cached"))
        std::printf("GetSubPackageSize after the first call: %.2f ms, a cached total %.3f us, ratio %.0f\n",
                    *MedianSeconds("size") * 1e3, *MedianSeconds("cached") * 1e6,
                    *MedianSeconds("size") / *MedianSeconds("cached"));
    return 0;
}
