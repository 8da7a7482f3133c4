// Reads through the built-in package against plain file reads of the same bytes, and the index load.
//   - packed: 10,000 files of 1-64 KiB packed into a stored combined content file of a package written by
//     vorex-content-builder, each read whole with InnerPackage::ReadAllBytes;
//     loose: the same files as loose files on disk, each read with open()/lseek()/read()/close();
//     warm: both from the page cache (an untimed pass first reads every file both ways and compares the
//     bytes with what was written); cold: the fixture's own files evicted from the page cache before each side
//     (fdatasync + posix_fadvise DONTNEED per file, never the machine's whole cache; dentries and inodes
//     stay), with the package already open as after start-up; cold + open: the same, and ours also opens the package
//     (InnerPackage::Init, its index and content files) inside its timed region.
//     Every timed pass checks that it read the total byte count.
//   - index: VFileIndex::Load (verify + build the lookup table) of a 100,000-entry "_vfileIndexV2.fb",
//     against inserting the same 100,000 entries into a plain hash map from memory.
// Runs are paired (ours, then the baseline, per round; bench/PairedRuns.h); prints per pair the medians with
// min-max and the ratio (framework time / baseline time) per round, with the load average.
//   VfsReadBench                                       default run (7 warm pairs, 5 cold pairs)
//   VfsReadBench --benchmark_filter=Warm               one comparison
//   VOREX_VFS_BENCH_FILES=2000 VOREX_BENCH_PAIRS=9 VfsReadBench
// Needs vorex-content-builder beside this program (the build puts both in bin/).
#include <benchmark/benchmark.h>

#include "bench/PairedRuns.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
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
constexpr std::size_t kIndexEntries = 100'000;

std::size_t FileCount() {
    const char* env = std::getenv("VOREX_VFS_BENCH_FILES");
    return env ? std::strtoul(env, nullptr, 10) : 10'000;
}

struct Fixture {
    std::filesystem::path dir;
    std::vector<std::string> virtualPaths, loosePaths;
    std::vector<std::vector<std::uint8_t>> expected; // what was written, for the untimed check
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
            expected.push_back(bytes);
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

using Vorex::Bench::AllPairs;
using Vorex::Bench::SecondsOf;

std::size_t ReadPacked(const std::string& path, std::vector<std::uint8_t>* out) {
    std::optional<std::vector<std::uint8_t>> bytes = FS::InnerPackage::ReadAllBytes(path);
    if (!bytes)
        return 0;
    const std::size_t size = bytes->size();
    if (out)
        *out = std::move(*bytes);
    return size;
}

std::size_t ReadLoose(const std::string& path, std::vector<std::uint8_t>* out) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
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
    if (out)
        *out = std::move(bytes);
    return done;
}

std::size_t ReadAllPacked() {
    std::size_t sum = 0;
    for (const std::string& path : F().virtualPaths)
        sum += ReadPacked(path, nullptr);
    return sum;
}

std::size_t ReadAllLoose() {
    std::size_t sum = 0;
    for (const std::string& path : F().loosePaths)
        sum += ReadLoose(path, nullptr);
    return sum;
}

// Untimed: every file read both ways equals what was written. Also brings both into the page cache.
bool BytesMatch(std::string& why) {
    std::vector<std::uint8_t> packed, loose;
    for (std::size_t i = 0; i < F().virtualPaths.size(); ++i) {
        ReadPacked(F().virtualPaths[i], &packed);
        ReadLoose(F().loosePaths[i], &loose);
        if (packed != F().expected[i] || loose != F().expected[i]) {
            why = "bytes of " + F().virtualPaths[i] + " differ from what was written";
            return false;
        }
    }
    return true;
}

// Evicts the fixture's own files from the page cache, never the machine's: each file under the fixture's
// folder is written back (fdatasync) and its cached pages dropped (posix_fadvise DONTNEED). Dentries and
// inodes stay cached, so a cold pass measures reading the bytes, not looking the files up. The reason
// when a file cannot be evicted.
std::optional<std::string> EvictOwnFiles() {
    std::error_code ec;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(F().dir, ec)) {
        if (!entry.is_regular_file())
            continue;
        const int fd = ::open(entry.path().c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return "cannot open " + entry.path().string() + ": " + std::strerror(errno);
        const bool synced = ::fdatasync(fd) == 0;
        const int advice = ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        const int error = errno;
        ::close(fd);
        if (!synced)
            return "cannot write back " + entry.path().string() + ": " + std::strerror(error);
        if (advice != 0)
            return "cannot evict " + entry.path().string() + ": " + std::strerror(advice);
    }
    if (ec)
        return "cannot list " + F().dir.string() + ": " + ec.message();
    return std::nullopt;
}

std::string g_coldSkipped;

enum class Cache { Warm, Cold, ColdWithOpen };

// One round per iteration: the packed pass, then the loose pass; the reported time is ours.
void ReadPair(benchmark::State& state, const char* name, Cache cache) {
    const bool cold = cache != Cache::Warm;
    if (!F().ready) {
        state.SkipWithError("fixture not built");
        return;
    }
    std::string why;
    if (!BytesMatch(why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    auto& pairs = AllPairs()[name];
    const std::size_t total = F().totalBytes;
    for (auto _ : state) {
        std::size_t packed = 0, loose = 0;
        if (cache == Cache::ColdWithOpen)
            FS::InnerPackage::Reset();
        if (cold) {
            if (auto reason = EvictOwnFiles()) {
                g_coldSkipped = *reason;
                state.SkipWithError(reason->c_str());
                break;
            }
        }
        const double ours = SecondsOf([&] {
            if (cache == Cache::ColdWithOpen)
                FS::InnerPackage::Init();
            packed = ReadAllPacked();
        });
        if (cold)
            EvictOwnFiles();
        const double peer = SecondsOf([&] { loose = ReadAllLoose(); });
        if (packed != total || loose != total) {
            state.SkipWithError("a pass read fewer bytes than were written");
            break;
        }
        pairs.AddOurs(ours);
        pairs.AddPeer(peer);
        state.SetIterationTime(ours);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * total));
    state.counters["ratio"] = pairs.Ratio(Vorex::Bench::Pairs::Figure::Time).median;
}

void BM_ReadWarm_PackedVsLoose(benchmark::State& s) {
    ReadPair(s, "read-warm", Cache::Warm);
}

void BM_ReadCold_PackedVsLoose(benchmark::State& s) {
    ReadPair(s, "read-cold", Cache::Cold);
}

void BM_ReadColdWithOpen_PackedVsLoose(benchmark::State& s) {
    ReadPair(s, "read-cold-open", Cache::ColdWithOpen);
}

void BM_IndexLoad_VFileIndexVsPlainMap(benchmark::State& state) {
    if (!F().ready) {
        state.SkipWithError("fixture not built");
        return;
    }
    // The same entries from memory into a hash map: the least any index load must do.
    static const std::vector<std::pair<std::string, FS::VFileEntry>> entries = [] {
        std::vector<std::pair<std::string, FS::VFileEntry>> out;
        for (std::size_t i = 0; i < kIndexEntries; ++i)
            out.emplace_back("Bundles/android/ui/panel_" + std::to_string(i) + ".bundle",
                             FS::VFileEntry(0, i * 4096, 4096));
        return out;
    }();
    auto& pairs = AllPairs()["index"];
    for (auto _ : state) {
        std::size_t loaded = 0, inserted = 0;
        const double ours = SecondsOf(
            [&] { loaded = FS::VFileIndex::Load(F().index, "jar:file:///data/app/base.apk!/assets/").FileCount(); });
        const double peer = SecondsOf([&] {
            std::unordered_map<std::string, FS::VFileEntry> map;
            map.reserve(entries.size());
            for (const auto& [path, entry] : entries)
                map.emplace(path, entry);
            inserted = map.size();
        });
        if (loaded != kIndexEntries || inserted != kIndexEntries) {
            state.SkipWithError("an index side lost entries");
            break;
        }
        pairs.AddOurs(ours);
        pairs.AddPeer(peer);
        state.SetIterationTime(ours);
    }
    state.counters["ratio"] = pairs.Ratio(Vorex::Bench::Pairs::Figure::Time).median;
}

#define VFS_BENCH(fn, pairs)                                                                                           \
    BENCHMARK(fn)->UseManualTime()->Iterations(Vorex::Bench::PairCount(pairs))->Unit(benchmark::kMillisecond)
VFS_BENCH(BM_ReadWarm_PackedVsLoose, 7);
VFS_BENCH(BM_ReadCold_PackedVsLoose, 5);
VFS_BENCH(BM_ReadColdWithOpen_PackedVsLoose, 5);
VFS_BENCH(BM_IndexLoad_VFileIndexVsPlainMap, 7);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    F(); // writes the files and the package before any timing starts
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    auto& all = AllPairs();
    char what[160];
    for (const auto& [name, kind] : {std::pair{"read-warm", "page cache warm"},
                                     {"read-cold", "page cache cold, package open"},
                                     {"read-cold-open", "page cache cold, opening the package timed"}}) {
        std::snprintf(what, sizeof what, "read %zu packed files (%.0f MB) vs loose files with read(), %s",
                      F().virtualPaths.size(), F().totalBytes / 1e6, kind);
        if (std::string(name) != "read-warm" && !g_coldSkipped.empty())
            std::printf("%s: skipped, %s\n", what, g_coldSkipped.c_str());
        else if (all.count(name))
            all[name].Print(what, "packed (InnerPackage::ReadAllBytes)", "loose (open/read/close)");
    }
    if (all.count("index")) {
        std::snprintf(what, sizeof what, "index load of %zu entries vs plain hash map inserts", kIndexEntries);
        all["index"].Print(what, "VFileIndex::Load", "unordered_map inserts");
    }
    return 0;
}
