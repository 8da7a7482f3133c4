// The bundle loader's cost, in two figures (one core):
//  1. 5,000 asynchronous loads of small text assets from 200 bundles through the loader (its default settings: 4
//     asset tasks hold a loading slot) against the same loads asked of the engine's bundles directly: every
//     bundle opened asynchronously, then every asset asked of its bundle, all at once. Both sides step the same
//     engine until every asset is in and every asset's text is checked; the bundles and catalogues are written once
//     by the content builder into a built-in package before timing. Rounds are paired (loader, direct, ...) and the
//     ratio of each round given as median, min-max and p90; the frames each side needed are printed beside the ratio.
//  2. The loader's per-frame cycle (its Update) with 100 and with 1,000 pending asset tasks, against the cycle of
//     a loader with none. The tasks stay pending while timed: every call is made within one engine frame, and the
//     engine's requests advance by frames. The cost per task should stay flat from 100 to 1,000 (linear growth);
//     since only the tasks holding a loading slot (at most maxAssetLoadRequests, 4 by default) are walked, it may fall
//     below that.
// Small sizes for a quick try: VOREX_BENCH_SMALL=1 (50 bundles, 1,000 loads).
#include <benchmark/benchmark.h>

#include "bench/PairedRuns.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "framework/asset/bundle/AssetBundleLoader.h"
#include "framework/asset/catalogue/AssetBundleUtils.h"
#include "framework/asset/catalogue/CatalogueText.h"
#include "framework/asset/loader/IAssetRef.h"
#include "framework/core/filesystem/InnerPackage.h"
#include "framework/core/filesystem/OuterPackage.h"
#include "framework/core/kernel/VorexCore.h"
#include "framework/core/utility/PathUtil.h"
#include "platform/bundles/AssetBundle.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/process/ProcessReset.h"
#include "platform/testing/TempFolder.h"
#include "tools/content-builder/BundleBuilder.h"
#include "tools/content-builder/PackageBuilder.h"

namespace {

using namespace Vorex::Framework::Asset;
namespace CB = Vorex::Tools::ContentBuilder;

const int kRounds = Vorex::Bench::PairCount(15); // paired rounds
const bool kSmall = std::getenv("VOREX_BENCH_SMALL") != nullptr;
const int kBundles = kSmall ? 50 : 200;
const int kLoads = kSmall ? 1000 : 5000;
const Type kType = typeid(Platform::Object);

using Vorex::Bench::Median; // the median of the rounds, bench/PairedRuns.h

void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "BundleLoaderBench: %s\n", what);
        std::exit(1);
    }
}

int PerBundle() {
    return kLoads / kBundles;
}
std::string BundleName(int b) {
    return "bundle" + std::to_string(b);
}
std::string AssetPath(int i) {
    return "Assets/Items/Item" + std::to_string(i) + ".txt";
}
std::string Text(int i) {
    return "item " + std::to_string(i);
}
// The catalogue's short path of an asset (what callers ask the loader for; also the entry's name in its bundle).
std::string LoadPath(int i) {
    return "item" + std::to_string(i) + ".txt";
}

void CheckAsset(const std::shared_ptr<Platform::Object>& object, int i, const char* side) {
    auto text = std::dynamic_pointer_cast<Platform::TextAsset>(object);
    if (!text || text->text() != Text(i))
        std::fprintf(stderr, "BundleLoaderBench: %s: asset %d is %s\n", side, i,
                     text ? text->text().c_str() : "missing");
    Check(text && text->text() == Text(i), "an asset is missing or holds other bytes");
}

// A temporary built-in package with the bundles and catalogues, the engine over it and both packages mounted.
struct World {
    Vorex::Testing::TempFolder folder;
    std::unique_ptr<Platform::Engine> engine;

    World() {
        // As a new process: no catalogue cache or hub of an earlier world (its package is gone).
        Platform::ProcessReset::ResetAll();
        Vorex::Framework::PathUtil::SetGetPlatformName([] { return std::string("Android"); });
        CB::BundleBuildDescription d;
        for (int b = 0; b < kBundles; ++b) {
            CB::BundleDescription bundle;
            bundle.name = BundleName(b);
            for (int k = 0; k < PerBundle(); ++k) {
                const int i = b * PerBundle() + k;
                const std::string text = Text(i);
                bundle.assets.push_back({AssetPath(i), {text.begin(), text.end()}});
            }
            d.bundles.push_back(std::move(bundle));
        }
        CB::PackageDescription package;
        package.files = CB::BundleBuilder::ToPackageFiles(CB::BundleBuilder::Build(d), "Bundles/Android/", true);
        CB::PackageOptions options;
        options.basePath = folder.Path() + "/base.apk";
        CB::PackageBuilder::Build(package, options);

        Platform::EngineOptions engineOptions;
        engineOptions.app.dataPath = options.basePath;
        engineOptions.app.streamingAssetsPath = "jar:file://" + options.basePath + "!/assets";
        engineOptions.app.persistentDataPath = folder.Path() + "/persistent";
        engine = std::make_unique<Platform::Engine>(engineOptions);
        Vorex::Core::FileSystem::InnerPackage::Init({});
        Vorex::Core::FileSystem::OuterPackage::Init();
        AssetBundleUtils::Init();
        Vorex::Core::VorexCore::Instance();
    }
    ~World() {
        engine.reset();
        Platform::ProcessReset::ResetAll();
    }
    void Step() { engine->Step(0.02f); }
};

struct LoadFrames {
    int loader = 0, direct = 0;
    // Per round: as many engine frames as the loader needed, with nothing loading (the frames' own share).
    std::vector<double> idle;
} g_loadFrames;

void BM_AsyncLoadsLoaderVsDirect(benchmark::State& state) {
    World world;
    // The direct side opens the same files the loader resolves.
    std::vector<std::pair<std::string, std::uint64_t>> files(kBundles);
    for (int b = 0; b < kBundles; ++b) {
        std::string path;
        Check(AssetBundleUtils::TryGetAssetBundlePath(BundleName(b), path), "a bundle has no path");
        Check(Vorex::Core::FileSystem::InnerPackage::TryGetFileEntry(path, files[b].first, files[b].second),
              "a bundle is not in the package");
    }
    Vorex::Bench::Pairs& pairs = Vorex::Bench::AllPairs()["loads"];
    for (auto _ : state) {
        for (int r = 0; r < kRounds; ++r) {
            {
                auto loader = std::make_shared<AssetBundleLoader>(std::make_shared<AssetBundleLoaderSetting>());
                // Checked in the callback: the loader hands references out unretained, so its collector may
                // unload an asset nobody holds before the round ends.
                std::vector<std::shared_ptr<Platform::Object>> assets(kLoads);
                int done = 0, frames = 0;
                const auto start = std::chrono::steady_clock::now();
                for (int i = 0; i < kLoads; ++i)
                    loader->LoadAssetAsync(
                        LoadPath(i), kType,
                        [&assets, &done, i](const std::shared_ptr<IAssetRef>& ref, const std::any&) {
                            assets[i] = ref ? ref->AssetObject() : nullptr;
                            ++done;
                        },
                        std::any());
                while (done < kLoads) {
                    world.Step();
                    Check(++frames < 100 * kLoads, "the loader stopped answering");
                }
                pairs.AddOurs(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
                g_loadFrames.loader = frames;
                for (int i = 0; i < kLoads; ++i)
                    CheckAsset(assets[i], i, "loader");
                assets.clear();
                loader->UnloadAll(true);
                loader->Dispose();
            }
            {
                int frames = 0;
                const auto start = std::chrono::steady_clock::now();
                std::vector<std::shared_ptr<Platform::AssetBundleCreateRequest>> opens;
                for (const auto& [file, offset] : files)
                    opens.push_back(Platform::AssetBundle::LoadFromFileAsync(file, offset));
                while (!std::all_of(opens.begin(), opens.end(), [](auto& o) { return o->IsFinished(); })) {
                    world.Step();
                    ++frames;
                }
                std::vector<std::shared_ptr<Platform::AssetBundleRequest>> loads(kLoads);
                for (int i = 0; i < kLoads; ++i)
                    loads[i] = opens[i / PerBundle()]->assetBundle()->LoadAssetAsync(
                        CatalogueText::AssetKey(AssetPath(i)), kType);
                while (!std::all_of(loads.begin(), loads.end(), [](auto& l) { return l->IsFinished(); })) {
                    world.Step();
                    ++frames;
                }
                std::vector<std::shared_ptr<Platform::Object>> assets;
                assets.reserve(kLoads);
                for (auto& load : loads)
                    assets.push_back(load->asset());
                pairs.AddPeer(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
                g_loadFrames.direct = frames;
                for (int i = 0; i < kLoads; ++i)
                    CheckAsset(assets[i], i, "direct");
                for (auto& open : opens)
                    open->assetBundle()->Unload(true);
            }
            g_loadFrames.idle.push_back(Vorex::Bench::SecondsOf([&] {
                for (int f = 0; f < g_loadFrames.loader; ++f)
                    world.Step();
            }));
        }
        state.SetIterationTime(pairs.Ours().median + pairs.Peer().median);
    }
}

BENCHMARK(BM_AsyncLoadsLoaderVsDirect)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

struct FrameFigures {
    double empty = 0, with100 = 0, with1000 = 0;
} g_frames;

// The loader's per-frame cycle: the median over samples of `calls` calls each, per call. All calls are made within
// one engine frame: the engine's bundle and asset requests advance by frames, so the tasks stay pending while timed.
double CycleTime(AssetBundleLoader& loader, int samples, int calls) {
    std::vector<double> times;
    for (int s = 0; s < samples; ++s) {
        const auto start = std::chrono::steady_clock::now();
        for (int c = 0; c < calls; ++c)
            loader.Update();
        times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / calls);
    }
    return Median(times);
}

void BM_FrameWithPendingAssetTasks(benchmark::State& state) {
    World world;
    constexpr int kSamples = 21, kCalls = 1000;
    for (auto _ : state) {
        for (const int tasks : {0, 100, 1000}) {
            Check(tasks <= kLoads, "fewer assets than tasks");
            auto loader = std::make_shared<AssetBundleLoader>(std::make_shared<AssetBundleLoaderSetting>());
            for (int i = 0; i < tasks; ++i)
                loader->LoadAssetAsync(
                    LoadPath(i), kType, [](const std::shared_ptr<IAssetRef>&, const std::any&) {}, std::any());
            Check(loader->AssetTaskCount() == static_cast<std::size_t>(tasks), "a task is missing");
            const double t = CycleTime(*loader, kSamples, kCalls);
            Check(loader->AssetTaskCount() == static_cast<std::size_t>(tasks), "tasks ended while timed");
            (tasks == 0 ? g_frames.empty : tasks == 100 ? g_frames.with100 : g_frames.with1000) = t;
            // Let them finish before the next loader, so no bundle stays open twice.
            while (loader->AssetTaskCount() > 0)
                world.Step();
            loader->UnloadAll(true);
            loader->Dispose();
        }
        state.SetIterationTime(g_frames.with100 + g_frames.with1000);
    }
}

BENCHMARK(BM_FrameWithPendingAssetTasks)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Vorex::Bench::AllPairs()["loads"].Print(std::to_string(kLoads) + " asynchronous loads from " +
                                                std::to_string(kBundles) +
                                                " bundles, the loader vs the engine's bundles directly (goal: ratio "
                                                "at most 1.1; one core)",
                                            "loader", "direct", Vorex::Bench::Pairs::Figure::Time, kLoads, "loads");
    const auto idle = Vorex::Bench::SpreadOf(g_loadFrames.idle);
    std::printf("  frames: loader %d, direct %d; %d engine frames with nothing loading: %.1f ms (%.1f-%.1f)\n",
                g_loadFrames.loader, g_loadFrames.direct, g_loadFrames.loader, idle.median * 1e3, idle.min * 1e3,
                idle.max * 1e3);
    if (g_frames.with1000 > 0)
        std::printf(
            "loader cycle (at most %d asset tasks, the default setting, hold a loading slot and are walked; the rest "
            "wait in the queue): "
            "no tasks %.0f ns; 100 pending asset tasks %.0f ns (%.1f ns per task); 1000 pending %.0f ns (%.1f ns "
            "per task); per-task ratio 1000/100 %.2f (1 = linear)\n",
            AssetBundleLoaderSetting{}.maxAssetLoadRequests, g_frames.empty * 1e9, g_frames.with100 * 1e9,
            (g_frames.with100 - g_frames.empty) * 1e9 / 100, g_frames.with1000 * 1e9,
            (g_frames.with1000 - g_frames.empty) * 1e9 / 1000,
            ((g_frames.with1000 - g_frames.empty) / 1000) / ((g_frames.with100 - g_frames.empty) / 100));
    return 0;
}
