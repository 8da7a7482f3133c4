// Extracting a zip of many files: the native extractor (through its framework binding) against `bsdtar -xf` on
// the same archive. Both sides run as child processes started and timed the same way (fork, exec, wait), so
// each pays its own start-up; the extractor's child is this program in its --extract mode. Two comparisons,
// paired per round (bench/PairedRuns.h):
//   - ours with its own threads (one per usable CPU, at most 4) against bsdtar, neither pinned;
//   - both pinned to the same single CPU, where ours runs one thread.
// Before each run the previous output is deleted and the file system synced, outside the timed region, so no
// run pays for another's write-back; neither side syncs its own output. Every output is checked against the
// archive's entries (file count, sizes, CRC-32). Prints medians with min-max and the ratio per round.
//
//   ArchiveExtractBench [MiB]    archive payload size, default 50 (run with 200 by hand for the design's figure)
//   VOREX_BENCH_PAIRS=N          rounds (default 5)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include "bench/PairedRuns.h"
#include "framework/core/archive/VorexArchiveUtil.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kExtractMode = "--extract";

// Game-content-like bytes: stretches of repeated tokens mixed with noise, so deflate does real work.
std::string Payload(std::size_t size, std::mt19937& random) {
    static const char* kTokens[] = {"vertex ", "normal ", "0.125 ", "texture ", "bundle ", "{\"id\":", "1024 "};
    std::string bytes;
    bytes.reserve(size);
    while (bytes.size() < size) {
        if (random() % 4 == 0) {
            for (int i = 0; i < 64 && bytes.size() < size; ++i)
                bytes.push_back(static_cast<char>(random() & 0xFF));
        } else {
            bytes += kTokens[random() % 7];
        }
    }
    bytes.resize(size);
    return bytes;
}

struct Entry {
    std::string name;
    std::size_t size;
    unsigned long crc;
};

unsigned long Crc(const char* data, std::size_t size) {
    return crc32_z(crc32_z(0, nullptr, 0), reinterpret_cast<const Bytef*>(data), size);
}

// Writes a deflate zip of files between 512 bytes and 128 KiB until `total` bytes; returns its entries.
std::vector<Entry> BuildZip(const std::string& path, std::size_t total) {
    std::mt19937 random(42);
    archive* a = archive_write_new();
    archive_write_set_format_zip(a);
    archive_write_set_format_option(a, "zip", "compression", "deflate");
    if (archive_write_open_filename(a, path.c_str()) != ARCHIVE_OK) {
        std::fprintf(stderr, "cannot write %s: %s\n", path.c_str(), archive_error_string(a));
        std::exit(1);
    }
    std::vector<Entry> entries;
    for (std::size_t written = 0; written < total;) {
        const std::size_t size = std::min<std::size_t>(total - written, 512 + random() % (128 * 1024));
        const std::string bytes = Payload(size, random);
        const std::size_t n = entries.size();
        const std::string name = "res/dir" + std::to_string(n % 37) + "/sub" + std::to_string(n % 5) + "/file" +
                                 std::to_string(n) + ".bytes";
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, name.c_str());
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_perm(entry, 0644);
        archive_entry_set_size(entry, static_cast<la_int64_t>(bytes.size()));
        archive_write_header(a, entry);
        archive_write_data(a, bytes.data(), bytes.size());
        archive_entry_free(entry);
        entries.push_back({name, size, Crc(bytes.data(), size)});
        written += size;
    }
    archive_write_close(a);
    archive_write_free(a);
    return entries;
}

// "" when `folder` holds exactly the archive's files with their bytes, else what is wrong.
std::string CheckOutput(const std::string& folder, const std::vector<Entry>& entries) {
    std::size_t files = 0;
    for (const auto& item : fs::recursive_directory_iterator(folder))
        files += item.is_regular_file();
    if (files != entries.size())
        return std::to_string(files) + " files instead of " + std::to_string(entries.size());
    std::string bytes;
    for (const Entry& entry : entries) {
        std::ifstream in(folder + "/" + entry.name, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
        if (bytes.size() != entry.size || Crc(bytes.data(), bytes.size()) != entry.crc)
            return entry.name + " differs from the archive";
    }
    return "";
}

// Starts `argv` as a child (held to `cpu` when it is >= 0), waits for it and returns the seconds from the fork
// to the end of the wait; negative when the child failed.
double TimedChild(const std::vector<std::string>& argv, int cpu) {
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    return Vorex::Bench::SecondsOf([&] {
        const pid_t child = ::fork();
        if (child == 0) {
            if (cpu >= 0) {
                cpu_set_t one;
                CPU_ZERO(&one);
                CPU_SET(cpu, &one);
                if (::sched_setaffinity(0, sizeof one, &one) != 0)
                    ::_exit(126);
            }
            ::execvp(args[0], args.data());
            ::_exit(127);
        }
        int status = 0;
        if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            throw std::runtime_error(argv[0] + " failed (status " + std::to_string(status) + ")");
    });
}

std::string SelfPath() {
    return fs::read_symlink("/proc/self/exe").string();
}

unsigned UsableCpus() {
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    return ::sched_getaffinity(0, sizeof cpus, &cpus) == 0 ? static_cast<unsigned>(CPU_COUNT(&cpus)) : 1;
}

int FirstUsableCpu() {
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    if (::sched_getaffinity(0, sizeof cpus, &cpus) == 0)
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &cpus))
                return cpu;
    return 0;
}

// One side's run: a fresh, synced output folder outside the timed region, the timed child, the check.
double RunSide(const std::vector<std::string>& argv, const std::string& out, int cpu,
               const std::vector<Entry>& entries) {
    fs::remove_all(out);
    fs::create_directories(out);
    const int fd = ::open(out.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::syncfs(fd);
        ::close(fd);
    }
    const double seconds = TimedChild(argv, cpu);
    const std::string wrong = CheckOutput(out, entries);
    if (!wrong.empty())
        throw std::runtime_error(argv[0] + ": " + wrong);
    return seconds;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == kExtractMode)
        return Vorex::Core::VorexArchiveUtil::UnzipArchive(argv[2], argv[3]) ==
                       Vorex::Core::VorexArchiveUtil::ErrorType::None
                   ? 0
                   : 1;
    const long mib = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 50;
    if (mib <= 0) {
        std::fprintf(stderr, "usage: %s [MiB > 0]\n", argv[0]);
        return 2;
    }
    if (std::system("command -v bsdtar >/dev/null 2>&1") != 0) {
        std::fprintf(stderr, "bsdtar is not installed (package libarchive-tools)\n");
        return 1;
    }
    std::string folder = (fs::temp_directory_path() / "vorex-archive-bench-XXXXXX").string();
    if (!::mkdtemp(folder.data()))
        return 1;
    const std::string zip = folder + "/content.zip";
    const std::vector<Entry> entries = BuildZip(zip, static_cast<std::size_t>(mib) * 1024 * 1024);
    const std::string out = folder + "/out";
    const std::string self = SelfPath();
    const std::vector<std::string> ours{self, kExtractMode, zip, out};
    const std::vector<std::string> peer{"bsdtar", "-xf", zip, "-C", out};
    const int cpu = FirstUsableCpu();
    const unsigned threads = std::clamp(UsableCpus(), 1u, 4u);

    Vorex::Bench::Pairs ownThreads, oneCpu;
    const int rounds = Vorex::Bench::PairCount(5);
    try {
        for (int round = 0; round < rounds; ++round) {
            ownThreads.AddOurs(RunSide(ours, out, -1, entries));
            ownThreads.AddPeer(RunSide(peer, out, -1, entries));
            oneCpu.AddOurs(RunSide(ours, out, cpu, entries));
            oneCpu.AddPeer(RunSide(peer, out, cpu, entries));
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "OUTPUT WRONG OR RUN FAILED: %s\n", e.what());
        fs::remove_all(folder);
        return 1;
    }
    fs::remove_all(folder);
    const double bytes = static_cast<double>(mib) * 1024 * 1024;
    const std::string what = "ArchiveExtract " + std::to_string(mib) + " MiB deflate zip, " +
                             std::to_string(entries.size()) + " files, both sides as processes, outputs checked";
    ownThreads.Print(what + ", not pinned", "vorexarchive (" + std::to_string(threads) + " threads)", "bsdtar -xf",
                     Vorex::Bench::Pairs::Figure::Time, bytes / (1024 * 1024), "MiB");
    oneCpu.Print(what + ", both on CPU " + std::to_string(cpu), "vorexarchive (1 thread)", "bsdtar -xf",
                 Vorex::Bench::Pairs::Figure::Time, bytes / (1024 * 1024), "MiB");
    return 0;
}
