// Reads through the built-in package against plain file reads of the same bytes, and the index load.
//   - packed: 10,000 files of 1-64 KiB packed into a stored combined content file of a package written by
//     vorex-content-builder, each read whole with InnerPackage::ReadAllBytes;
//     loose: the same files as loose files on disk, each read with open()/read()/close();
//   - index: VFileIndex::Load (verify + build the lookup table) of a 100,000-entry "_vfileIndexV2.fb",
//     against inserting the same 100,000 entries into a plain hash map from memory.
// Prints one line per pair with the ratio (framework time / baseline time). Best iteration of each counts.
//   VfsReadBench                                  short default run (3 iterations each)
//   VOREX_VFS_BENCH_FILES=2000 VfsReadBench       fewer packed files
// Needs vorex-content-builder beside this program (the build puts both in bin/).
#include <benchmark/benchmark.h>

#include "bench/BenchSupport.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "framework/core/filesystem/InnerPackage.h"
#include "framework/core/filesystem/VFileIndex.h"
#include "framework/core/filesystem/VFileIndex_generated.h"
#include "platform/engine/Application.h"

namespace {

namespace FS = Vorex::Core::FileSystem;
constexpr int kIterations = 3;
constexpr std::size_t kIndexEntries = 100'000;

std::size_t FileCount() {
    const char* env = std::getenv("VOREX_VFS_BENCH_FILES");
    return env ? std::strtoul(env, nullptr, 10) : 10'000;
}

struct Fixture {
    std::filesystem::path dir;
    std::vector<std::string> virtualPaths, loosePaths;
    std::size_t totalBytes = 0;
    std::vector<std::uint8_t> index;
    bool ready = false;

    Fixture() {
        dir = std::filesystem::temp_directory_path() / ("vorex-vfs-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir / "src/Bundles/bench");
        std::mt19937 rng(7);
        std::uniform_int_distribution<std::size_t> size(1024, 64 * 1024);
        std::vector<std::uint8_t> bytes;
        for (std::size_t i = 0; i < FileCount(); ++i) {
            bytes.resize(size(rng));
            for (auto& b : bytes)
                b = static_cast<std::uint8_t>(rng());
            char name[32];
            std::snprintf(name, sizeof name, "f%05zu.bin", i);
            virtualPaths.push_back(std::string("Bundles/bench/") + name);
            loosePaths.push_back((dir / "src" / virtualPaths.back()).string());
            FILE* f = std::fopen(loosePaths.back().c_str(), "wb");
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
            totalBytes += bytes.size();
        }
        std::string tool =
            (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "vorex-content-builder").string();
        std::string apk = (dir / "base.apk").string();
        std::string command =
            "'" + tool + "' --source '" + (dir / "src").string() + "' --output '" + apk + "' >/dev/null";
        if (std::system(command.c_str()) != 0) {
            std::fprintf(stderr, "VfsReadBench: '%s' failed\n", command.c_str());
            return;
        }
        Platform::ApplicationConfig config;
        config.dataPath = apk;
        config.streamingAssetsPath = "jar:file://" + apk + "!/assets";
        Platform::Application::Configure(config);
        FS::InnerPackage::Init();
        BuildIndex();
        ready = true;
    }
    ~Fixture() {
        FS::InnerPackage::Reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    void BuildIndex() {
        flatbuffers::FlatBufferBuilder fbb(8 << 20);
        std::vector<flatbuffers::Offset<FS::VFileEntryFB>> entries;
        for (std::size_t i = 0; i < kIndexEntries; ++i) {
            std::string path = "Bundles/android/ui/panel_" + std::to_string(i) + ".bundle";
            entries.push_back(FS::CreateVFileEntryFB(fbb, fbb.CreateString(path), i * 4096, 4096));
        }
        auto content =
            FS::CreateVFileContentEntryFB(fbb, fbb.CreateString("_vfileContent0"), fbb.CreateVector(entries));
        FS::FinishVFileContentFBBuffer(fbb, FS::CreateVFileContentFB(fbb, fbb.CreateVector(&content, 1),
                                                                     static_cast<std::int32_t>(kIndexEntries)));
        index.assign(fbb.GetBufferPointer(), fbb.GetBufferPointer() + fbb.GetSize());
    }
};

Fixture& F() {
    static Fixture fixture;
    return fixture;
}

template <class Work> void Measure(benchmark::State& state, const char* name, std::size_t bytes, Work work) {
    if (!F().ready) {
        state.SkipWithError("fixture not built");
        return;
    }
    Vorex::Bench::MeasureBest(state, name, work);
    if (bytes)
        state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void BM_ReadPacked_InnerPackage(benchmark::State& s) {
    Measure(s, "read-framework", F().totalBytes, [] {
        std::size_t sum = 0;
        for (const std::string& path : F().virtualPaths)
            sum += FS::InnerPackage::ReadAllBytes(path)->size();
        return sum;
    });
}

void BM_ReadLoose_PlainRead(benchmark::State& s) {
    Measure(s, "read-baseline", F().totalBytes, [] {
        std::size_t sum = 0;
        for (const std::string& path : F().loosePaths) {
            int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            off_t size = ::lseek(fd, 0, SEEK_END);
            ::lseek(fd, 0, SEEK_SET);
            std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
            std::size_t done = 0;
            while (done < bytes.size()) {
                ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
                if (n <= 0)
                    break;
                done += static_cast<std::size_t>(n);
            }
            ::close(fd);
            sum += done;
        }
        return sum;
    });
}

void BM_IndexLoad_VFileIndex(benchmark::State& s) {
    Measure(s, "index-framework", 0,
            [] { return FS::VFileIndex::Load(F().index, "jar:file:///data/app/base.apk!/assets/").FileCount(); });
}

void BM_IndexLoad_PlainMap(benchmark::State& s) {
    // The same entries from memory into a hash map: the least any index load must do.
    static const std::vector<std::pair<std::string, FS::VFileEntry>> entries = [] {
        std::vector<std::pair<std::string, FS::VFileEntry>> out;
        for (std::size_t i = 0; i < kIndexEntries; ++i)
            out.emplace_back("Bundles/android/ui/panel_" + std::to_string(i) + ".bundle",
                             FS::VFileEntry(0, i * 4096, 4096));
        return out;
    }();
    Measure(s, "index-baseline", 0, [] {
        std::unordered_map<std::string, FS::VFileEntry> map;
        map.reserve(entries.size());
        for (const auto& [path, entry] : entries)
            map.emplace(path, entry);
        return map.size();
    });
}

#define VFS_BENCH(fn) BENCHMARK(fn)->UseManualTime()->Iterations(kIterations)->Unit(benchmark::kMillisecond)
VFS_BENCH(BM_ReadPacked_InnerPackage);
VFS_BENCH(BM_ReadLoose_PlainRead);
VFS_BENCH(BM_IndexLoad_VFileIndex);
VFS_BENCH(BM_IndexLoad_PlainMap);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    F(); // writes the files and the package before any timing starts
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    auto ratio = [](const char* pair, const char* what) {
        auto framework = Vorex::Bench::Best(std::string(pair) + "-framework");
        auto baseline = Vorex::Bench::Best(std::string(pair) + "-baseline");
        if (!framework || !baseline)
            return;
        std::printf("%s: framework %.1f ms, baseline %.1f ms, ratio %.2f\n", what, (*framework) * 1e3,
                    (*baseline) * 1e3, (*framework) / (*baseline));
    };
    char what[160];
    std::snprintf(what, sizeof what, "read %zu packed files (%.0f MB) vs loose files with read()",
                  F().virtualPaths.size(), F().totalBytes / 1e6);
    ratio("read", what);
    std::snprintf(what, sizeof what, "index load of %zu entries vs plain hash map inserts", kIndexEntries);
    ratio("index", what);
    return 0;
}
