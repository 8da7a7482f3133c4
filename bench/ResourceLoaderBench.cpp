// 10,000 asynchronous loads from the built-in resources folder: through the resources loader with its default
// cap (10 engine loads in flight, each done a frame after it starts, so the loader needs about a thousand frames)
// against the same loads asked of the engine's resources folder all at once. Both sides step the same engine
// until every load has its asset, and every asset is checked (10,000 text assets with the entry's bytes); the
// package is written once by the content builder before timing. Rounds are paired (loader, engine, ...) and the
// medians compared; the figure is what the cap and the loader's bookkeeping cost on one core, the frames each side
// needed are printed beside it.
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
const int kRounds = Vorex::Bench::PairCount(5); // paired rounds

using Vorex::Bench::Median; // the median of the rounds, bench/PairedRuns.h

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

struct Figures {
    double loader = 0, engine = 0;
    int loaderFrames = 0, engineFrames = 0;
} g_figures;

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

    std::vector<double> viaLoader, viaEngine;
    std::vector<int> loaderFrames, engineFrames;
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
                viaLoader.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
                loaderFrames.push_back(frames);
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
                viaEngine.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
                engineFrames.push_back(frames);
                for (int i = 0; i < kLoads; ++i)
                    CheckAsset(assets[i], i);
            }
        }
        state.SetIterationTime(Median(viaLoader) + Median(viaEngine));
    }
    g_figures = {Median(viaLoader), Median(viaEngine), loaderFrames.back(), engineFrames.back()};
    Vorex::Core::VorexCore::ResetForTests();
}

BENCHMARK(BM_ResourceLoadsLoaderVsEngine)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_figures.loader > 0 && g_figures.engine > 0)
        std::printf("%d asynchronous resources loads: through the loader (default cap) %.1f ms in %d frames; "
                    "straight from the engine's resources folder %.1f ms in %d frames; ratio %.2f; one core\n",
                    kLoads, g_figures.loader * 1e3, g_figures.loaderFrames, g_figures.engine * 1e3,
                    g_figures.engineFrames, g_figures.loader / g_figures.engine);
    return 0;
}
