// Bundle references and the collector against plain baselines, over a build of 10,000 bundles written by the
// content builder (rings of 8 bundles depending on each other in a cycle, each also on one shared bundle):
//   - collect: one DefaultBundleCollector::Collect over 10,000 queued idle bundles outside any cycle with a cache of
//   256 (every
//     bundle is cached, 9,744 pushed out and unloaded), against the same 10,000 inserts and 9,744 evictions on a
//     plain std::list + std::unordered_map LRU. Making the references and the frame step stay outside the timing.
//   - references: constructing the 10,000 BundleRefs (each runs its circular-count walk over the catalogue),
//     against one strongly-connected-components pass (Tarjan) over the same graph read from the same catalogue,
//     so the per-reference cost of the walk is known.
// Every benchmark runs once per round (15 rounds by default; VOREX_BENCH_PAIRS to change), so each round's samples
// pair (bench/PairedRuns.h); the per-round ratios (ours / baseline time) are printed at the end as median, min-max
// and p90. One core, CPU bound.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <list>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/PairedRuns.h"
#include "framework/asset/bundle/BundleRef.h"
#include "framework/asset/bundle/DefaultBundleCollector.h"
#include "framework/asset/catalogue/AssetBundleUtils.h"
#include "framework/core/filesystem/InnerPackage.h"
#include "framework/core/filesystem/OuterPackage.h"
#include "framework/core/utility/PathUtil.h"
#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "tools/content-builder/BundleBuilder.h"

namespace {

namespace Asset = Vorex::Framework::Asset;
namespace CB = Vorex::Tools::ContentBuilder;

constexpr int kBundles = 10'000;
constexpr int kRing = 8;
constexpr int kCache = 256;

std::string Name(int i) {
    return "bundle" + std::to_string(i);
}

struct Fixture {
    std::filesystem::path dir;
    std::unique_ptr<Platform::Engine> engine;
    std::vector<std::string> names;
    // Bundles outside any cycle (cycle members are never cached): what the collect benchmark queues.
    std::vector<std::string> idleNames;
    bool ready = false;

    Fixture() {
        Platform::Log::SetConsoleEcho(false);
        dir = std::filesystem::temp_directory_path() / ("vorex-collector-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        CB::BundleBuildDescription d;
        d.writeEngineManifest = d.writeTextManifest = d.writeBundleManifestFiles = false;
        d.bundles.push_back({"shared", {}, {}});
        for (int i = 0; i < kBundles; ++i) {
            const int next = (i / kRing) * kRing + (i + 1) % kRing;
            d.bundles.push_back({Name(i), {{"Assets/B" + std::to_string(i) + ".txt", {}}}, {Name(next), "shared"}});
            names.push_back(Name(i));
            idleNames.push_back("idle" + std::to_string(i));
        }
        std::vector<CB::BuiltBundleFile> catalogues;
        for (auto& f : CB::BundleBuilder::Build(d))
            if (!f.isBundle)
                catalogues.push_back(std::move(f));
        CB::PackageDescription package;
        package.files = CB::BundleBuilder::ToPackageFiles(catalogues, "Bundles/Android/", true);
        CB::PackageOptions options;
        options.basePath = (dir / "base.apk").string();
        CB::PackageBuilder::Build(package, options);
        Platform::EngineOptions engineOptions;
        engineOptions.app.dataPath = options.basePath;
        engineOptions.app.streamingAssetsPath = "jar:file://" + options.basePath + "!/assets";
        engineOptions.app.persistentDataPath = (dir / "persistent").string();
        engine = std::make_unique<Platform::Engine>(engineOptions);
        Vorex::Framework::PathUtil::SetGetPlatformName([] { return std::string("Android"); });
        Vorex::Core::FileSystem::InnerPackage::Init();
        Vorex::Core::FileSystem::OuterPackage::Init();
        Asset::AssetBundleUtils::Init();
        ready = Asset::AssetBundleUtils::IsInited();
    }
    ~Fixture() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

Fixture& F() {
    static Fixture f;
    return f;
}

void Require(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "BundleCollectorBench: %s\n", what);
        std::exit(1);
    }
}

// Loaded references without bundle objects (nothing to unload from the engine: the collector's own cost).
std::vector<std::shared_ptr<Asset::BundleRef>> MakeRefs(Asset::IBundleCollector* collector,
                                                        const std::vector<std::string>& names) {
    std::vector<std::shared_ptr<Asset::BundleRef>> refs;
    refs.reserve(names.size());
    for (const auto& n : names)
        refs.push_back(std::make_shared<Asset::BundleRef>(n, nullptr, collector, 2));
    return refs;
}

void BM_Collect(benchmark::State& state) {
    Require(F().ready, "the catalogue did not load");
    std::vector<double> times;
    for (auto _ : state) {
        Asset::DefaultBundleCollectorSetting setting;
        setting.cacheBundleCount = kCache;
        Asset::DefaultBundleCollector collector(setting);
        auto refs = MakeRefs(&collector, F().idleNames);
        Asset::BundleRefDict dict;
        Asset::AssetRefDict assets;
        for (const auto& r : refs)
            dict.Set(r->BundleName(), r);
        F().engine->Step(0.02f); // out of their load frame
        const auto start = std::chrono::steady_clock::now();
        collector.Collect(dict, assets);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        Require(collector.CachedCount() == kCache, "the cache is not full");
        Require(dict.Count() == static_cast<std::size_t>(kCache), "pushed-out bundles were not unloaded");
        state.SetIterationTime(seconds);
        times.push_back(seconds);
    }
    Vorex::Bench::Record("collect", std::move(times));
}

void BM_PlainLru(benchmark::State& state) {
    Vorex::Bench::Measure(state, "lru", [] {
        std::list<std::pair<std::string, int>> order;
        std::unordered_map<std::string, std::list<std::pair<std::string, int>>::iterator> index;
        std::size_t evicted = 0;
        int i = 0;
        for (const auto& n : F().idleNames) {
            if (index.contains(n))
                continue;
            if (index.size() == static_cast<std::size_t>(kCache)) {
                index.erase(order.back().first);
                order.pop_back();
                ++evicted;
            }
            order.emplace_front(n, i++);
            index.emplace(n, order.begin());
        }
        Require(evicted == static_cast<std::size_t>(kBundles - kCache), "the baseline evicted another number");
        return evicted;
    });
}

struct NullCollector : Asset::IBundleCollector {
    void Collect(Asset::BundleRefDict&, Asset::AssetRefDict&) override {}
    void CollectAll(Asset::BundleRefDict&, Asset::AssetRefDict&) override {}
    void OnRefCountToZero(Asset::BundleRef*) override {}
    void SetCachedBundleLifeCycle(float) override {}
    void SetCachedBundleLimit(std::int32_t) override {}
};

void BM_MakeReferences(benchmark::State& state) {
    NullCollector collector;
    Vorex::Bench::Measure(state, "refs", [&] {
        auto refs = MakeRefs(&collector, F().names);
        Require(refs.front()->CircularDepCount() == 1, "a ring member's circular count is not 1");
        return refs.size();
    });
}

// Tarjan's strongly connected components over the catalogue's graph: the lower bound of finding the cycles.
void BM_StronglyConnectedComponents(benchmark::State& state) {
    Vorex::Bench::Measure(state, "scc", [] {
        std::unordered_map<std::string, int> index, low;
        std::unordered_map<std::string, bool> onStack;
        std::vector<std::string> stack;
        int counter = 0, components = 0;
        std::function<void(const std::string&)> visit = [&](const std::string& v) {
            index[v] = low[v] = counter++;
            stack.push_back(v);
            onStack[v] = true;
            const auto deps = Asset::AssetBundleUtils::GetDirectDependencies(v);
            for (const auto& w : *deps) {
                if (!index.contains(w)) {
                    visit(w);
                    low[v] = std::min(low[v], low[w]);
                } else if (onStack[w]) {
                    low[v] = std::min(low[v], index[w]);
                }
            }
            if (low[v] == index[v]) {
                ++components;
                for (std::string w; w != v;) {
                    w = stack.back();
                    stack.pop_back();
                    onStack[w] = false;
                }
            }
        };
        for (const auto& n : F().names)
            if (!index.contains(n))
                visit(n);
        Require(components == kBundles / kRing + 1, "another number of components");
        return components;
    });
}

BENCHMARK(BM_Collect)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainLru)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MakeReferences)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StronglyConnectedComponents)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    F();
    Vorex::Bench::RunRounds(15);
    benchmark::Shutdown();
    using Vorex::Bench::PrintRoundRatio;
    PrintRoundRatio("Collect of " + std::to_string(kBundles) + " idle bundles, cache " + std::to_string(kCache) +
                        " vs a plain list + map LRU",
                    "collect", "lru", "at most 1.2");
    PrintRoundRatio(std::to_string(kBundles) + " references with their circular walks vs one SCC pass", "refs", "scc",
                    "none set");
    return 0;
}
