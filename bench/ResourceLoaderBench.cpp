// 10,000 asynchronous loads from the built-in resources folder: through the resources loader with its default
// cap (10 engine loads in flight, each done a frame after it starts, so the loader needs about a thousand frames)
// against the same loads asked of the engine's resources folder all at once. Both sides step the same engine
// until every load has its asset, and every asset is checked (10,000 text assets with the entry's bytes); the
// package is written once by the content builder before timing. Rounds are paired (loader, engine, ...) and the
// ratio of each round given as median, min-max and p90; the figure is what the cap and the loader's bookkeeping cost on
// one core, the frames each side needed are printed beside it.
#include <benchmark/benchmark.h>

#include "bench/PairedRuns.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "framework/asset/resources/ResourceLoader.h"
#include "framework/core/kernel/VorexCore.h"
#include "platform/bundles/AssetBundle.h"
#include "platform/bundles/ResourcesFolder.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/testing/TempFolder.h"
#include "tools/content-builder/PackageBuilder.h"

namespace {

using namespace Vorex::Framework::Asset;

constexpr int kLoads = 10000;
const int kRounds = Vorex::Bench::PairCount(15); // paired rounds

void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "ResourceLoaderBench: %s\n", what);
        std::exit(1);
    }
}

std::string Name(int i) {
    return "item" + std::to_string(i) + ".bytes";
}

void CheckAsset(const std::shared_ptr<Platform::Object>& object, int i) {
    auto text = std::dynamic_pointer_cast<Platform::TextAsset>(object);
    Check(text && text->text() == Name(i), "an asset is missing or holds other bytes");
}

struct Frames {
    int loader = 0, engine = 0;
} g_frames;

void BM_ResourceLoadsLoaderVsEngine(benchmark::State& state) {
    Vorex::Testing::TempFolder folder;
    const std::string base = folder.Path() + "/base.apk";
    Vorex::Tools::ContentBuilder::PackageDescription description;
    for (int i = 0; i < kLoads; ++i) {
        const std::string name = Name(i);
        description.rawEntries.push_back({"resources/" + name, {name.begin(), name.end()}});
    }
    Vorex::Tools::ContentBuilder::PackageOptions options;
    options.basePath = base;
    Vorex::Tools::ContentBuilder::PackageBuilder::Build(description, options);

    Vorex::Core::VorexCore::ResetForTests();
    Platform::EngineOptions engineOptions;
    engineOptions.app.dataPath = base;
    engineOptions.app.persistentDataPath = folder.Path() + "/persistent";
    Platform::Engine engine(engineOptions);
    Vorex::Core::VorexCore::Instance();
    const Type type = typeid(Platform::Object);

    Vorex::Bench::Pairs& pairs = Vorex::Bench::AllPairs()["loads"];
    for (auto _ : state) {
        for (int r = 0; r < kRounds; ++r) {
            {
                auto loader = std::make_unique<ResourceLoader>(std::make_shared<ResourceLoaderSetting>());
                std::vector<std::shared_ptr<IAssetRef>> refs(kLoads);
                int done = 0, frames = 0;
                const auto start = std::chrono::steady_clock::now();
                for (int i = 0; i < kLoads; ++i)
                    loader->LoadAssetAsync(
                        Name(i), type,
                        [&refs, &done, i](const std::shared_ptr<IAssetRef>& ref, const std::any&) {
                            refs[i] = ref;
                            ++done;
                        },
                        std::any());
                while (done < kLoads) {
                    engine.Step(0.02f);
                    Check(++frames < 100 * kLoads, "the loader stopped answering");
                }
                pairs.AddOurs(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
                g_frames.loader = frames;
                for (int i = 0; i < kLoads; ++i)
                    CheckAsset(refs[i] ? refs[i]->AssetObject() : nullptr, i);
                loader->Dispose();
            }
            {
                std::vector<std::shared_ptr<Platform::ResourceRequest>> requests;
                requests.reserve(kLoads);
                int frames = 0;
                const auto start = std::chrono::steady_clock::now();
                for (int i = 0; i < kLoads; ++i)
                    requests.push_back(Platform::ResourcesFolder::LoadAsync(Name(i), type));
                while (!std::all_of(requests.begin(), requests.end(), [](auto& r) { return r->IsFinished(); })) {
                    engine.Step(0.02f);
                    Check(++frames < 100, "the engine's loads did not finish");
                }
                std::vector<std::shared_ptr<Platform::Object>> assets;
                assets.reserve(kLoads);
                for (auto& request : requests)
                    assets.push_back(request->asset());
                pairs.AddPeer(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
                g_frames.engine = frames;
                for (int i = 0; i < kLoads; ++i)
                    CheckAsset(assets[i], i);
            }
        }
        state.SetIterationTime(pairs.Ours().median + pairs.Peer().median);
    }
    Vorex::Core::VorexCore::ResetForTests();
}

BENCHMARK(BM_ResourceLoadsLoaderVsEngine)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Vorex::Bench::AllPairs()["loads"].Print(std::to_string(kLoads) +
                                                " asynchronous resources loads, the loader (default cap) vs the "
                                                "engine's resources folder at once (goal: ratio at most 1.2; one core)",
                                            "loader", "engine", Vorex::Bench::Pairs::Figure::Time, kLoads, "loads");
    std::printf("  frames: loader %d, engine %d\n", g_frames.loader, g_frames.engine);
    return 0;
}
