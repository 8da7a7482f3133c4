// The required subpackage catalogue container against the lower bound, on a catalogue of 100,000 entries in 50
// tags written by the content builder:
//   - load: SubPackageBundleInfoContainer::LoadSubPackageInfo through the bridges (read, verify, records with
//     their range and save-path checks, the name map, the tags with their name lists), against a plain walk of
//     the same buffer with the generated accessors into one std::unordered_map of name to (chunk, offset, size)
//     (no verification, no checks, no tags: the lower bound).
//   - peak resident memory: each load once in a fresh process of its own that has read the file, above a process
//     that only read it, printed beside the file's size.
// Paired rounds (bench/PairedRuns.h): the ratio (ours / baseline time) is taken inside each round and printed with
// its spread at the end. One run.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/PairedRuns.h"
#include "framework/subpackage/bridge/AssetsBridge.h"
#include "framework/subpackage/bridge/CoreBridge.h"
#include "framework/subpackage/catalogue/SubpackageInfoFB_generated.h"
#include "framework/subpackage/container/SubPackageBundleInfoContainer.h"
#include "platform/io/FileSystem.h"
#include "platform/log/Log.h"
#include "tools/content-builder/SubpackageBuilder.h"

namespace {

namespace SP = Vorex::Framework::Asset::Subpackage;
namespace CB = Vorex::Tools::ContentBuilder;
using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kEntries = 100'000;
constexpr std::size_t kTags = 50;

std::string g_catalogue; // the catalogue file both loads read

// The bridges the load uses, over the catalogue file at `file`.
void FillBridges(const std::string& file, const std::string& root) {
    using SP::Bridge::AssetsBridge;
    using SP::Bridge::CoreBridge;
    CoreBridge::VFileSystem::InitGetVorexSettingPath([file](const std::string&) { return file; });
    CoreBridge::VFileSystem::InitExistsFile([](const std::string& p) { return Platform::FileSystem::Exists(p); });
    CoreBridge::VFileSystem::InitReadAllBytes(
        [](const std::string& p) { return std::optional(Platform::FileSystem::ReadAllBytes(p)); });
    CoreBridge::PathUtil::InitFormatPathSeparator([](const std::string& p) { return p; });
    CoreBridge::OuterPackage::InitGetRootPath([root] { return root; });
    AssetsBridge::AssetBundleUtils::InitGetAssetBundleRelativePath(
        [](const std::string& ab) { return "Bundles/Android/" + ab; });
}

struct Fixture {
    std::filesystem::path dir;
    std::string path;
    std::size_t fileSize = 0;

    Fixture() {
        Platform::Log::SetConsoleEcho(false);
        dir = std::filesystem::temp_directory_path() / ("vorex-subpackage-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        CB::SubpackageBuildDescription d;
        for (std::size_t i = 0; i < kEntries; ++i)
            d.resources.push_back(
                {(i % 3 == 0 ? "Res/Set" + std::to_string(i % kTags) + "/file_" : "bundle_") + std::to_string(i),
                 Bytes(8, static_cast<std::uint8_t>(i)),
                 i % 3 != 0,
                 {"tag" + std::to_string(i % kTags)}});
        const auto built = CB::SubpackageBuilder::Build(d);
        path = (dir / built.catalogues.at(0).name).string();
        Platform::FileSystem::WriteAllBytes(path, built.catalogues.at(0).bytes);
        fileSize = built.catalogues.at(0).bytes.size();

        g_catalogue = path;
        FillBridges(path, (dir / "OuterPackage").string());
    }

    ~Fixture() { std::filesystem::remove_all(dir); }
};

Fixture& F() {
    static Fixture f;
    return f;
}

std::size_t LoadOurs() {
    return static_cast<std::size_t>(SP::SubPackageBundleInfoContainer::LoadSubPackageInfo("")->GetResFileCount());
}

struct Plain {
    std::string chunk;
    std::int64_t offset;
    std::uint32_t size;
};

std::size_t LoadPlain() {
    const Bytes bytes = Platform::FileSystem::ReadAllBytes(g_catalogue);
    const auto* root = flatbuffers::GetRoot<SP::SubpackageInfoFB>(bytes.data());
    std::unordered_map<std::string, Plain> map;
    map.reserve(root->ResFileInfos()->size());
    for (const auto* e : *root->ResFileInfos())
        map.emplace(e->Name()->str(),
                    Plain{root->ChunNames()->Get(static_cast<flatbuffers::uoffset_t>(e->ChunNameIndex()))->str(),
                          e->Offset(), e->Size()});
    return map.size();
}

void BM_LoadSubPackageInfo(benchmark::State& state) {
    F();
    Vorex::Bench::Measure(state, "ours", LoadOurs);
}
void BM_PlainWalk(benchmark::State& state) {
    F();
    Vorex::Bench::Measure(state, "plain", LoadPlain);
}
BENCHMARK(BM_LoadSubPackageInfo)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainWalk)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// In a fresh process (this program run again with --peak MODE FILE): read the catalogue FILE, run the load named by
// `mode` ("idle", "ours", "plain") and print the peak resident memory in KiB.
int PeakChild(const std::string& mode, const std::string& catalogue) {
    g_catalogue = catalogue;
    FillBridges(catalogue, std::filesystem::path(catalogue).parent_path() / "OuterPackage");
    benchmark::DoNotOptimize(Platform::FileSystem::ReadAllBytes(catalogue));
    if (mode == "ours")
        benchmark::DoNotOptimize(LoadOurs());
    else if (mode == "plain")
        benchmark::DoNotOptimize(LoadPlain());
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    std::printf("%ld\n", usage.ru_maxrss);
    return 0;
}

long ChildPeakKiB(const std::string& mode) {
    const std::string command = "/proc/" + std::to_string(::getpid()) + "/exe --peak " + mode + " " + F().path;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return -1;
    long kib = -1;
    if (std::fscanf(pipe, "%ld", &kib) != 1)
        kib = -1;
    ::pclose(pipe);
    return kib;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--peak")
        return PeakChild(argv[2], argv[3]);
    benchmark::Initialize(&argc, argv);
    F();
    Vorex::Bench::RunRounds(15);
    benchmark::Shutdown();
    using Vorex::Bench::MedianSeconds;
    if (MedianSeconds("ours") && MedianSeconds("plain")) {
        // Taken inside each round: the two loads run one after the other every round.
        const Vorex::Bench::Spread r = Vorex::Bench::RoundRatio("ours", "plain");
        std::printf("subpackage catalogue of %zu entries in %zu tags (%zu bytes): LoadSubPackageInfo %.1f ms, plain "
                    "walk %.1f ms, ratio %.2f (%.2f-%.2f, p90 %.2f)  goal within 1.1x: %s; load average %s\n",
                    kEntries, kTags, F().fileSize, *MedianSeconds("ours") * 1e3, *MedianSeconds("plain") * 1e3,
                    r.median, r.min, r.max, r.p90, r.median <= 1.1 ? "met" : "MISSED",
                    Vorex::Bench::LoadAverage().c_str());
    }
    const long idle = ChildPeakKiB("idle");
    const long ours = ChildPeakKiB("ours");
    const long plain = ChildPeakKiB("plain");
    std::printf("peak resident memory above a process that only read the file (%ld KiB): LoadSubPackageInfo +%ld "
                "KiB, plain walk +%ld KiB; file %zu KiB\n",
                idle, ours - idle, plain - idle, F().fileSize / 1024);
    std::printf("  goal: at most 1.5x the file above the idle process: %s\n",
                static_cast<double>(ours - idle) * 1024 <= 1.5 * static_cast<double>(F().fileSize) ? "met" : "MISSED");
    return 0;
}
