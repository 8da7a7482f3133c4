// The native downloader against its peers on the same local HTTP server (bench/download_vs_curl.sh starts
// nginx and runs this), every peer and limit in one run:
//   (a) one large file: ours (a process of its own, CRC32 verified, synced before its rename) against `curl -o`,
//       `curl -o` then `sync -d` (the same durability), aria2c with `--file-allocation=falloc` at our connection
//       count and at 8 (each paired with ours at the same count), beside the disk's durable-write limit (a
//       process writing the same bytes sequentially a MiB at a time, its writeback started every 8 MiB with
//       sync_file_range as ours does, then fdatasync) and the loopback limit (`curl -o /dev/null`);
//   (b) many small ranges of a few chunk files, each to its own verified file: ours (a process of its own; the
//       binding with one download per chunk file, and the download manager with one task per range) against
//       curl with one request per range in parallel, the same then `sync -d` of each file (the same
//       durability), the same then one `sync -f DEST` (one syncfs: a cheaper barrier, and one that vouches for
//       no single file), curl with every range of a chunk file in one request (multipart bodies kept whole:
//       lighter work, no sync), and curl with one request per range one after the other on a kept-alive
//       connection.
// Every side is a process timed from spawn to exit, its CPU time taken from wait4. Runs are paired and
// alternating: each round runs every peer once, in the same order, and every ratio is taken inside a round (ours
// / peer of that round), printed as the median with min-max and 90th percentile beside the goal, with the load
// average (bench/PairedRuns.h). Outputs are moved aside and deleted between runs, and the file system is synced
// then, outside the timed region.
// Every output is checked after its run: sizes and CRC32s (ours verifies by itself as well; the peers verify
// nothing).
//
//   DownloadBench --base-url http://127.0.0.1:PORT --www SERVED_DIR --out OUT_DIR
//                 [--size-mib 1024] [--ranges 5000] [--chunks 20] [--rounds 15] [--threads 4]
//                 [--via both|binding|manager] [--only all|large|ranges] [--aria2 0|1] [--baseline-native DIR]
// --baseline-native runs, in (b), the binding once more per round with the native library found in DIR (an
// earlier build of it, through VOREX_NATIVE_PATH) right after ours, and prints ours / that build paired.
#include <libdeflate.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "bench/PairedRuns.h"
#include "framework/core/device/AndroidJNIUtil.h"
#include "framework/http/downloader/DownloadArg.h"
#include "framework/http/downloader/HttpDownloader.h"
#include "framework/http/downloader/NativeDownloadLibrary.h"
#include "framework/http/downloader/bridge/AndroidJNIUtilBridge.h"
#include "framework/http/manager/HttpDownloadManager.h"

extern char** environ;

namespace {

namespace Dl = Vorex::Framework::Http::HttpDownloader;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::int64_t kMiB = 1 << 20;
constexpr auto kDeadline = std::chrono::minutes(5);

[[noreturn]] void Die(const std::string& text) {
    std::fprintf(stderr, "DownloadBench: %s\n", text.c_str());
    std::exit(1);
}

double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

using Vorex::Bench::Spread;
using Vorex::Bench::SpreadOf;

std::uint32_t Crc32(const void* data, std::size_t size, std::uint32_t crc = 0) {
    return libdeflate_crc32(crc, data, size);
}

// CRC32 and size of a file, or size -1 when it cannot be read.
std::pair<std::uint32_t, std::int64_t> FileCrc(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {0, -1};
    std::vector<char> buffer(4 * kMiB);
    std::uint32_t crc = 0;
    std::int64_t size = 0;
    for (ssize_t n; (n = ::read(fd, buffer.data(), buffer.size())) > 0; size += n)
        crc = Crc32(buffer.data(), static_cast<std::size_t>(n), crc);
    ::close(fd);
    return {crc, size};
}

// Fast deterministic bytes, so generating a GiB costs well under a second.
void FillRandom(std::vector<std::uint8_t>& bytes, std::uint64_t& state) {
    for (std::size_t i = 0; i + 8 <= bytes.size(); i += 8) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        std::memcpy(bytes.data() + i, &state, 8);
    }
}

void WriteAll(const std::string& path, const std::uint8_t* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out)
        Die("cannot write " + path);
}

// Writes `size` bytes to `path` a MiB at a time; returns their CRC32.
std::uint32_t GenerateLarge(const std::string& path, std::int64_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::vector<std::uint8_t> block(kMiB);
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    std::uint32_t crc = 0;
    for (std::int64_t left = size; left > 0; left -= kMiB) {
        FillRandom(block, state);
        auto n = static_cast<std::size_t>(std::min<std::int64_t>(left, kMiB));
        out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(n));
        crc = Crc32(block.data(), n, crc);
    }
    if (!out)
        Die("cannot write " + path);
    return crc;
}

struct RangeSpec {
    std::string relativePath; // below the served folder, also the URL path
    std::int64_t from, to;
    std::uint32_t crc32;
};

// `chunks` files with `count` ranges of 4-64 KiB among them, apart by gaps of up to 16 KiB.
std::vector<RangeSpec> GenerateChunks(const std::string& www, int count, int chunks) {
    fs::create_directories(www + "/chunks");
    std::mt19937_64 rng(42);
    std::uniform_int_distribution<std::int64_t> length(4 << 10, 64 << 10), gap(0, 16 << 10);
    std::vector<RangeSpec> ranges;
    std::uint64_t state = 0x2545F4914F6CDD1Dull;
    for (int c = 0; c < chunks; ++c) {
        int here = count / chunks + (c < count % chunks ? 1 : 0);
        std::vector<std::pair<std::int64_t, std::int64_t>> spans;
        std::int64_t at = gap(rng);
        for (int i = 0; i < here; ++i) {
            std::int64_t n = length(rng);
            spans.emplace_back(at, at + n - 1);
            at += n + gap(rng);
        }
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(at + 8));
        FillRandom(bytes, state);
        char name[32];
        std::snprintf(name, sizeof(name), "chunks/c%02d.bin", c);
        WriteAll(www + "/" + name, bytes.data(), bytes.size());
        for (auto [from, to] : spans)
            ranges.push_back({name, from, to, Crc32(bytes.data() + from, static_cast<std::size_t>(to - from + 1))});
    }
    return ranges;
}

// The range list handed to a child: one "path from to crc" line per range.
void SaveRanges(const std::string& path, const std::vector<RangeSpec>& ranges) {
    std::ofstream out(path);
    for (const auto& r : ranges)
        out << r.relativePath << ' ' << r.from << ' ' << r.to << ' ' << r.crc32 << '\n';
    if (!out)
        Die("cannot write " + path);
}

std::vector<RangeSpec> LoadRanges(const std::string& path) {
    std::ifstream in(path);
    std::vector<RangeSpec> ranges;
    RangeSpec r;
    while (in >> r.relativePath >> r.from >> r.to >> r.crc32)
        ranges.push_back(r);
    return ranges;
}

struct Finished {
    int status = -1;
    double seconds = 0;
    double cpu = 0; // user + system seconds of the process and the children it waited for
    std::string output;
};

double CpuSeconds(const rusage& usage) {
    auto s = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    return s(usage.ru_utime) + s(usage.ru_stime);
}

// Where the children's stderr goes (curl's parallel progress meter shows even when silenced); read back when a
// child fails.
std::string& StderrPath() {
    static std::string path = "/dev/null";
    return path;
}

// Runs `args` as a process of its own and times it from spawn to exit; its stdout is kept when `capture`, and
// for a child that fails its stderr too. `env` entries ("NAME=value") come before the inherited environment.
Finished Spawn(const std::vector<std::string>& args, bool capture = false, const std::vector<std::string>& env = {}) {
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const auto& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    for (char** e = environ; *e; ++e)
        envp.push_back(*e);
    envp.push_back(nullptr);
    int pipeFds[2] = {-1, -1};
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 2, StderrPath().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (capture) {
        if (::pipe(pipeFds) != 0)
            Die("pipe failed");
        posix_spawn_file_actions_adddup2(&files, pipeFds[1], 1);
        posix_spawn_file_actions_addclose(&files, pipeFds[0]);
    } else {
        posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    }
    Finished result;
    auto start = Clock::now();
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, argv[0], &files, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&files);
    if (rc != 0)
        Die("cannot run " + args[0] + ": " + std::strerror(rc));
    if (capture) {
        ::close(pipeFds[1]);
        char buffer[4096];
        for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof(buffer))) > 0;)
            result.output.append(buffer, static_cast<std::size_t>(n));
        ::close(pipeFds[0]);
    }
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    result.seconds = Seconds(start);
    result.cpu = CpuSeconds(usage);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (result.status != 0) {
        std::ifstream err(StderrPath());
        result.output += std::string((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
    }
    return result;
}

// Runs the commands one after the other (the second only when the first succeeded), as `a && b` would.
Finished SpawnAll(const std::vector<std::vector<std::string>>& commands) {
    Finished total;
    total.status = 0;
    for (const auto& args : commands) {
        auto run = Spawn(args);
        total.seconds += run.seconds;
        total.cpu += run.cpu;
        total.status = run.status;
        if (run.status != 0)
            break;
    }
    return total;
}

// Syncs the file system of `path`: outside the timed region, so that the writeback and discards of one run's
// deleted outputs do not land in the next run.
void SettleDisk(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::syncfs(fd);
        ::close(fd);
    }
}

// Moves `path` aside (one rename) and deletes it, then settles the disk: previous outputs never cost a run.
void Discard(const std::string& path, const std::string& out) {
    std::error_code ec;
    if (!fs::exists(path, ec))
        return;
    auto aside = out + "/discarded";
    fs::remove_all(aside, ec);
    fs::rename(path, aside);
    fs::remove_all(aside);
    SettleDisk(out);
}

// Waits for `expected` completions reported through Done.
class Countdown {
public:
    explicit Countdown(std::size_t expected) : left(expected) {}
    void Done(bool ok) {
        std::lock_guard lock(mutex);
        failed += ok ? 0 : 1;
        if (left > 0 && --left == 0)
            cv.notify_all();
    }
    bool Wait() {
        std::unique_lock lock(mutex);
        return cv.wait_for(lock, kDeadline, [this] { return left == 0; });
    }
    std::size_t Failed() {
        std::lock_guard lock(mutex);
        return failed;
    }

private:
    std::mutex mutex;
    std::condition_variable cv;
    std::size_t left, failed = 0;
};

std::shared_ptr<Dl::DownloadArg> MakeArg(const std::string& url, std::int32_t threads) {
    auto arg = std::make_shared<Dl::DownloadArg>();
    arg->sourceUrls = {url};
    arg->threadLimit = threads;
    return arg;
}

void AddRange(Dl::DownloadArg& arg, const std::string& dest, std::int64_t from, std::int64_t to, std::uint32_t crc) {
    arg.items.push_back({-1, {dest}, from, to, Dl::DownloadChecksum::Crc32(static_cast<std::int32_t>(crc))});
}

std::int64_t VmHwmKib() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atoll(line.c_str() + 6);
    return -1;
}

// The disk limit of (a): `mib` MiB written to `path` as ours writes a large file (a MiB per call, the writeback
// started every 8 MiB, one fdatasync at the end); prints "1 0".
int ChildDisk(const std::string& path, std::int64_t mib) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        Die("cannot open " + path);
    std::vector<std::uint8_t> block(kMiB);
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    for (std::int64_t i = 0; i < mib; ++i) {
        FillRandom(block, state);
        if (::pwrite(fd, block.data(), block.size(), i * kMiB) != static_cast<ssize_t>(block.size()))
            Die("short write to " + path);
        if ((i + 1) % 8 == 0)
            ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    }
    if (::fdatasync(fd) != 0 || ::close(fd) != 0)
        Die("cannot sync " + path);
    std::printf("1 0\n");
    return 0;
}

// The child of (a): downloads one file through the binding and prints "<0|1> <VmHWM KiB>".
int ChildLarge(const std::string& url, const std::string& dest, std::int64_t size, std::uint32_t crc,
               std::int32_t threads) {
    Countdown done(1);
    {
        auto arg = MakeArg(url, threads);
        AddRange(*arg, dest, 0, size - 1, crc);
        arg->SetCallback([&](bool ok) { done.Done(ok); });
        Dl::HttpDownloader downloader(arg);
        downloader.StartDownLoad();
        if (!done.Wait())
            Die("large download did not end in time");
    }
    std::printf("%d %lld\n", done.Failed() == 0 ? 1 : 0, static_cast<long long>(VmHwmKib()));
    return 0;
}

std::string RangeDest(const std::string& dir, std::size_t i) {
    return dir + "/r" + std::to_string(i);
}

// (b) through the download manager: one task per range, which it combines per URL path.
bool RangesViaManager(const std::string& baseUrl, const std::vector<RangeSpec>& ranges, const std::string& dir) {
    // The worker attaches its thread for the device calls, as the download service wires it at start-up.
    Dl::Bridge::AndroidJNIUtilBridge::SetAttachCurrentThread(
        [] { Vorex::Core::AndroidJNIUtil::AttachCurrentThread(); });
    Dl::Bridge::AndroidJNIUtilBridge::SetDetachCurrentThread(
        [] { Vorex::Core::AndroidJNIUtil::DetachCurrentThread(); });
    auto bases = std::make_shared<const std::vector<std::string>>(std::vector<std::string>{baseUrl});
    auto manager = Dl::HttpDownloadManager::Create([bases] { return bases; }, "", "");
    manager->SetThreadLimit(Dl::HttpDownloadManager::MaxThreadCount());
    Countdown done(ranges.size());
    Dl::TaskCallback callback([&](const std::string&, Dl::ErrorType error) {
        done.Done(error == Dl::ErrorType::None);
        return true;
    });
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        const auto& r = ranges[i];
        manager->Download("r" + std::to_string(i), r.relativePath, -1, {RangeDest(dir, i)}, r.from, r.to,
                          static_cast<std::int32_t>(r.crc32), callback);
    }
    manager->Start();
    bool ended = done.Wait();
    manager->Dispose();
    return ended && done.Failed() == 0;
}

// (b) through the binding: one native download per chunk file with all its ranges, all running at once.
bool RangesViaBinding(const std::string& baseUrl, const std::vector<RangeSpec>& ranges, const std::string& dir,
                      std::int32_t threads) {
    std::map<std::string, std::shared_ptr<Dl::DownloadArg>> args;
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        auto& arg = args[ranges[i].relativePath];
        if (!arg)
            arg = MakeArg(baseUrl + "/" + ranges[i].relativePath, threads);
        AddRange(*arg, RangeDest(dir, i), ranges[i].from, ranges[i].to, ranges[i].crc32);
    }
    Countdown done(args.size());
    std::vector<std::unique_ptr<Dl::HttpDownloader>> downloaders;
    for (auto& [path, arg] : args) {
        arg->SetCallback([&](bool ok) { done.Done(ok); });
        downloaders.push_back(std::make_unique<Dl::HttpDownloader>(arg));
    }
    for (auto& d : downloaders)
        d->StartDownLoad();
    bool ended = done.Wait();
    downloaders.clear();
    return ended && done.Failed() == 0;
}

// The child of (b): prints "<0|1> <VmHWM KiB>".
int ChildRanges(const std::string& specFile, const std::string& baseUrl, const std::string& dir, std::int32_t threads,
                const std::string& via) {
    auto ranges = LoadRanges(specFile);
    bool ok =
        via == "manager" ? RangesViaManager(baseUrl, ranges, dir) : RangesViaBinding(baseUrl, ranges, dir, threads);
    std::printf("%d %lld\n", ok ? 1 : 0, static_cast<long long>(VmHwmKib()));
    return 0;
}

struct Options {
    std::string baseUrl, www, out, via = "both", only = "all";
    std::string baselineNative; // a folder holding an earlier build of the native library, run as a peer
    std::int64_t sizeMib = 1024;
    int ranges = 5000, chunks = 20, rounds = Vorex::Bench::PairCount(15), threads = 4;
    bool aria2 = true;
};

Options Parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string key = argv[i];
        if (i + 1 >= argc)
            Die("missing value after " + key);
        std::string value = argv[++i];
        if (key == "--base-url")
            o.baseUrl = value;
        else if (key == "--www")
            o.www = value;
        else if (key == "--out")
            o.out = value;
        else if (key == "--via")
            o.via = value;
        else if (key == "--only")
            o.only = value;
        else if (key == "--size-mib")
            o.sizeMib = std::atoll(value.c_str());
        else if (key == "--ranges")
            o.ranges = std::atoi(value.c_str());
        else if (key == "--chunks")
            o.chunks = std::atoi(value.c_str());
        else if (key == "--rounds")
            o.rounds = std::atoi(value.c_str());
        else if (key == "--threads")
            o.threads = std::atoi(value.c_str());
        else if (key == "--aria2")
            o.aria2 = value != "0";
        else if (key == "--baseline-native")
            o.baselineNative = value;
        else
            Die("unknown option " + key);
    }
    if (o.baseUrl.empty() || o.www.empty() || o.out.empty())
        Die("usage: DownloadBench --base-url URL --www SERVED_DIR --out OUT_DIR [--size-mib N] [--ranges N] "
            "[--chunks N] [--rounds N] [--threads N] [--via both|binding|manager] [--only all|large|ranges] "
            "[--aria2 0|1] [--baseline-native DIR]");
    if (o.sizeMib <= 0 || o.ranges <= 0 || o.chunks <= 0 || o.rounds <= 0 || o.threads <= 0 ||
        (o.via != "manager" && o.via != "binding" && o.via != "both") ||
        (o.only != "all" && o.only != "large" && o.only != "ranges"))
        Die("bad option value");
    return o;
}

// One side of a comparison (kept in a deque: checks hold pointers to their peer): `run` does the timed work (its output
// lands in `output`), `check` looks at the output afterwards and says what is wrong with it (empty when nothing).
struct Peer {
    Peer(std::string name, std::string output, std::function<Finished()> run,
         std::function<std::string(const Finished&)> check = {})
        : name(std::move(name)), output(std::move(output)), run(std::move(run)), check(std::move(check)) {}
    std::string name;
    std::string output; // a file or folder below the out folder, discarded before and after each run
    std::function<Finished()> run;
    std::function<std::string(const Finished&)> check;
    std::vector<double> seconds, cpu;
    std::int64_t peakKib = -1; // for ours: the largest VmHWM its runs printed
};

// Every peer once per round, in the same order; outputs checked after, and discarded, outside the timing.
void RunRounds(std::deque<Peer>& peers, int rounds, const std::string& out) {
    for (int round = 0; round < rounds; ++round) {
        for (auto& peer : peers) {
            Discard(peer.output, out);
            SettleDisk(out);
            auto finished = peer.run();
            std::string problem = finished.status != 0
                                      ? "exit status " + std::to_string(finished.status) + " " + finished.output
                                      : peer.check(finished);
            if (!problem.empty())
                Die(peer.name + ": " + problem);
            peer.seconds.push_back(finished.seconds);
            peer.cpu.push_back(finished.cpu);
            Discard(peer.output, out);
        }
        std::fprintf(stderr, "round %d of %d done\n", round + 1, rounds);
    }
}

// Reads "<0|1> <VmHWM KiB>" from one of our children.
std::string OurChildResult(const Finished& run, Peer& peer) {
    int ok = 0;
    long long hwm = 0;
    if (std::sscanf(run.output.c_str(), "%d %lld", &ok, &hwm) != 2 || ok != 1)
        return "the download failed: " + run.output;
    peer.peakKib = std::max<std::int64_t>(peer.peakKib, hwm);
    return {};
}

void PrintPeer(const Peer& peer, double gib, const Peer* ours) {
    auto t = SpreadOf(peer.seconds);
    auto cpu = SpreadOf(peer.cpu);
    std::printf("  %-66s %7.3f s (%.3f-%.3f)  %6.0f MiB/s  CPU %.2f s/GiB (%.2f-%.2f)", peer.name.c_str(), t.median,
                t.min, t.max, gib * 1024 / t.median, cpu.median / gib, cpu.min / gib, cpu.max / gib);
    if (ours && ours != &peer) {
        std::vector<double> ratios;
        for (std::size_t i = 0; i < peer.seconds.size(); ++i)
            ratios.push_back(ours->seconds[i] / peer.seconds[i]);
        auto r = SpreadOf(ratios);
        std::printf("  ours/this %.2f (%.2f-%.2f, p90 %.2f)", r.median, r.min, r.max, r.p90);
    }
    if (peer.peakKib >= 0)
        std::printf("  peak RSS %.1f MiB", static_cast<double>(peer.peakKib) / 1024.0);
    std::printf("\n");
}

// Ours / peer of each round, of the times or (`cpu`) of the CPU times.
Spread PairedRatio(const Peer& ours, const Peer& peer, bool cpu = false) {
    std::vector<double> ratios;
    const auto& a = cpu ? ours.cpu : ours.seconds;
    const auto& b = cpu ? peer.cpu : peer.seconds;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        ratios.push_back(a[i] / b[i]);
    return SpreadOf(ratios);
}

// A goal line: the paired ratio's median (min-max, p90) against its limit, met when the median is within it and,
// with `atP90`, the 90th percentile too.
void Goal(const std::string& text, const Spread& r, double limit, bool atP90 = false) {
    const bool met = r.median <= limit && (!atP90 || r.p90 <= limit);
    std::printf("  goal %-58s %5.2f (%.2f-%.2f, p90 %.2f), at most %.2f%s: %s\n", text.c_str(), r.median, r.min, r.max,
                r.p90, limit, atP90 ? " at the median and p90" : "", met ? "met" : "MISSED");
}

void GoalValue(const std::string& text, double value, double limit) {
    std::printf("  goal %-58s %5.2f, at most %.2f: %s\n", text.c_str(), value, limit,
                value <= limit ? "met" : "MISSED");
}

std::string CheckFile(const std::string& path, std::int64_t size, std::uint32_t crc) {
    auto [got, gotSize] = FileCrc(path);
    if (gotSize != size)
        return path + " holds " + std::to_string(gotSize) + " bytes, not " + std::to_string(size);
    if (got != crc)
        return path + " holds other bytes (CRC32 mismatch)";
    return {};
}

// (a).
void LargeFile(const Options& o) {
    const std::int64_t size = o.sizeMib * kMiB;
    const auto crc = GenerateLarge(o.www + "/large.bin", size);
    const std::string url = o.baseUrl + "/large.bin", out = o.out, self = fs::read_symlink("/proc/self/exe").string();
    const std::string file = out + "/large.bin";
    auto checkFile = [=](const Finished&) { return CheckFile(file, size, crc); };
    std::deque<Peer> peers;
    auto ours = [&](int threads) {
        Peer p("ours, " + std::to_string(threads) + " connections (CRC32, synced, renamed)", file, {});
        p.run = [=] {
            return Spawn(
                {self, "--child-large", url, file, std::to_string(size), std::to_string(crc), std::to_string(threads)},
                true);
        };
        return p;
    };
    // The given connections first (the ratios are of it), then 1 and 8 for the peak resident memory.
    peers.push_back(ours(o.threads));
    for (int threads : {1, 8})
        if (o.threads != threads)
            peers.push_back(ours(threads));
    for (auto& p : peers) {
        auto* self = &p;
        p.check = [self, checkFile](const Finished& run) {
            auto problem = OurChildResult(run, *self);
            return problem.empty() ? checkFile(run) : problem;
        };
    }
    peers.push_back({"curl -o", file, [=] { return Spawn({"curl", "-sS", "-f", "-o", file, url}); }, checkFile});
    peers.push_back({"curl -o && sync -d (same durability)", file,
                     [=] {
                         return SpawnAll({{"curl", "-sS", "-f", "-o", file, url}, {"sync", "-d", file}});
                     },
                     checkFile});
    auto aria2Name = [](int threads) {
        const auto n = std::to_string(threads);
        return "aria2c -x" + n + " -s" + n + " --file-allocation=falloc (not synced)";
    };
    std::vector<int> aria2Threads = {o.threads};
    if (o.threads != 8)
        aria2Threads.push_back(8);
    for (int threads : o.aria2 ? aria2Threads : std::vector<int>{}) {
        const auto n = std::to_string(threads);
        peers.push_back({aria2Name(threads), file,
                         [=] {
                             return Spawn({"aria2c", "-q", "-x" + n, "-s" + n, "--file-allocation=falloc",
                                           "--allow-overwrite=true", "--auto-file-renaming=false", "-d", out, "-o",
                                           "large.bin", url});
                         },
                         checkFile});
    }
    if (!o.aria2)
        std::printf("aria2c skipped: not installed (Debian package aria2, scripts/setup installs it)\n");
    peers.push_back({"limit: disk, 1 MiB writes, writeback every 8 MiB, fdatasync", out + "/disk.bin",
                     [=] {
                         return Spawn({self, "--child-disk", out + "/disk.bin", std::to_string(o.sizeMib)});
                     },
                     [=](const Finished&) {
                         return FileCrc(out + "/disk.bin").second == size ? std::string()
                                                                          : std::string("short disk-limit output");
                     }});
    peers.push_back({"limit: loopback, curl -o /dev/null", out + "/none",
                     [=] {
                         return Spawn({"curl", "-sS", "-f", "-o", "/dev/null", url});
                     },
                     [](const Finished&) { return std::string(); }});
    RunRounds(peers, o.rounds, out);

    const double gib = static_cast<double>(size) / (1024.0 * kMiB);
    std::printf("\none large file: %lld MiB, %d paired rounds, load average %s; median (min-max)\n",
                static_cast<long long>(o.sizeMib), o.rounds, Vorex::Bench::LoadAverage().c_str());
    for (const auto& p : peers)
        PrintPeer(p, gib, &peers[0]);
    auto find = [&](const std::string& prefix) -> const Peer& {
        for (const auto& p : peers)
            if (p.name.rfind(prefix, 0) == 0)
                return p;
        Die("no peer " + prefix);
    };
    auto oursAt = [&](int threads) -> const Peer& { return find("ours, " + std::to_string(threads) + " connections"); };
    const auto& curlSynced = find("curl -o && sync");
    Goal("time ours / (curl -o && sync -d), " + std::to_string(o.threads) + " connections",
         PairedRatio(peers[0], curlSynced), 1.0, true);
    Goal("CPU ours / (curl -o && sync -d)", PairedRatio(peers[0], curlSynced, true), 1.0);
    if (o.aria2)
        Goal("time ours / aria2c, 8 connections each", PairedRatio(oursAt(8), find(aria2Name(8))), 0.8);
    Goal("time ours / disk durable-write limit", PairedRatio(peers[0], find("limit: disk")), 1.1);
    GoalValue("peak resident MiB at 8 connections", static_cast<double>(oursAt(8).peakKib) / 1024.0, 32.0);
    std::printf("  peak resident MiB at 1 connection: %.1f\n", static_cast<double>(oursAt(1).peakKib) / 1024.0);
    std::fflush(stdout);
}

// A multipart/byteranges body of the asked ranges of one chunk file: every asked range must be inside one of its
// parts, with its bytes. Empty when so, else what is wrong.
std::string CheckMultipart(const std::string& path, const std::vector<const RangeSpec*>& asked) {
    std::ifstream in(path, std::ios::binary);
    std::string body((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    struct Part {
        std::int64_t first, last;
        std::size_t at;
    };
    std::vector<Part> parts;
    const std::string header = "Content-Range: bytes ";
    for (std::size_t pos = body.find(header); pos != std::string::npos; pos = body.find(header, pos)) {
        long long first = 0, last = 0;
        if (std::sscanf(body.c_str() + pos + header.size(), "%lld-%lld", &first, &last) != 2)
            return "a bad part header";
        auto start = body.find("\r\n\r\n", pos);
        if (start == std::string::npos)
            return "a part without a body";
        start += 4;
        if (start + static_cast<std::size_t>(last - first + 1) > body.size())
            return "a part cut short";
        parts.push_back({first, last, start});
        pos = start + static_cast<std::size_t>(last - first + 1);
    }
    for (const auto* r : asked) {
        auto part = std::find_if(parts.begin(), parts.end(),
                                 [&](const Part& p) { return p.first <= r->from && r->to <= p.last; });
        if (part == parts.end())
            return "range " + std::to_string(r->from) + "-" + std::to_string(r->to) + " missing from " + path;
        if (Crc32(body.data() + part->at + (r->from - part->first), static_cast<std::size_t>(r->to - r->from + 1)) !=
            r->crc32)
            return "range " + std::to_string(r->from) + "-" + std::to_string(r->to) + " has other bytes in " + path;
    }
    return {};
}

// (b).
void Ranges(const Options& o) {
    auto ranges = GenerateChunks(o.www, o.ranges, o.chunks);
    std::int64_t bytes = 0;
    for (const auto& r : ranges)
        bytes += r.to - r.from + 1;
    const std::string out = o.out, dir = o.out + "/ranges", self = fs::read_symlink("/proc/self/exe").string();
    const std::string specFile = o.www + "/../ranges.txt";
    SaveRanges(specFile, ranges);
    auto checkEach = [=, &ranges](const Finished&) {
        for (std::size_t i = 0; i < ranges.size(); ++i) {
            auto problem = CheckFile(RangeDest(dir, i), ranges[i].to - ranges[i].from + 1, ranges[i].crc32);
            if (!problem.empty())
                return problem;
        }
        return std::string();
    };
    // One curl configuration per request shape; `parallel` adds the options of a parallel run.
    auto writeConfig = [&](const std::string& path, bool multi) {
        std::ofstream cfg(path);
        bool first = true;
        auto entry = [&](const std::string& url, const std::string& range, const std::string& output) {
            cfg << (first ? "" : "next\n") << "silent\nshow-error\nfail\nurl = \"" << url << "\"\nrange = \"" << range
                << "\"\noutput = \"" << output << "\"\n";
            first = false;
        };
        if (!multi) {
            for (std::size_t i = 0; i < ranges.size(); ++i)
                entry(o.baseUrl + "/" + ranges[i].relativePath,
                      std::to_string(ranges[i].from) + "-" + std::to_string(ranges[i].to), RangeDest(dir, i));
            return;
        }
        std::map<std::string, std::string> byFile;
        for (const auto& r : ranges)
            byFile[r.relativePath] +=
                (byFile[r.relativePath].empty() ? "" : ",") + std::to_string(r.from) + "-" + std::to_string(r.to);
        int c = 0;
        for (const auto& [file, list] : byFile)
            entry(o.baseUrl + "/" + file, list, dir + "/m" + std::to_string(c++));
    };
    const std::string single = out + "/../curl-single.cfg", multi = out + "/../curl-multi.cfg";
    writeConfig(single, false);
    writeConfig(multi, true);
    const std::string parallel = std::to_string(std::min(o.chunks, 50));

    std::deque<Peer> peers;
    std::vector<std::string> vias;
    if (o.via != "manager")
        vias.push_back("binding");
    if (o.via != "binding")
        vias.push_back("manager");
    // Our child process fetching the ranges through `via`, with `env` added to its environment.
    const auto ours = [&](std::string what, const std::string& via, std::vector<std::string> env) {
        peers.push_back({std::move(what), dir, [=] {
                             fs::create_directories(dir);
                             return Spawn(
                                 {self, "--child-ranges", specFile, o.baseUrl, dir, std::to_string(o.threads), via},
                                 true, env);
                         }});
    };
    for (const auto& via : vias)
        ours(via == "binding"
                 ? "ours, binding: a download per chunk file, " + std::to_string(o.threads) + " connections each"
                 : "ours, manager: a task per range",
             via, {});
    if (!o.baselineNative.empty() && o.via != "manager")
        ours("ours, binding, baseline native library (" + o.baselineNative + ")", "binding",
             {"VOREX_NATIVE_PATH=" + o.baselineNative});
    for (auto& p : peers) {
        auto* peer = &p;
        p.check = [peer, checkEach](const Finished& run) {
            auto problem = OurChildResult(run, *peer);
            return problem.empty() ? checkEach(run) : problem;
        };
    }
    peers.push_back({"curl --parallel (" + parallel + " at once), a request per range", dir,
                     [=] {
                         fs::create_directories(dir);
                         return Spawn({"curl", "-sS", "--parallel", "--parallel-max", parallel, "-K", single});
                     },
                     checkEach});
    std::vector<std::string> syncEach = {"sync", "-d"};
    for (std::size_t i = 0; i < ranges.size(); ++i)
        syncEach.push_back(RangeDest(dir, i));
    peers.push_back(
        {"curl --parallel, a request per range, && sync -d of each file (same durability)", dir,
         [=] {
             fs::create_directories(dir);
             return SpawnAll({{"curl", "-sS", "--parallel", "--parallel-max", parallel, "-K", single}, syncEach});
         },
         checkEach});
    peers.push_back({"curl --parallel, a request per range, && one sync -f (syncfs)", dir,
                     [=] {
                         fs::create_directories(dir);
                         return SpawnAll({{"curl", "-sS", "--parallel", "--parallel-max", parallel, "-K", single},
                                          {"sync", "-f", dir}});
                     },
                     checkEach});
    peers.push_back({"curl --parallel, all ranges of a file in one request (unsplit)", dir,
                     [=] {
                         fs::create_directories(dir);
                         return Spawn({"curl", "-sS", "--parallel", "--parallel-max", parallel, "-K", multi});
                     },
                     [=, &ranges](const Finished&) {
                         std::map<std::string, std::vector<const RangeSpec*>> byFile;
                         for (const auto& r : ranges)
                             byFile[r.relativePath].push_back(&r);
                         int c = 0;
                         for (const auto& [file, asked] : byFile) {
                             auto problem = CheckMultipart(dir + "/m" + std::to_string(c++), asked);
                             if (!problem.empty())
                                 return problem;
                         }
                         return std::string();
                     }});
    peers.push_back({"curl, a request per range, one after the other, kept alive", dir,
                     [=] {
                         fs::create_directories(dir);
                         return Spawn({"curl", "-sS", "-K", single});
                     },
                     checkEach});
    RunRounds(peers, o.rounds, out);

    const double gib = static_cast<double>(bytes) / (1024.0 * kMiB);
    std::printf("\n%zu ranges of 4-64 KiB from %d chunk files, %.1f MiB, each to its own file; %d paired rounds, "
                "load average %s; median (min-max)\n",
                ranges.size(), o.chunks, static_cast<double>(bytes) / kMiB, o.rounds,
                Vorex::Bench::LoadAverage().c_str());
    for (const auto& p : peers)
        PrintPeer(p, gib, &peers[0]);
    auto find = [&](const std::string& part) -> const Peer& {
        for (const auto& p : peers)
            if (p.name.find(part) != std::string::npos)
                return p;
        Die("no peer " + part);
    };
    Goal("time ours / (curl --parallel && sync -d of each file)", PairedRatio(peers[0], find("same durability")), 0.4);
    Goal("time ours / curl multi-range (no sync)", PairedRatio(peers[0], find("unsplit")), 1.0);
    if (!o.baselineNative.empty() && o.via != "manager") {
        const Peer& baseline = find("baseline native library");
        auto r = PairedRatio(peers[0], baseline);
        auto c = PairedRatio(peers[0], baseline, true);
        std::printf("  ours / baseline build: time %.2f (%.2f-%.2f, p90 %.2f), CPU %.2f (%.2f-%.2f, p90 %.2f)\n",
                    r.median, r.min, r.max, r.p90, c.median, c.min, c.max, c.p90);
        Goal("time baseline build / curl multi-range (no sync)", PairedRatio(baseline, find("unsplit")), 1.0);
    }
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 7 && std::string(argv[1]) == "--child-large")
        return ChildLarge(argv[2], argv[3], std::atoll(argv[4]), static_cast<std::uint32_t>(std::atoll(argv[5])),
                          std::atoi(argv[6]));
    if (argc == 4 && std::string(argv[1]) == "--child-disk")
        return ChildDisk(argv[2], std::atoll(argv[3]));
    if (argc == 7 && std::string(argv[1]) == "--child-ranges")
        return ChildRanges(argv[2], argv[3], argv[4], std::atoi(argv[5]), argv[6]);
    auto o = Parse(argc, argv);
    fs::create_directories(o.www);
    fs::create_directories(o.out);
    StderrPath() = o.www + "/../stderr.txt";
    if (o.only != "ranges") {
        LargeFile(o);
        fs::remove(o.www + "/large.bin");
    }
    if (o.only != "large")
        Ranges(o);
    return 0;
}
