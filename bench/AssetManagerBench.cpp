// LoadAssetAsync through the asset manager with load hooks set, against calling the loader directly. Both sides
// end in the same recording loader, which records the call and completes the load before returning; the facade
// side adds the key rule, the pooled listener and both hooks, which is the cost measured. Rounds are paired
// (facade, direct, facade, direct, ...), every round's output is checked (each call recorded, each callback and
// after-hook run), and the medians give the calls per second and the ratio (near 1 expected: the facade adds
// a few hundred nanoseconds to a call that a real loader answers in microseconds at best). One core, CPU bound:
// the limit is the allocator and the call itself, printed as nanoseconds per call.
#include <benchmark/benchmark.h>

#include "bench/PairedRuns.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "framework/asset/manager/AssetManager.h"
#include "framework/asset/tests/RecordingLoader.h"
#include "framework/core/kernel/VorexCore.h"
#include "platform/engine/Engine.h"

namespace {

using namespace Vorex::Framework::Asset;
using Vorex::Testing::AssetTest::RecordingLoader;
using Vorex::Testing::AssetTest::TestAssetRef;

constexpr int kCalls = 100000;
const int kRounds = Vorex::Bench::PairCount(15); // paired rounds

struct Counts {
    long callbacks = 0;
    long afterHooks = 0;
};

void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "AssetManagerBench: %s\n", what);
        std::exit(1);
    }
}

template <class Calls> double Round(RecordingLoader& loader, Counts& counts, Calls calls) {
    loader.calls.clear();
    loader.calls.reserve(kCalls);
    counts = {};
    const auto start = std::chrono::steady_clock::now();
    calls();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    Check(static_cast<int>(loader.calls.size()) == kCalls, "a call did not reach the loader");
    Check(counts.callbacks == kCalls, "a callback did not run");
    return seconds;
}

void BM_LoadAssetAsyncFacadeVsDirect(benchmark::State& state) {
    Vorex::Core::VorexCore::ResetForTests();
    Platform::Engine engine(Platform::EngineOptions{});
    Vorex::Core::VorexCore::Instance();
    auto loader = std::make_shared<RecordingLoader>("bundle");
    loader->completeAtOnce = true;
    loader->Add("sword.png", std::make_shared<TestAssetRef>(nullptr, "sword.png"));
    AssetLoaderBuilders::Set(AssetLoaderType::AssetBundle, {[loader](const auto&) { return loader; }, {}});
    AssetManager::Init(); // no settings file here: the defaults, bundle kind
    Counts counts;
    AssetManager::SetLoadListener([](const std::string&) { return 1; },
                                  [&counts](const std::string&, std::int32_t) { ++counts.afterHooks; });
    const AssetCallback callback = [&counts](const std::shared_ptr<IAssetRef>&, const std::any&) {
        ++counts.callbacks;
    };
    const Type type = typeid(Platform::Object);

    Vorex::Bench::Pairs& pairs = Vorex::Bench::AllPairs()["facade"];
    for (auto _ : state) {
        for (int r = 0; r < kRounds; ++r) {
            pairs.AddOurs(Round(*loader, counts, [&] {
                for (int i = 0; i < kCalls; ++i)
                    AssetManager::LoadAssetAsync("UI/Icons/Sword.png", type, callback, std::any());
            }));
            Check(counts.afterHooks == kCalls, "an after-hook did not run");
            pairs.AddPeer(Round(*loader, counts, [&] {
                for (int i = 0; i < kCalls; ++i)
                    loader->LoadAssetAsync("sword.png", type, callback, std::any());
            }));
        }
        state.SetIterationTime(pairs.Ours().median + pairs.Peer().median);
    }
    state.counters["facade calls/s"] = kCalls / pairs.Ours().median;
    state.counters["direct calls/s"] = kCalls / pairs.Peer().median;
    AssetManager::ResetForTests();
    AssetLoaderBuilders::Clear();
    Vorex::Core::VorexCore::ResetForTests();
}

BENCHMARK(BM_LoadAssetAsyncFacadeVsDirect)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    using Figure = Vorex::Bench::Pairs::Figure;
    const auto& pairs = Vorex::Bench::AllPairs()["facade"];
    pairs.Print(std::to_string(kCalls) + " LoadAssetAsync with hooks, facade vs the loader directly (goal: ratio at "
                                         "least 0.9; one core, CPU bound)",
                "facade", "direct", Figure::Throughput, kCalls, "calls");
    if (pairs.Rounds() > 0)
        std::printf("  facade %.0f ns/call, direct %.0f ns/call\n", pairs.Ours().median / kCalls * 1e9,
                    pairs.Peer().median / kCalls * 1e9);
    return 0;
}
