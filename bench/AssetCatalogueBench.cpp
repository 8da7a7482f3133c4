// The catalogue reader against plain baselines, on an asset map of 200,000 assets (hash and path entries, the
// form a release build writes) built by the content builder:
//   - load: CatalogueReaders::ReadAssetMap (verify, then the hash map, the path map and the folder index), against
//     a plain walk of the same buffer with the generated accessors into two std::unordered_map (no verification,
//     no folder index: the lower bound), and against reading the file from disk to /dev/null (the I/O alone).
//     Each load also runs once in a fresh process of its own, whose peak resident memory above a process that
//     only reads the file is printed beside the file's size.
//   - lookup: 1,000,000 AssetBundleUtils::TryGetAssetBundleName calls with mixed-case paths through the reader
//     loaded from a built-in package, against std::unordered_map<std::string, std::string>::find of the same
//     paths as keys. Ours also turns "\" into "/", takes and lower-cases the file name, hashes it and copies both
//     answers out; the baseline only finds. One core, CPU bound.
// Every benchmark runs once per round (15 rounds by default; VOREX_BENCH_PAIRS to change) in registration order,
// so each round's samples pair (bench/PairedRuns.h); the per-round ratios (ours / baseline time) are printed at
// the end as median, min-max and p90.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/PairedRuns.h"
#include "framework/asset/catalogue/AssetBundleUtils.h"
#include "framework/asset/catalogue/AssetMapBundleFB_generated.h"
#include "framework/asset/catalogue/CatalogueFormat.h"
#include "framework/asset/catalogue/CatalogueReaders.h"
#include "framework/core/filesystem/InnerPackage.h"
#include "framework/core/filesystem/OuterPackage.h"
#include "framework/core/utility/PathUtil.h"
#include "platform/engine/Application.h"
#include "platform/io/FileSystem.h"
#include "platform/log/Log.h"
#include "tools/content-builder/BundleBuilder.h"

namespace {

namespace Asset = Vorex::Framework::Asset;
namespace CB = Vorex::Tools::ContentBuilder;
using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kAssets = 200'000;
constexpr std::size_t kPerBundle = 100;
constexpr std::size_t kLookups = 1'000'000;

struct Fixture {
    std::filesystem::path dir;
    Bytes map;
    std::string mapPath;
    std::vector<std::string> queries; // mixed-case paths of existing assets, in random order
    std::unordered_map<std::string, std::string> plain;
    bool ready = false;

    Fixture() {
        Platform::Log::SetConsoleEcho(false);
        dir = std::filesystem::temp_directory_path() / ("vorex-catalogue-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        CB::BundleBuildDescription d;
        d.writePathMap = true;
        d.writeEngineManifest = d.writeTextManifest = d.writeBundleManifestFiles = false;
        std::vector<std::string> paths;
        for (std::size_t b = 0; b < kAssets / kPerBundle; ++b) {
            CB::BundleDescription bundle{"bundle" + std::to_string(b), {}, {}};
            for (std::size_t i = 0; i < kPerBundle; ++i) {
                paths.push_back("Assets/Art/Set" + std::to_string(b) + "/Icon_" + std::to_string(b * kPerBundle + i) +
                                ".PNG");
                bundle.assets.push_back({paths.back(), {}});
                plain.emplace(paths.back(), bundle.name);
            }
            d.bundles.push_back(std::move(bundle));
        }
        const auto files = CB::BundleBuilder::Build(d);
        std::vector<CB::BuiltBundleFile> catalogues;
        for (const auto& f : files)
            if (!f.isBundle)
                catalogues.push_back(f);
        for (const auto& f : catalogues)
            if (f.name == Asset::CatalogueFormat::kAssetMapFile)
                map = f.bytes;
        mapPath = (dir / "assetMapName.txt").string();
        Platform::FileSystem::WriteAllBytes(mapPath, map);

        CB::PackageDescription package;
        package.files = CB::BundleBuilder::ToPackageFiles(catalogues, "Bundles/Android/", true);
        CB::PackageOptions options;
        options.basePath = (dir / "base.apk").string();
        CB::PackageBuilder::Build(package, options);
        Platform::ApplicationConfig config;
        config.dataPath = options.basePath;
        config.streamingAssetsPath = "jar:file://" + options.basePath + "!/assets";
        config.persistentDataPath = (dir / "persistent").string();
        Platform::Application::Configure(config);
        Vorex::Framework::PathUtil::SetGetPlatformName([] { return std::string("Android"); });
        Vorex::Core::FileSystem::InnerPackage::Init();
        Vorex::Core::FileSystem::OuterPackage::Init();
        Asset::AssetBundleUtils::Init();
        ready = Asset::AssetBundleUtils::IsInited();

        std::mt19937 rng(11);
        std::uniform_int_distribution<std::size_t> pick(0, paths.size() - 1);
        for (std::size_t i = 0; i < kLookups; ++i)
            queries.push_back(paths[pick(rng)]);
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

std::size_t PlainWalk(const Bytes& bytes) {
    const auto* root = Asset::GetAssetMapBundleFB(bytes.data());
    std::unordered_map<std::uint32_t, std::string> hashes;
    std::unordered_map<std::string, std::string> paths;
    hashes.reserve(root->H2b()->size());
    paths.reserve(root->P2b()->size());
    for (const auto* e : *root->H2b())
        hashes.insert_or_assign(e->Hash(), e->Bundle()->str());
    for (const auto* e : *root->P2b())
        paths.insert_or_assign(e->Path()->str(), e->Bundle()->str());
    return hashes.size() + paths.size();
}

std::size_t ReadAll(const Bytes& bytes) {
    const auto tables = Asset::CatalogueReaders::ReadAssetMap(bytes);
    return tables ? tables->hashToBundle.size() + tables->folders.size() : 0;
}

std::size_t ToDevNull(const std::string& path) {
    const Bytes bytes = Platform::FileSystem::ReadAllBytes(path);
    FILE* out = std::fopen("/dev/null", "wb");
    const std::size_t n = std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
    return n;
}

void Require(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "AssetCatalogueBench: %s\n", what);
        std::exit(1);
    }
}

void BM_LoadAssetMap(benchmark::State& state) {
    Require(F().ready, "the fixture's reader did not load");
    Vorex::Bench::Measure(state, "reader", [] {
        const auto n = ReadAll(F().map);
        Require(n >= kAssets, "the reader lost entries");
        return n;
    });
}
void BM_LoadAssetMapPlainWalk(benchmark::State& state) {
    Vorex::Bench::Measure(state, "plain", [] {
        const auto n = PlainWalk(F().map);
        Require(n == 2 * kAssets, "the walk lost entries");
        return n;
    });
}
void BM_ReadAssetMapToDevNull(benchmark::State& state) {
    Vorex::Bench::Measure(state, "devnull", [] {
        const auto n = ToDevNull(F().mapPath);
        Require(n == F().map.size(), "a short read");
        return n;
    });
}

void BM_TryGetAssetBundleName(benchmark::State& state) {
    Vorex::Bench::Measure(state, "lookup", [] {
        std::size_t found = 0;
        std::optional<std::string> bundle, asset;
        for (const auto& q : F().queries)
            found += Asset::AssetBundleUtils::TryGetAssetBundleName(q, bundle, asset) ? 1 : 0;
        Require(found == kLookups, "a lookup missed");
        return found;
    });
}
void BM_UnorderedMapFind(benchmark::State& state) {
    Vorex::Bench::Measure(state, "find", [] {
        std::size_t found = 0;
        const auto& plain = F().plain;
        for (const auto& q : F().queries)
            found += plain.find(q) != plain.end() ? 1 : 0;
        Require(found == kLookups, "a find missed");
        return found;
    });
}

BENCHMARK(BM_LoadAssetMap)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadAssetMapPlainWalk)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAssetMapToDevNull)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TryGetAssetBundleName)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnorderedMapFind)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// Peak resident memory (KiB) of a fresh process of this program that reads the asset map file and, unless
// `mode` is "idle", loads it as `mode` says.
long ChildPeakKiB(const std::string& mode) {
    const std::string command =
        "'" + std::filesystem::read_symlink("/proc/self/exe").string() + "' --peak " + mode + " '" + F().mapPath + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    long kib = -1;
    if (pipe) {
        if (std::fscanf(pipe, "%ld", &kib) != 1)
            kib = -1;
        ::pclose(pipe);
    }
    return kib;
}

int PeakChild(const std::string& mode, const std::string& path) {
    const Bytes bytes = Platform::FileSystem::ReadAllBytes(path);
    std::size_t n = 0;
    if (mode == "reader")
        n = ReadAll(bytes);
    else if (mode == "plain")
        n = PlainWalk(bytes);
    benchmark::DoNotOptimize(n);
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    std::printf("%ld\n", usage.ru_maxrss);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--peak")
        return PeakChild(argv[2], argv[3]);
    benchmark::Initialize(&argc, argv);
    F();
    Vorex::Bench::RunRounds(15);
    benchmark::Shutdown();
    using Vorex::Bench::PrintRoundRatio;
    PrintRoundRatio("asset map of " + std::to_string(kAssets) + " assets (" + std::to_string(F().map.size()) +
                        " bytes): reader vs a plain walk",
                    "reader", "plain", "none set");
    PrintRoundRatio("asset map: reader vs reading the file to /dev/null", "reader", "devnull", "none set");
    PrintRoundRatio(std::to_string(kLookups) + " TryGetAssetBundleName vs unordered_map find", "lookup", "find",
                    "at most 1.2");
    const long idle = ChildPeakKiB("idle");
    const long reader = ChildPeakKiB("reader");
    const long plain = ChildPeakKiB("plain");
    std::printf("peak resident memory of a fresh process that reads the file (%ld KiB) and then loads it: reader "
                "+%ld KiB, plain walk +%ld KiB; file %zu KiB\n",
                idle, reader - idle, plain - idle, F().map.size() / 1024);
    return 0;
}
