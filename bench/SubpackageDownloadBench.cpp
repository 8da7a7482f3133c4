// The subpackage download service against curl on the same nginx on loopback: 2,000 resources of 4-256 KiB in
// 10 chunk files (10 required tags of 200, about 255 MiB), each peer followed by a sync of its output:
//   - ours: DownloadSubpackage of every required tag with 4 threads until Idle (the HTTP manager groups the
//     resources of a chunk into multi-range requests), and again from a second nginx that answers several
//     ranges whole (max_ranges 1), so the service's range probe switches it to one range per request;
//   - curl --parallel --parallel-max 4 with one request per range, each range into a file of its own, then one
//     `sync -f` of the folder, and again then `sync -d` of each file (the durability ours gives each file);
//   - curl --parallel --parallel-max 4 with one multi-range request per chunk file (its multipart answers are
//     kept as they come: no split into files, so less work than ours; a lower bound for the transfer).
// Every output is checked against the chunk files (ours and the per-range files byte for byte, the multipart
// answers by size and part count). Each side is a process of its own, timed from its start to its exit: ours is
// this program again (--child-ours) working in the prepared folder, the peers are curl and sync. Paired,
// alternating rounds (bench/PairedRuns.h): each peer once per round, in that order, after one untimed warm-up of
// ours (page cache); medians with min-max, ratios per round with their min-max and 90th percentile, and the load
// average. Not part of scripts/test.
// Needs nginx-light and curl (scripts/setup installs both).
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>

#include "bench/PairedRuns.h"
#include "framework/subpackage/tests/DownloadServiceFixture.h"
#include "platform/log/Log.h"
#include "platform/testing/Nginx.h"

namespace {

using namespace Vorex::Testing::SubpackageTest;
namespace fs = std::filesystem;

constexpr int kTags = 10;
constexpr int kPerTag = 200;
constexpr int kThreads = 4;

struct Range {
    std::string name, chunk;
    std::int64_t from, to; // inclusive
};

int Shell(const std::string& command) {
    const int rc = std::system(command.c_str());
    if (rc != 0)
        std::fprintf(stderr, "failed (%d): %s\n", rc, command.c_str());
    return rc;
}

double Seconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

class Rig : public DownloadServiceFixture {
public:
    Rig() { SetUp(); }
    ~Rig() override { TearDown(); }
    void TestBody() override {}
    using DownloadServiceFixture::built;
    using DownloadServiceFixture::BundlePath;

    std::string Folder() const { return m_dir.Path(); }

    // In a child: the package the parent prepared in its folder (adopted), the chunks from `base`.
    void Adopt(const std::string& base) {
        Configure(BasePath());
        InitPackages();
        remote = {base};
    }

    // The catalogues into the package, the chunks into nginx's folder; the ranges of every resource.
    bool Prepare() {
        if (const auto why = nginx.Start(); !why.empty()) {
            std::fprintf(stderr, "nginx: %s\n", why.c_str());
            return false;
        }
        CB::SubpackageBuildDescription d;
        for (int i = 0; i < kTags * kPerTag; ++i) {
            const std::size_t size = 4096 + static_cast<std::size_t>(i) * 7919 % (252 * 1024);
            d.resources.push_back({"res_" + std::to_string(i),
                                   Vorex::Testing::RandomBytes(size, static_cast<std::uint32_t>(i + 1)),
                                   true,
                                   {"t" + std::to_string(i % kTags)}});
        }
        built = CB::SubpackageBuilder::Build(d);
        CB::SubpackageBuilder::WriteChunks(built, nginx.temp / "www");
        StartWith(built);
        for (auto& c : built.chunks)
            std::vector<std::uint8_t>().swap(c.bytes); // on disk now
        auto base = nginx.Url("");
        base.pop_back();
        remote = {base};
        auto s = MakeService();
        for (const auto& r : d.resources) {
            std::int32_t crc = 0;
            std::uint32_t size = 0;
            std::string chunk;
            std::int64_t from = 0;
            std::vector<std::string> tags;
            if (!s->TryGetBundleInfo(r.name, crc, size, chunk, from, tags))
                return false;
            ranges.push_back({r.name, chunk, from, from + size - 1});
            bytes += size;
        }
        service.reset();
        return true;
    }

    // Ours as a process of its own in this folder (the child runs Ours); false when it failed.
    bool OursAsProcess() const {
        const std::string self = fs::read_symlink("/proc/self/exe").string();
        auto base = nginx.Url("");
        base.pop_back();
        return Shell("'" + self + "' --child-ours '" + Folder() + "' '" + base + "'") == 0;
    }

    // Ours, from nothing on disk; false when the batch did not end whole.
    bool Ours() {
        fs::remove_all(BundlePath(""));
        fs::remove_all(SettingReal(DownloadService::kReadyTagFolder));
        auto s = MakeService();
        s->DownloadSubpackage(kThreads, {}, -1, false, {});
        const bool idle = StepUntil([&] { return s->CurrentState() == SubState::Idle; }, std::chrono::seconds(600));
        service.reset();
        return idle && Shell("sync -f '" + BundlePath("") + "'") == 0;
    }

    std::string Url(const Range& r) const { return nginx.Url(r.chunk); }

    // With `syncEach`, `sync -d` of every file (the durability ours gives each), else one `sync -f` of the folder.
    bool CurlPerRange(const std::string& out, bool syncEach) {
        fs::remove_all(out);
        fs::create_directories(out);
        std::ofstream config(out + ".cfg");
        for (const auto& r : ranges)
            config << (&r == &ranges.front() ? "" : "next\n") << "url = \"" << Url(r) << "\"\nrange = \"" << r.from
                   << "-" << r.to << "\"\noutput = \"" << out << "/" << r.name << "\"\n";
        config.close();
        return Shell("curl -sS --no-progress-meter --fail --parallel --parallel-max " + std::to_string(kThreads) +
                     " -K '" + out + ".cfg' && " +
                     (syncEach ? "cd '" + out + "' && find . -type f -exec sync -d {} +" : "sync -f '" + out + "'")) ==
               0;
    }

    bool CurlMultiRange(const std::string& out) {
        fs::remove_all(out);
        fs::create_directories(out);
        std::map<std::string, std::string> perChunk;
        for (const auto& r : ranges) {
            auto& list = perChunk[r.chunk];
            list += (list.empty() ? "" : ",") + std::to_string(r.from) + "-" + std::to_string(r.to);
        }
        std::ofstream config(out + ".cfg");
        for (const auto& [chunk, list] : perChunk)
            config << (chunk == perChunk.begin()->first ? "" : "next\n") << "url = \"" << nginx.Url(chunk)
                   << "\"\nrange = \"" << list << "\"\noutput = \"" << out << "/" << chunk << "\"\n";
        config.close();
        return Shell("curl -sS --no-progress-meter --fail --parallel --parallel-max " + std::to_string(kThreads) +
                     " -K '" + out + ".cfg' && sync -f '" + out + "'") == 0;
    }

    // Each resource's file in `folder` against its bytes in the chunk file.
    bool SameAsChunks(const std::function<std::string(const Range&)>& pathOf) const {
        for (const auto& r : ranges) {
            std::ifstream chunk(nginx.temp / ("www/" + r.chunk), std::ios::binary);
            chunk.seekg(r.from);
            std::string want(static_cast<std::size_t>(r.to - r.from + 1), '\0');
            chunk.read(want.data(), static_cast<std::streamsize>(want.size()));
            if (Vorex::Testing::ReadFile(pathOf(r)) != want) {
                std::fprintf(stderr, "differs: %s\n", pathOf(r).c_str());
                return false;
            }
        }
        return true;
    }

    // The multipart answers: every byte of every range there, plus one part head per range.
    bool MultipartComplete(const std::string& out) const {
        std::map<std::string, std::int64_t> wanted, parts;
        for (const auto& r : ranges) {
            wanted[r.chunk] += r.to - r.from + 1;
            ++parts[r.chunk];
        }
        for (const auto& [chunk, n] : wanted) {
            const std::string text = Vorex::Testing::ReadFile(out + "/" + chunk);
            std::int64_t heads = 0;
            for (auto at = text.find("Content-Range: bytes "); at != std::string::npos;
                 at = text.find("Content-Range: bytes ", at + 1))
                ++heads;
            if (heads != parts[chunk] || static_cast<std::int64_t>(text.size()) < n) {
                std::fprintf(stderr, "multipart answer of %s: %lld parts, %zu bytes\n", chunk.c_str(),
                             static_cast<long long>(heads), text.size());
                return false;
            }
        }
        return true;
    }

    Vorex::Testing::Nginx nginx;
    std::vector<Range> ranges;
    std::int64_t bytes = 0;
};

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--child-ours") {
        Platform::Log::SetConsoleEcho(false);
        ::setenv("VOREX_TEST_ADOPT_FOLDER", argv[2], 1); // the parent's folder, left to it
        Rig rig;
        rig.Adopt(argv[3]);
        return rig.Ours() ? 0 : 1;
    }
    if (::access(Vorex::Testing::kNginx, X_OK) != 0 || std::system("command -v curl >/dev/null") != 0) {
        std::fprintf(stderr, "needs %s and curl: run scripts/setup\n", Vorex::Testing::kNginx);
        return 1;
    }
    Platform::Log::SetConsoleEcho(false);
    // Paired rounds: ours, curl per range, curl multi-range in each round of the first server; the single-range
    // runs of ours in rounds of their own on the second.
    const int rounds = Vorex::Bench::PairCount(15);
    Vorex::Bench::Pairs perRange, perRangeEach, multi;
    std::vector<double> single;
    double mib = 0;
    bool ok = true;
    {
        Rig rig;
        if (!rig.Prepare())
            return 1;
        const std::string out = rig.nginx.temp / "out";
        mib = static_cast<double>(rig.bytes) / (1 << 20);
        std::printf("%zu resources, %.1f MiB in %zu chunk files, %d connections, nginx on 127.0.0.1\n",
                    rig.ranges.size(), mib, rig.built.chunks.size(), kThreads);
        if (!rig.OursAsProcess()) // warm-up: the chunk files into the page cache
            return 1;
        for (int round = 0; round < rounds && ok; ++round) {
            const double ours = Seconds([&] { ok = rig.OursAsProcess() && ok; });
            ok = ok && rig.SameAsChunks([&](const Range& r) { return rig.BundlePath(r.name); });
            perRange.AddOurs(ours);
            perRange.AddPeer(Seconds([&] { ok = rig.CurlPerRange(out + "/ranges", false) && ok; }));
            ok = ok && rig.SameAsChunks([&](const Range& r) { return out + "/ranges/" + r.name; });
            perRangeEach.AddOurs(ours);
            perRangeEach.AddPeer(Seconds([&] { ok = rig.CurlPerRange(out + "/ranges", true) && ok; }));
            ok = ok && rig.SameAsChunks([&](const Range& r) { return out + "/ranges/" + r.name; });
            multi.AddOurs(ours);
            multi.AddPeer(Seconds([&] { ok = rig.CurlMultiRange(out + "/multi") && ok; }));
            ok = ok && rig.MultipartComplete(out + "/multi");
        }
    }
    {
        // Without multi-range grouping: a server that answers several ranges whole; the service's range probe
        // (once per process, so in every run) notes it and every later request asks for one range.
        Rig rig;
        rig.nginx.maxRanges = 1;
        if (!rig.Prepare() || !rig.OursAsProcess())
            return 1;
        const std::size_t before = rig.nginx.AccessLog().size();
        for (int round = 0; round < rounds && ok; ++round) {
            single.push_back(Seconds([&] { ok = rig.OursAsProcess() && ok; }));
            ok = ok && rig.SameAsChunks([&](const Range& r) { return rig.BundlePath(r.name); });
        }
        rig.nginx.Stop(); // every log line written
        const auto log = rig.nginx.AccessLog();
        std::size_t several = 0;
        for (std::size_t i = before; i < log.size(); ++i)
            several += log[i].range.find(',') != std::string::npos ? 1 : 0;
        std::printf("single-range runs: %zu requests, %zu of them with several ranges\n", log.size() - before, several);
    }
    if (!ok) {
        std::fprintf(stderr, "an output was wrong: no figures\n");
        return 1;
    }
    perRange.Print("ours with multi-range groups against curl one request per range (each with sync -f)", "ours",
                   "curl per range", Vorex::Bench::Pairs::Figure::Time, mib, "MiB");
    perRangeEach.Print("ours with multi-range groups against curl one request per range, then sync -d of each file "
                       "(the same durability)",
                       "ours", "curl per range", Vorex::Bench::Pairs::Figure::Time, mib, "MiB");
    multi.Print("ours with multi-range groups against curl one multi-range request per chunk (each with sync -f)",
                "ours", "curl multi-range", Vorex::Bench::Pairs::Figure::Time, mib, "MiB");
    for (const auto* pairs : {&perRange, &perRangeEach}) {
        const auto r = pairs->Ratio(Vorex::Bench::Pairs::Figure::Time);
        std::printf("goal ours / curl per range (%s) %.2f (%.2f-%.2f, p90 %.2f), at most 0.50: %s\n",
                    pairs == &perRange ? "sync -f" : "sync -d of each file", r.median, r.min, r.max, r.p90,
                    r.median <= 0.5 ? "met" : "MISSED");
    }
    const Vorex::Bench::Spread one = Vorex::Bench::SpreadOf(single);
    const double ours = perRange.Ours().median;
    std::printf("ours with single-range requests %.2f s (%.2f-%.2f) = %.0f MiB/s over %zu rounds; ratios of medians "
                "(time): single-range ours / per-range curl %.2f, single-range / multi-range ours %.2f\n",
                one.median, one.min, one.max, mib / one.median, single.size(), one.median / perRange.Peer().median,
                one.median / ours);
    return 0;
}
