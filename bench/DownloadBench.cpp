// The native downloader against curl on the same local HTTP server (bench/download_vs_curl.sh starts nginx and
// runs this), all in one run, one plain line per figure:
//   (a) one large file through the binding against `curl -o`, each a process of its own, median of the rounds;
//   (b) many small ranges of a few chunk files through combined downloads (the download manager, one task per
//       range; and the binding directly, one native download per chunk file carrying all its ranges) against one
//       curl process asking for each range with a request of its own, one after the other on a kept-alive
//       connection, as a plain client would;
//   (c) the peak resident memory (VmHWM) of a process that only downloads the large file.
// The native side verifies a CRC32 for every file and range; curl checks nothing, so its outputs are only sized.
//
//   DownloadBench --base-url http://127.0.0.1:PORT --www SERVED_DIR --out OUT_DIR
//                 [--size-mib 256] [--ranges 5000] [--chunks 20] [--rounds 3] [--threads 4] [--via both]
// --via manager|binding|both picks the combined path(s) of (b). The files are generated into SERVED_DIR.
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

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

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::uint32_t Crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0) {
    return static_cast<std::uint32_t>(crc32(crc, data, static_cast<uInt>(size)));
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
    std::int32_t crc32;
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
            ranges.push_back(
                {name, from, to,
                 static_cast<std::int32_t>(Crc32(bytes.data() + from, static_cast<std::size_t>(to - from + 1)))});
    }
    return ranges;
}

struct Finished {
    int status = -1;
    double seconds = 0;
    std::string output;
};

// Runs `args` as a process of its own and times it from spawn to exit; its stdout is kept when `capture`.
Finished Spawn(const std::vector<std::string>& args, bool capture) {
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int pipeFds[2] = {-1, -1};
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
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
    int rc = posix_spawnp(&pid, argv[0], &files, nullptr, argv.data(), environ);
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
    ::waitpid(pid, &status, 0);
    result.seconds = Seconds(start);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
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

void AddRange(Dl::DownloadArg& arg, const std::string& dest, std::int64_t from, std::int64_t to, std::int32_t crc) {
    arg.SplitPathPartsList.push_back({dest});
    arg.PathPrefixHandle.push_back(-1);
    arg.SplitFromList.push_back(from);
    arg.SplitToList.push_back(to);
    arg.SplitFileMd5List.push_back("");
    arg.SplitFileCrc32List.push_back(crc);
}

std::int64_t VmHwmKib() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atoll(line.c_str() + 6);
    return -1;
}

// The child of (a) and (c): downloads one file and prints "<0|1> <VmHWM KiB>".
int ChildLarge(const std::string& url, const std::string& dest, std::int64_t size, std::int32_t crc,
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

struct Options {
    std::string baseUrl, www, out, via = "both";
    std::int64_t sizeMib = 256;
    int ranges = 5000, chunks = 20, rounds = 3, threads = 4;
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
        else
            Die("unknown option " + key);
    }
    if (o.baseUrl.empty() || o.www.empty() || o.out.empty())
        Die("usage: DownloadBench --base-url URL --www SERVED_DIR --out OUT_DIR [--size-mib N] [--ranges N] "
            "[--chunks N] [--rounds N] [--threads N] [--via manager|binding|both]");
    if (o.sizeMib <= 0 || o.ranges <= 0 || o.chunks <= 0 || o.rounds <= 0 || o.threads <= 0 ||
        (o.via != "manager" && o.via != "binding" && o.via != "both"))
        Die("bad option value");
    return o;
}

void Fresh(const std::string& dir) {
    fs::remove_all(dir);
    fs::create_directories(dir);
}

// (a) and (c).
void LargeFile(const Options& o) {
    const std::int64_t size = o.sizeMib * kMiB;
    auto crc = static_cast<std::int32_t>(GenerateLarge(o.www + "/large.bin", size));
    const std::string url = o.baseUrl + "/large.bin", native = o.out + "/native", curl = o.out + "/curl";
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    std::vector<double> nativeTimes, curlTimes;
    std::int64_t peakKib = 0;
    for (int round = 0; round < o.rounds; ++round) { // interleaved, so drift of the machine hits both alike
        Fresh(native);
        auto child = Spawn({self, "--child-large", url, native + "/large.bin", std::to_string(size),
                            std::to_string(crc), std::to_string(o.threads)},
                           true);
        int ok = 0;
        long long hwm = 0;
        if (child.status != 0 || std::sscanf(child.output.c_str(), "%d %lld", &ok, &hwm) != 2 || ok != 1 ||
            fs::file_size(native + "/large.bin") != static_cast<std::uintmax_t>(size))
            Die("native large download failed: " + child.output);
        nativeTimes.push_back(child.seconds);
        peakKib = std::max<std::int64_t>(peakKib, hwm);
        Fresh(native);

        Fresh(curl);
        auto run = Spawn({"curl", "-sS", "-f", "-o", curl + "/large.bin", url}, false);
        if (run.status != 0 || fs::file_size(curl + "/large.bin") != static_cast<std::uintmax_t>(size))
            Die("curl large download failed with status " + std::to_string(run.status));
        curlTimes.push_back(run.seconds);
        Fresh(curl);
    }
    double n = Median(nativeTimes), c = Median(curlTimes), mib = static_cast<double>(o.sizeMib);
    std::printf("large file: %lld MiB, median of %d rounds, each download a process of its own\n",
                static_cast<long long>(o.sizeMib), o.rounds);
    std::printf("large native binding (%d threads, CRC32 verified): %.3f s, %.0f MiB/s\n", o.threads, n, mib / n);
    std::printf("large curl -o: %.3f s, %.0f MiB/s\n", c, mib / c);
    std::printf("large time ratio native/curl: %.2f\n", n / c);
    std::printf("peak resident memory of the native download process (VmHWM, %lld MiB file): %.1f MiB\n",
                static_cast<long long>(o.sizeMib), static_cast<double>(peakKib) / 1024.0);
}

std::string RangeDest(const std::string& dir, std::size_t i) {
    return dir + "/r" + std::to_string(i);
}

// (b) through the download manager: one task per range, which it combines per URL path.
double RangesViaManager(const Options& o, const std::vector<RangeSpec>& ranges, const std::string& dir) {
    // The worker attaches its thread for the device calls, as the download service wires it at start-up.
    Dl::Bridge::AndroidJNIUtilBridge::SetAttachCurrentThread(
        [] { Vorex::Core::AndroidJNIUtil::AttachCurrentThread(); });
    Dl::Bridge::AndroidJNIUtilBridge::SetDetachCurrentThread(
        [] { Vorex::Core::AndroidJNIUtil::DetachCurrentThread(); });
    auto bases = std::make_shared<const std::vector<std::string>>(std::vector<std::string>{o.baseUrl});
    auto manager = Dl::HttpDownloadManager::Create([bases] { return bases; }, "", "");
    manager->SetThreadLimit(Dl::HttpDownloadManager::MaxThreadCount());
    Countdown done(ranges.size());
    Dl::TaskCallback callback([&](const std::string&, Dl::ErrorType error) {
        done.Done(error == Dl::ErrorType::None);
        return true;
    });
    auto start = Clock::now();
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        const auto& r = ranges[i];
        manager->Download("r" + std::to_string(i), r.relativePath, -1, {RangeDest(dir, i)}, r.from, r.to, r.crc32,
                          callback);
    }
    manager->Start();
    bool ended = done.Wait();
    double seconds = Seconds(start);
    manager->Dispose();
    if (!ended || done.Failed() != 0)
        Die("ranges through the manager: " + std::string(ended ? "" : "not all ended in time, ") +
            std::to_string(done.Failed()) + " failed");
    return seconds;
}

// (b) through the binding: one native download per chunk file with all its ranges, all running at once.
double RangesViaBinding(const Options& o, const std::vector<RangeSpec>& ranges, const std::string& dir) {
    std::map<std::string, std::shared_ptr<Dl::DownloadArg>> args;
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        auto& arg = args[ranges[i].relativePath];
        if (!arg)
            arg = MakeArg(o.baseUrl + "/" + ranges[i].relativePath, o.threads);
        AddRange(*arg, RangeDest(dir, i), ranges[i].from, ranges[i].to, ranges[i].crc32);
    }
    Countdown done(args.size());
    std::vector<std::unique_ptr<Dl::HttpDownloader>> downloaders;
    for (auto& [path, arg] : args) {
        arg->SetCallback([&](bool ok) { done.Done(ok); });
        downloaders.push_back(std::make_unique<Dl::HttpDownloader>(arg));
    }
    auto start = Clock::now();
    for (auto& d : downloaders)
        d->StartDownLoad();
    bool ended = done.Wait();
    double seconds = Seconds(start);
    downloaders.clear();
    if (!ended || done.Failed() != 0)
        Die("ranges through the binding: " + std::string(ended ? "" : "not all ended in time, ") +
            std::to_string(done.Failed()) + " downloads failed");
    return seconds;
}

// (b) the baseline: one curl process, one request per range in order (`next` between them), no parallelism.
double RangesViaCurl(const Options& o, const std::vector<RangeSpec>& ranges, const std::string& dir) {
    const std::string config = o.out + "/curl-ranges.cfg";
    {
        std::ofstream cfg(config);
        for (std::size_t i = 0; i < ranges.size(); ++i)
            cfg << (i ? "next\n" : "") << "url = \"" << o.baseUrl << "/" << ranges[i].relativePath << "\"\nrange = \""
                << ranges[i].from << "-" << ranges[i].to << "\"\noutput = \"" << RangeDest(dir, i) << "\"\nfail\n";
    }
    auto run = Spawn({"curl", "-sS", "-K", config}, false);
    if (run.status != 0)
        Die("curl ranges failed with status " + std::to_string(run.status));
    for (std::size_t i = 0; i < ranges.size(); ++i)
        if (fs::file_size(RangeDest(dir, i)) != static_cast<std::uintmax_t>(ranges[i].to - ranges[i].from + 1))
            Die("curl wrote a wrong size for range " + std::to_string(i));
    return run.seconds;
}

void Ranges(const Options& o) {
    auto ranges = GenerateChunks(o.www, o.ranges, o.chunks);
    std::int64_t bytes = 0;
    for (const auto& r : ranges)
        bytes += r.to - r.from + 1;
    const std::string dir = o.out + "/ranges";
    std::vector<double> manager, binding, curl;
    for (int round = 0; round < o.rounds; ++round) {
        if (o.via != "binding") {
            Fresh(dir);
            manager.push_back(RangesViaManager(o, ranges, dir));
        }
        if (o.via != "manager") {
            Fresh(dir);
            binding.push_back(RangesViaBinding(o, ranges, dir));
        }
        Fresh(dir);
        curl.push_back(RangesViaCurl(o, ranges, dir));
    }
    fs::remove_all(dir);
    double c = Median(curl);
    std::printf("ranges: %zu ranges of 4-64 KiB from %d chunk files, %.1f MiB, median of %d rounds\n", ranges.size(),
                o.chunks, static_cast<double>(bytes) / kMiB, o.rounds);
    if (!manager.empty())
        std::printf("ranges native via HttpDownloadManager (one task per range, combined per URL path, CRC32 each): "
                    "%.3f s\n",
                    Median(manager));
    if (!binding.empty())
        std::printf("ranges native via the binding (one download per chunk file with all its ranges, %d threads "
                    "each, all at once, CRC32 each): %.3f s\n",
                    o.threads, Median(binding));
    std::printf("ranges curl (one process, one request per range, sequential on a kept-alive connection): %.3f s\n", c);
    if (!manager.empty())
        std::printf("ranges time ratio manager/curl: %.2f\n", Median(manager) / c);
    if (!binding.empty())
        std::printf("ranges time ratio binding/curl: %.2f\n", Median(binding) / c);
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 7 && std::string(argv[1]) == "--child-large")
        return ChildLarge(argv[2], argv[3], std::atoll(argv[4]), static_cast<std::int32_t>(std::atoll(argv[5])),
                          std::atoi(argv[6]));
    auto o = Parse(argc, argv);
    fs::create_directories(o.www);
    fs::create_directories(o.out);
    LargeFile(o);
    std::fflush(stdout);
    fs::remove(o.www + "/large.bin");
    Ranges(o);
    return 0;
}
