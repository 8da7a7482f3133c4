// The update's zip worker on a zip of many files against `unzip -q` and `bsdtar -xf` on the same archive, and
// ours with one task. Paired rounds (bench/PairedRuns.h). Before each run the previous output is deleted and the
// file system synced, outside the timed region; ours does not sync its output, so neither peer is followed by a
// sync either. The peers run as child processes through the shell (their start-up, a few ms, is in their time);
// ours runs in this process on the engine's thread pool. Every output is checked: file count and total bytes.
//
//   HotfixUnzipBench [MiB]     archive payload, default 20 (the design's figure is 200; leave that run to the lead)
//   VOREX_BENCH_PAIRS=N        rounds (default 5)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <unistd.h>

#include "bench/PairedRuns.h"
#include "framework/hotfix/unzip/ZipUnzipWorker.h"
#include "platform/threading/Events.h"
#include "platform/threading/ThreadPool.h"
#include "tools/content-builder/ZipWriter.h"

namespace fs = std::filesystem;

namespace {

struct Tree {
    std::size_t files = 0;
    std::uintmax_t bytes = 0;
};

Tree Measure(const fs::path& root) {
    Tree tree;
    for (const auto& item : fs::recursive_directory_iterator(root))
        if (item.is_regular_file()) {
            ++tree.files;
            tree.bytes += item.file_size();
        }
    return tree;
}

Tree WriteArchive(const fs::path& path, std::size_t payload) {
    std::mt19937 random(7);
    Vorex::Tools::ContentBuilder::ZipWriter zip(path.string());
    Tree tree;
    for (std::size_t written = 0; written < payload; ++tree.files) {
        const std::size_t size = 4096 + random() % (128 * 1024);
        std::vector<std::uint8_t> bytes(size);
        for (std::size_t i = 0; i < size; ++i) // half noise, half repeats: deflate does real work
            bytes[i] = (i / 64) % 2 ? static_cast<std::uint8_t>(random()) : static_cast<std::uint8_t>(i % 13);
        zip.AddFile("d" + std::to_string(tree.files % 32) + "/f" + std::to_string(tree.files) + ".bin",
                    std::move(bytes), true);
        written += size;
        tree.bytes += size;
    }
    zip.Close();
    return tree;
}

void Fresh(const fs::path& out) {
    fs::remove_all(out);
    fs::create_directories(out);
    ::sync();
}

double Ours(const fs::path& archive, const fs::path& out, int threads) {
    Fresh(out);
    const auto start = std::chrono::steady_clock::now();
    auto worker = std::make_shared<Vorex::Framework::Hotfix::ZipUnzipWorker>(archive.string(), threads);
    Platform::ManualResetEvent done;
    worker->Setup(out.string(), [&done] { done.Set(); }, "", {});
    worker->Start();
    done.WaitOne();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (worker->ErrorFlags() != Vorex::Framework::Hotfix::UnzipErrorFlags::None)
        throw std::runtime_error("the zip worker failed");
    return seconds;
}

double Peer(const std::string& command, const fs::path& out) {
    Fresh(out);
    const auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("failed: " + command);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void Check(const fs::path& out, const Tree& expected, const char* who) {
    const Tree got = Measure(out);
    if (got.files != expected.files || got.bytes != expected.bytes)
        throw std::runtime_error(std::string(who) + " wrote a different tree");
}

} // namespace

int main(int argc, char** argv) {
    const std::size_t mib = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 20;
    const fs::path work = fs::temp_directory_path() / ("vorex-unzip-bench-" + std::to_string(::getpid()));
    fs::create_directories(work);
    const fs::path archive = work / "patch.zip";
    const fs::path out = work / "out";
    const Tree tree = WriteArchive(archive, mib << 20);
    const int threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    std::printf("zip of %zu files, %.1f MiB unpacked, %.1f MiB packed; %d threads; %s on a %s\n", tree.files,
                tree.bytes / 1048576.0, fs::file_size(archive) / 1048576.0, threads,
                "output and archive in the temporary folder", "shared machine");
    const int rounds = Vorex::Bench::PairCount(5);
    const std::string unzip = "unzip -q -o '" + archive.string() + "' -d '" + out.string() + "'";
    const std::string bsdtar = "bsdtar -xf '" + archive.string() + "' -C '" + out.string() + "'";
    Vorex::Bench::Pairs vsUnzip, vsBsdtar, oneVsUnzip;
    for (int r = 0; r < rounds; ++r) {
        vsUnzip.AddOurs(Ours(archive, out, threads));
        Check(out, tree, "the zip worker");
        vsUnzip.AddPeer(Peer(unzip, out));
        Check(out, tree, "unzip");
        vsBsdtar.AddOurs(Ours(archive, out, threads));
        Check(out, tree, "the zip worker");
        vsBsdtar.AddPeer(Peer(bsdtar, out));
        Check(out, tree, "bsdtar");
        oneVsUnzip.AddOurs(Ours(archive, out, 1));
        Check(out, tree, "the zip worker");
        oneVsUnzip.AddPeer(Peer(unzip, out));
        Check(out, tree, "unzip");
    }
    const double bytes = static_cast<double>(tree.bytes) / 1048576.0;
    vsUnzip.Print("unpack", "zip worker (" + std::to_string(threads) + " tasks)", "unzip -q",
                  Vorex::Bench::Pairs::Figure::Time, bytes, "MiB");
    vsBsdtar.Print("unpack", "zip worker (" + std::to_string(threads) + " tasks)", "bsdtar -xf",
                   Vorex::Bench::Pairs::Figure::Time, bytes, "MiB");
    oneVsUnzip.Print("unpack", "zip worker (1 task)", "unzip -q", Vorex::Bench::Pairs::Figure::Time, bytes, "MiB");
    fs::remove_all(work);
    return 0;
}
