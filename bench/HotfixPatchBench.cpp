// The update's patch step on many files of mixed change types (diffs, new, replacing and deleted files) against a
// shell script doing the same with `zstd -d --patch-from`, `md5sum` and `mv` under `xargs -P <processors>`.
// Paired rounds (bench/PairedRuns.h). Both sides start each round from the same tree, laid out outside the timed
// region: the old files in the writable folder and the unpacked archive (the patch maker's output: diffs, whole
// files) in the unpack folder.
//   Ours: the whole patch step as the update runs it (checksum file first, the executor's workers and consumer,
//   every finished file recorded durably (a journal append; the record rewritten whole now and then), every
//   diff's output verified by MD5, every output moved into place),
//   timed from the start of the run to the patch step's success event.
//   The script: per change one `sh` running zstd, md5sum and mv (DIFF), mv (NEW, REPLACE) or rm (DELETE), as many
//   at once as there are processors. It keeps no progress record; neither side syncs the patched files.
// The share of our time spent saving the progress record: the same saves (one per finished file, on a record of
// the same shape, in the same folder) replayed alone in each round. Every output is checked after every run: each
// file of the new tree has its bytes, each deleted file is gone. The physical limit of a durable save is printed
// beside: one 4 KiB write and fsync in the same folder.
//
//   HotfixPatchBench [files] [MiB]   default 5000 files, 500 MiB (the design's figures; 10000 for the second run)
//   VOREX_BENCH_PAIRS=N              rounds (default 3)
#include <algorithm>
#include <any>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "bench/PairedRuns.h"
#include "framework/core/await/WaitForTrigger.h"
#include "framework/core/await/WaitForYesOrNo.h"
#include "framework/core/device/DiskUtilsBridge.h"
#include "framework/core/filesystem/InnerPackage.h"
#include "framework/core/filesystem/OuterPackage.h"
#include "framework/core/kernel/VorexCore.h"
#include "framework/hotfix/control/HFControlData.h"
#include "framework/hotfix/model/HFPatchInfo.h"
#include "framework/hotfix/service/HotfixService.h"
#include "framework/hotfix/tests/ForcedEntry.h"
#include "framework/hotfix/version/HotfixLocalConfig.h"
#include "framework/http/service/HttpDownloadService.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/testing/FreshProcess.h"
#include "tools/content-builder/PackageBuilder.h"
#include "tools/content-builder/PatchMaker.h"

namespace fs = std::filesystem;
namespace CB = Vorex::Tools::ContentBuilder;
using namespace Vorex::Framework::Hotfix;
using Vorex::Core::FileSystem::OuterPackage;

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Noise(std::mt19937& random, std::size_t size) {
    Bytes bytes(size);
    for (auto& b : bytes)
        b = static_cast<std::uint8_t>(random());
    return bytes;
}

void Write(const fs::path& path, const Bytes& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

Bytes Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The old and the new tree: of every 20 files 15 change a little (a diff), 2 are new, 2 replaced by unrelated
// bytes, 1 deleted; sizes spread around the mean.
void WriteTrees(const fs::path& oldTree, const fs::path& newTree, int files, std::size_t totalBytes) {
    std::mt19937 random(11);
    const std::size_t mean = std::max<std::size_t>(totalBytes / files, 1024);
    for (int i = 0; i < files; ++i) {
        const std::string path = "d" + std::to_string(i % 50) + "/f" + std::to_string(i) + ".bin";
        const std::size_t size = mean / 2 + random() % mean;
        const int kind = i % 20;
        Bytes old = Noise(random, size);
        if (kind == 0) { // deleted
            Write(oldTree / path, old);
            continue;
        }
        if (kind <= 2) { // new
            Write(newTree / path, old);
            continue;
        }
        Write(oldTree / path, old);
        if (kind <= 4) { // replaced whole
            Write(newTree / path, Noise(random, size));
            continue;
        }
        for (int edit = 0; edit < 4; ++edit) { // a few edited runs: the diff stays small
            const std::size_t at = random() % size;
            for (std::size_t k = at; k < std::min(size, at + 256); ++k)
                old[k] = static_cast<std::uint8_t>(random());
        }
        Write(newTree / path, old);
    }
}

// The player of the bench: says yes to everything, holds the errors that come after the patch (no server).
class Player : public HotfixService {
public:
    void OnErrorConfirm(HotfixError, std::shared_ptr<Vorex::Core::WaitForTrigger>, std::any) override { ++errors; }
    void OnErrorChoice(HotfixError, std::shared_ptr<Vorex::Core::WaitForYesOrNo>, std::any) override { ++errors; }
    int errors = 0;
};

struct Setup {
    fs::path work, oldTree, newTree, unpacked, persistent, basePath;
    std::vector<CB::PatchRecord> records;
};

Platform::ApplicationConfig AppConfig(const Setup& s) {
    Platform::ApplicationConfig config;
    config.dataPath = s.basePath.string();
    config.streamingAssetsPath = "jar:file://" + s.basePath.string() + "!/assets";
    config.persistentDataPath = s.persistent.string();
    return config;
}

fs::path Writable(const Setup& s) {
    return s.persistent / OuterPackage::kOuterFolderName;
}

std::vector<DiffInfo> Changes(const Setup& s) {
    std::vector<DiffInfo> changes;
    for (const CB::PatchRecord& r : s.records)
        changes.emplace_back(r.virtualPath, static_cast<PatchType>(r.patchType), r.fileMd5, r.fileSize, "");
    return changes;
}

// A fresh writable folder: the old files and, when `unpacked`, the unpacked archive.
void LayFiles(const Setup& s, bool unpacked) {
    Vorex::Testing::FreshProcess();
    Platform::Application::Configure(AppConfig(s));
    fs::remove_all(s.persistent);
    fs::create_directories(Writable(s));
    fs::copy(s.oldTree, Writable(s), fs::copy_options::recursive);
    if (unpacked) {
        const fs::path unzip = Writable(s) / HotfixService::UnzipTempFolder;
        fs::create_directories(unzip);
        fs::copy(s.unpacked, unzip, fs::copy_options::recursive);
        fs::remove(unzip / CB::PatchMaker::kManifestFileName); // merged and removed by the unpack step
    }
}

// Version 2 owed at sub-step Patch with every change, as the unpack step leaves the model.
void RecordVersion2(HFPatchInfo& info, const Setup& s) {
    const HFPatchConfigData config = Vorex::Testing::ForcedEntry1To2();
    info.RecordPatchTask(std::span(&config, 1));
    info.StartPatch(Changes(s), "2");
    info.FinishUnzip(info.GetUnFinishedUnzipTask().at(0).PatchPath);
    info.EnterStep(PatchSubStep::Patch);
    if (!info.SavePatchProgressInfo())
        throw std::runtime_error("the progress record was not saved");
}

// One process of the client: the engine, both packages, the core and the HTTP service, and the player.
struct Process {
    explicit Process(const Setup& s)
        : engine([&] {
              Platform::EngineOptions options;
              options.app = AppConfig(s);
              return options;
          }()) {
        Vorex::Core::FileSystem::InnerPackage::Init({});
        OuterPackage::Init();
        (void)Vorex::Core::VorexCore::Instance();
        Vorex::Framework::Http::HttpDownloadService::Regist();
        HotfixService::SetHasLaunchedGame(true);
        Vorex::Framework::DiskUtilsBridge::SetCheckAvailableSpaceBytes([] { return std::int64_t{1} << 40; });
        player = std::make_unique<Player>(); // reads the local configuration: after the packages
    }
    Platform::Engine engine;
    std::unique_ptr<Player> player;
};

// The patch step of a run that resumes version 2 at sub-step Patch; seconds from the run's start to its success.
double Ours(const Setup& s) {
    LayFiles(s, true);
    {
        Process first(s); // the version data, then the record an unpack would have left
        if (!first.player->ResVersion() || !first.player->HFProgressInfo())
            throw std::runtime_error("no version data");
        RecordVersion2(*first.player->HFProgressInfo(), s);
    }
    Vorex::Testing::FreshProcess();
    Platform::Application::Configure(AppConfig(s));
    ::sync();
    std::optional<double> seconds;
    {
        Process run(s);
        const auto start = std::chrono::steady_clock::now();
        run.player->RegistOnPatchSuc([&](std::string, std::int32_t) {
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        });
        const auto wait = run.player->Execute();
        while (!seconds && wait->KeepWaiting() && run.player->errors == 0)
            run.engine.RunFrames(1, 0.001f);
        if (!seconds)
            throw std::runtime_error("the patch step did not succeed");
        while (wait->KeepWaiting() && run.player->errors == 0) // the steps after the patch, until the missing server
            run.engine.RunFrames(1, 0.001f);
    }
    Vorex::Testing::FreshProcess();
    return *seconds;
}

// The same saves the consumer makes (one per finished change), alone, on a record of the same shape.
double RecordSaves(const Setup& s) {
    LayFiles(s, false);
    Vorex::Core::FileSystem::OuterPackage::Init();
    auto info = std::make_unique<HFPatchInfo>();
    RecordVersion2(*info, s);
    ::sync();
    const std::vector<DiffInfo> changes = Changes(s);
    const auto start = std::chrono::steady_clock::now();
    for (const DiffInfo& change : changes)
        info->FinishPatch(change);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    info.reset();
    Vorex::Testing::FreshProcess();
    return seconds;
}

const char* KindName(CB::PatchKind kind) {
    switch (kind) {
    case CB::PatchKind::Diff:
        return "DIFF";
    case CB::PatchKind::Delete:
        return "DELETE";
    case CB::PatchKind::New:
        return "NEW";
    case CB::PatchKind::Replace:
        return "REPLACE";
    }
    return "?";
}

// Median seconds of a 4 KiB write and fsync in `folder`.
double SyncedWrite(const fs::path& folder) {
    fs::create_directories(folder);
    const std::string path = (folder / "probe").string();
    const Bytes block(4096, 1);
    std::vector<double> times;
    for (int i = 0; i < 21; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || ::write(fd, block.data(), block.size()) != static_cast<ssize_t>(block.size()) || ::fsync(fd) != 0)
            throw std::runtime_error("the fsync probe failed");
        ::close(fd);
        times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    fs::remove(path);
    return Vorex::Bench::SpreadOf(times).median;
}

// The script: one job line per change, `xargs -P` runs them.
std::string WriteScript(const Setup& s, int processors) {
    const fs::path script = s.work / "apply.sh";
    std::ofstream(script)
        << "#!/bin/sh\n"
           "# $1 kind, $2 path, $3 md5 of the new file; OUT writable, UNZ unpacked, TMP patch folder\n"
           "set -e\n"
           "case \"$1\" in\n"
           "DIFF) mkdir -p \"$(dirname \"$TMP/$2\")\"\n"
           "  zstd -q -d -f --patch-from=\"$OUT/$2\" \"$UNZ/$2.patch\" -o \"$TMP/$2\"\n"
           "  echo \"$3  $TMP/$2\" | md5sum -c --status\n"
           "  mv -f \"$TMP/$2\" \"$OUT/$2\" ;;\n"
           "NEW|REPLACE) mkdir -p \"$(dirname \"$OUT/$2\")\"\n"
           "  mv -f \"$UNZ/$2\" \"$OUT/$2\" ;;\n"
           "DELETE) rm -f \"$OUT/$2\" ;;\n"
           "esac\n";
    std::ofstream jobs(s.work / "jobs.txt");
    for (const CB::PatchRecord& r : s.records)
        jobs << KindName(r.patchType) << ' ' << r.virtualPath << ' ' << (r.fileMd5.empty() ? "-" : r.fileMd5) << '\n';
    const fs::path root = Writable(s);
    return "OUT='" + root.string() + "' UNZ='" + (root / HotfixService::UnzipTempFolder).string() + "' TMP='" +
           (root / HotfixService::PatchTempFolder).string() + "' xargs -P " + std::to_string(processors) +
           " -n 3 sh '" + script.string() + "' < '" + (s.work / "jobs.txt").string() + "'";
}

double Script(const Setup& s, const std::string& command) {
    LayFiles(s, true);
    ::sync();
    const auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("the script failed");
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Each file of the new tree in the writable folder with its bytes; each deleted file gone.
void Check(const Setup& s, const char* who) {
    const fs::path root = Writable(s);
    std::size_t files = 0;
    for (const auto& item : fs::recursive_directory_iterator(s.newTree)) {
        if (!item.is_regular_file())
            continue;
        ++files;
        const fs::path relative = fs::relative(item.path(), s.newTree);
        if (Read(root / relative) != Read(item.path()))
            throw std::runtime_error(std::string(who) + ": wrong bytes in " + relative.string());
    }
    for (const CB::PatchRecord& r : s.records)
        if (r.patchType == CB::PatchKind::Delete && fs::exists(root / r.virtualPath))
            throw std::runtime_error(std::string(who) + ": not deleted " + r.virtualPath);
    if (files == 0)
        throw std::runtime_error("empty new tree");
}

} // namespace

namespace {

void Run(Setup& s, int files, std::size_t mib) {
    s.oldTree = s.work / "old";
    s.newTree = s.work / "new";
    s.unpacked = s.work / "unpacked";
    s.persistent = s.work / "persistent";
    s.basePath = s.work / "base.apk";
    WriteTrees(s.oldTree, s.newTree, files, mib << 20);
    CB::PatchMakerOptions makerOptions;
    makerOptions.level = 3; // the release's level changes the diffs' size, not how they are applied
    s.records = CB::PatchMaker::Make(s.oldTree, s.newTree, s.unpacked, makerOptions);
    CB::PackageDescription package;
    package.files.push_back({HotfixLocalConfigHelper::LocalConfigPath(), [] {
                                 const std::string text = R"({"serverUrls":["http://127.0.0.1:1/res"],)"
                                                          R"("channelId":"ch","ver":"1","openHotfix":true})";
                                 return Bytes(text.begin(), text.end());
                             }()});
    CB::PackageOptions packageOptions;
    packageOptions.basePath = s.basePath.string();
    CB::PackageBuilder::Build(package, packageOptions);

    int counts[4] = {};
    std::uintmax_t newBytes = 0;
    for (const CB::PatchRecord& r : s.records) {
        ++counts[static_cast<int>(r.patchType)];
        newBytes += static_cast<std::uintmax_t>(r.fileSize);
    }
    const int processors = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    std::printf("%zu changes (%d DIFF, %d NEW, %d REPLACE, %d DELETE), %.1f MiB of new files; %d processors; "
                "all in the temporary folder of a shared machine\n",
                s.records.size(), counts[0], counts[2], counts[3], counts[1], newBytes / 1048576.0, processors);
    const std::string command = WriteScript(s, processors);
    const int rounds = Vorex::Bench::PairCount(3);
    Vorex::Bench::Pairs pairs;
    std::vector<double> saves;
    for (int r = 0; r < rounds; ++r) {
        const double ours = Ours(s);
        Check(s, "the patch step");
        pairs.AddOurs(ours);
        pairs.AddPeer(Script(s, command));
        Check(s, "the script");
        saves.push_back(RecordSaves(s));
    }
    pairs.Print("patch " + std::to_string(s.records.size()) + " files", "patch step", "zstd/md5sum/mv under xargs -P",
                Vorex::Bench::Pairs::Figure::Time, static_cast<double>(s.records.size()), "files");
    std::printf("  physical limit of a durable save here: 4 KiB write + fsync %.2f ms\n", SyncedWrite(s.work) * 1e3);
    const auto save = Vorex::Bench::SpreadOf(saves);
    std::printf(
        "  progress record saves (%zu, durable, replayed alone): %.1f ms (%.1f-%.1f), %.2f ms per file = %.0f%% "
        "of the patch step's median time\n",
        s.records.size(), save.median * 1e3, save.min * 1e3, save.max * 1e3,
        save.median * 1e3 / static_cast<double>(s.records.size()), save.median / pairs.Ours().median * 100);
}

} // namespace

int main(int argc, char** argv) {
    const int files = argc > 1 ? std::atoi(argv[1]) : 5000;
    const std::size_t mib = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 500;
    Setup s;
    s.work = fs::temp_directory_path() / ("vorex-patch-bench-" + std::to_string(::getpid()));
    int status = 0;
    try {
        Run(s, files, mib);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "HotfixPatchBench: %s\n", e.what());
        status = 1;
    }
    std::error_code ec;
    fs::remove_all(s.work, ec);
    return status;
}
