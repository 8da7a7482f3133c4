// The hot-fix progress record: saving and loading a record of 10,000 and of 100,000 pending changes against
// writing (write + fsync) and reading (read) the same number of bytes with plain system calls, the physical limit
// on this disk. Our save is durable too (temporary file, fsync, rename, folder fsync), so the baseline syncs as
// well; our load also verifies the buffer and builds the model with its path index, which the baseline skips.
// The patch step saves after every file, so the line per size also gives the time of one save at that size.
// Rounds are paired (bench/PairedRuns.h): each ratio is taken inside its round and printed with its spread.
//   HotfixRecordBench
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/PairedRuns.h"
#include "framework/core/filesystem/OuterPackage.h"
#include "framework/hotfix/control/HFControlData.h"
#include "framework/hotfix/model/HFPatchInfo.h"
#include "framework/hotfix/service/HotfixService.h"
#include "framework/hotfix/tests/ForcedEntry.h"
#include "platform/engine/Application.h"

namespace {

using namespace Vorex::Framework::Hotfix;
using Vorex::Bench::Measure;
using Vorex::Bench::MedianSeconds;

const std::string& Folder() {
    static const std::string folder = [] {
        std::string path = (std::filesystem::temp_directory_path() / "vorex-hotfix-bench-XXXXXX").string();
        if (::mkdtemp(path.data()) == nullptr)
            std::abort();
        Platform::ApplicationConfig app;
        app.persistentDataPath = path + "/persistent";
        Platform::Application::Configure(app);
        Vorex::Core::FileSystem::OuterPackage::Init();
        return path;
    }();
    return folder;
}

// A model with one pending version of `count` changes, as a large patch leaves it.
std::unique_ptr<HFPatchInfo> Model(int count) {
    Folder();
    auto info = std::make_unique<HFPatchInfo>();
    const HFPatchConfigData config =
        Vorex::Testing::ForcedEntry("1.0.0", "1.0.1", "patches/1.0.1.zip", "0123456789abcdef0123456789abcdef");
    info->RecordPatchTask(std::span(&config, 1));
    std::vector<DiffInfo> changes;
    changes.reserve(count);
    for (int i = 0; i < count; ++i)
        changes.emplace_back("Bundles/group" + std::to_string(i / 100) + "/asset" + std::to_string(i) + ".bundle",
                             PatchType::DIFF, "0123456789abcdef0123456789abcdef", 100000 + i,
                             "https://cdn.example/res/Bundles/asset" + std::to_string(i) + ".bundle");
    info->StartPatch(changes, "1.0.1");
    return info;
}

std::size_t RecordSize() {
    return std::filesystem::file_size(HotfixService::PatchProgressRecordPath());
}

void PlainWrite(const std::string& path, const std::vector<char>& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) || ::fsync(fd) != 0)
        std::abort();
    ::close(fd);
}

std::size_t PlainRead(const std::string& path, std::vector<char>& buffer) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    const ssize_t n = ::read(fd, buffer.data(), buffer.size());
    ::close(fd);
    if (n < 0)
        std::abort();
    return static_cast<std::size_t>(n);
}

std::string Name(const char* what, benchmark::State& state) {
    return std::string(what) + std::to_string(state.range(0));
}

void BM_RecordSave(benchmark::State& state) {
    const auto info = Model(static_cast<int>(state.range(0)));
    Measure(state, Name("save", state), [&] { return info->SavePatchProgressInfo(); });
    state.counters["bytes"] = static_cast<double>(RecordSize());
}

void BM_PlainWriteFsync(benchmark::State& state) {
    Model(static_cast<int>(state.range(0)))->SavePatchProgressInfo();
    const std::vector<char> bytes(RecordSize(), 'x');
    const std::string path = Folder() + "/plain.bin";
    Measure(state, Name("write", state), [&] {
        PlainWrite(path, bytes);
        return bytes.size();
    });
}

void BM_RecordLoad(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Model(count)->SavePatchProgressInfo();
    // The loaded model is checked and dropped before the next load, outside the timed region: the check copies
    // every change (a getter's cost, not the load's) and the peer frees nothing.
    std::unique_ptr<HFPatchInfo> loaded;
    const auto checkLoaded = [&] {
        if (loaded && loaded->GetUnFinishedPatchTaskList().size() != static_cast<std::size_t>(count))
            std::abort();
    };
    Vorex::Bench::MeasureAfter(
        state, Name("load", state),
        [&] {
            checkLoaded();
            loaded = std::make_unique<HFPatchInfo>();
        },
        [&] {
            if (!loaded->LoadProgressInfo())
                std::abort();
            return true;
        });
    checkLoaded();
}

void BM_PlainRead(benchmark::State& state) {
    Model(static_cast<int>(state.range(0)))->SavePatchProgressInfo();
    std::vector<char> buffer(RecordSize());
    const std::string path = HotfixService::PatchProgressRecordPath();
    Measure(state, Name("read", state), [&] { return PlainRead(path, buffer); });
}

BENCHMARK(BM_RecordSave)->Arg(10000)->Arg(100000)->UseManualTime()->Iterations(7);
BENCHMARK(BM_PlainWriteFsync)->Arg(10000)->Arg(100000)->UseManualTime()->Iterations(7);
BENCHMARK(BM_RecordLoad)->Arg(10000)->Arg(100000)->UseManualTime()->Iterations(7);
BENCHMARK(BM_PlainRead)->Arg(10000)->Arg(100000)->UseManualTime()->Iterations(7);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Vorex::Bench::RunRounds(15);
    // Each ratio is taken inside a round (the benchmarks run in registration order every round).
    for (const int count : {10000, 100000}) {
        const std::string n = std::to_string(count);
        const auto save = MedianSeconds("save" + n), load = MedianSeconds("load" + n);
        if (!save || !load)
            continue;
        const Vorex::Bench::Spread s = Vorex::Bench::RoundRatio("save" + n, "write" + n),
                                   l = Vorex::Bench::RoundRatio("load" + n, "read" + n);
        std::printf("record of %d changes (one save per patched file costs the save at this size):\n"
                    "  save %.2f ms / write+fsync: %.2f (%.2f-%.2f, p90 %.2f)  goal within 2x: %s\n"
                    "  load %.2f ms / read: %.2f (%.2f-%.2f, p90 %.2f)  goal within 10x: %s\n",
                    count, *save * 1e3, s.median, s.min, s.max, s.p90, s.median <= 2 ? "met" : "MISSED", *load * 1e3,
                    l.median, l.min, l.max, l.p90, l.median <= 10 ? "met" : "MISSED");
    }
    std::printf("load average %s\n", Vorex::Bench::LoadAverage().c_str());
    std::error_code ec;
    std::filesystem::remove_all(Folder(), ec);
    benchmark::Shutdown();
    return 0;
}
