// The fast-follow extractor emptying an installed pack of 2,000 files into the outer package, against `cksum`
// of the same files followed by one `mv` of them all, on the same file system (the temporary folder). Both read
// every file once (ours for the CRC-32 it compares with the catalogue, cksum for its own checksum, which nothing
// compares) and rename every file; neither syncs. Paired rounds (bench/PairedRuns.h). Between runs the files are
// renamed back into the pack, outside the timed region, so every run starts from the same tree with the same
// page cache. The peer runs as one shell (its start-up, a few ms, is in its time); ours runs in this process on
// the engine's thread pool. Every output is checked: file count and total bytes in the outer package.
//
//   PackExtractBench [MiB]     total bytes of the 2,000 files, default 200 (try small sizes; leave 200 to the lead)
//   VOREX_BENCH_PAIRS=N        rounds (default 5)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <unistd.h>

#include "bench/PairedRuns.h"
#include "framework/core/crypto/CRC32Util.h"
#include "framework/core/device/AndroidJNIUtil.h"
#include "framework/core/filesystem/AABRuntimeSetting.h"
#include "framework/core/filesystem/InnerPackage.h"
#include "framework/core/filesystem/OuterPackage.h"
#include "framework/core/filesystem/VFileSystem.h"
#include "framework/core/filesystem/tests/AABAssetPackInfoWriter.h"
#include "framework/subpackage/bridge/AndroidJNIUtilBridge.h"
#include "framework/subpackage/bridge/CoreBridge.h"
#include "framework/subpackage/pack/PreDownloadExtracter.h"
#include "platform/android/AssetPackHostClasses.h"
#include "platform/engine/Engine.h"
#include "platform/io/FileSystem.h"
#include "tools/content-builder/PackageBuilder.h"

namespace fs = std::filesystem;
namespace Sub = Vorex::Framework::Asset::Subpackage;
namespace FS = Vorex::Core::FileSystem;
using Vorex::Framework::Core::AAB::AABRuntimeSetting;

namespace {

constexpr int kFiles = 2000;
constexpr const char* kPack = "fast_follow_0";

struct Tree {
    std::size_t files = 0;
    std::uintmax_t bytes = 0;
};

Tree Measure(const fs::path& root) {
    Tree tree;
    for (const auto& item : fs::directory_iterator(root))
        if (item.is_regular_file() && item.path().extension() == ".bin") {
            ++tree.files;
            tree.bytes += item.file_size();
        }
    return tree;
}

std::string Name(int i) {
    return "f" + std::to_string(i) + ".bin";
}

// Puts the moved files back into the pack (untimed), so the next run sees the same tree.
void MoveBack(const fs::path& from, const fs::path& pack) {
    for (int i = 0; i < kFiles; ++i)
        fs::rename(from / Name(i), pack / Name(i));
}

void Check(const fs::path& out, const Tree& expected, const char* who) {
    const Tree got = Measure(out);
    if (got.files != expected.files || got.bytes != expected.bytes)
        throw std::runtime_error(std::string(who) + " left a different tree");
}

} // namespace

int main(int argc, char** argv) {
    const std::size_t mib = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 200;
    const fs::path work = fs::temp_directory_path() / ("vorex-pack-bench-" + std::to_string(::getpid()));
    const fs::path pack = work / "pack" / "assets";
    fs::create_directories(pack);

    // The pack's files and their catalogue records.
    std::mt19937 random(7);
    const std::size_t each = std::max<std::size_t>(1, (mib << 20) / kFiles);
    std::map<std::string, Sub::SubPackageResFileInfoPtr> records;
    std::vector<std::string> names;
    Tree tree;
    for (int i = 0; i < kFiles; ++i) {
        std::vector<std::uint8_t> bytes(each);
        for (auto& b : bytes)
            b = static_cast<std::uint8_t>(random());
        const std::string path = (pack / Name(i)).string();
        Platform::FileSystem::WriteAllBytes(path, bytes);
        records[Name(i)] = std::make_shared<Sub::SubPackageOtherInfo>(Name(i), Vorex::CRC32Util::GetCrc32FromFile(path),
                                                                      static_cast<std::uint32_t>(each), "chunk", 0);
        names.push_back(Name(i));
        ++tree.files;
        tree.bytes += each;
    }

    // A built-in package with the settings for one pack, the writable folder beside it.
    const std::string apk = (work / "base.apk").string();
    Vorex::Tools::ContentBuilder::PackageDescription description;
    const std::string json = R"({"OpenFastFollowMode":true,"FastFollowAssetPackCount":1})";
    description.files.push_back({AABRuntimeSetting::AABRuntimeSettingsVirtualPath, {json.begin(), json.end()}});
    description.files.push_back({AABRuntimeSetting::AABAssetPackInfoFBVirtualPath,
                                 Vorex::Testing::WriteAABAssetPackInfo(
                                     {{kPack, {{AABRuntimeSetting::NORMAL_ASSET_LEVEL, names, tree.bytes}}}})});
    Vorex::Tools::ContentBuilder::PackageOptions options;
    options.basePath = apk;
    Vorex::Tools::ContentBuilder::PackageBuilder::Build(description, options);
    Platform::EngineOptions engineOptions;
    engineOptions.manualClock = false;
    engineOptions.app.dataPath = apk;
    engineOptions.app.streamingAssetsPath = "jar:file://" + apk + "!/assets";
    engineOptions.app.persistentDataPath = (work / "persistent").string();
    Platform::Engine engine(engineOptions);
    FS::InnerPackage::Init();
    FS::OuterPackage::Init();
    FS::VFileSystem::InstallPackageSources();
    using Sub::Bridge::CoreBridge;
    CoreBridge::OuterPackage::InitIsFileExistByPathParts(
        [](const std::vector<std::string>& parts) { return FS::OuterPackage::IsFileExistByPathParts(parts); });
    CoreBridge::OuterPackage::InitGetRealPath([](const std::string& p) { return FS::OuterPackage::GetRealPath(p); });
    CoreBridge::OuterPackage::InitGetRootPath([] { return FS::OuterPackage::GetRootPath(); });
    CoreBridge::CRC32Util::InitGetCrc32FromFile(
        [](const std::string& path) { return Vorex::CRC32Util::GetCrc32FromFile(path); });
    Sub::Bridge::AndroidJNIUtilBridge::SetAttachCurrentThread(
        [] { Vorex::Core::AndroidJNIUtil::AttachCurrentThread(); });
    Sub::Bridge::AndroidJNIUtilBridge::SetDetachCurrentThread(
        [] { Vorex::Core::AndroidJNIUtil::DetachCurrentThread(); });
    const fs::path outer = FS::OuterPackage::GetRootPath();
    fs::create_directories(outer);

    auto ours = [&] {
        Platform::AssetPackHostClasses::SetPackLocation(kPack, pack.parent_path().string(), pack.string());
        Sub::PreDownloadExtracter::Owner owner;
        owner.findRes = [&](const std::string& name) {
            auto it = records.find(name);
            return it == records.end() ? nullptr : it->second;
        };
        Sub::PreDownloadExtracter extracter(std::move(owner), nullptr, nullptr);
        const double seconds = Vorex::Bench::SecondsOf([&] {
            extracter.StartExtract();
            while (extracter.State() != Sub::ExtractorState::Finished || extracter.WorkerRunning())
                std::this_thread::sleep_for(std::chrono::microseconds(200)); // poll lightly
        });
        if (extracter.ResultFlags() != 0)
            throw std::runtime_error("the extractor failed");
        return seconds;
    };
    const std::string peerCommand =
        "cd '" + pack.string() + "' && cksum f*.bin >/dev/null && mv f*.bin '" + outer.string() + "'";
    auto peer = [&] {
        return Vorex::Bench::SecondsOf([&] {
            if (std::system(peerCommand.c_str()) != 0)
                throw std::runtime_error("failed: " + peerCommand);
        });
    };

    std::printf("pack of %d files, %.1f MiB; pack and outer package in %s (one file system) on a shared machine\n",
                kFiles, tree.bytes / 1048576.0, work.c_str());
    const int rounds = Vorex::Bench::PairCount(5);
    Vorex::Bench::Pairs pairs;
    for (int r = 0; r < rounds; ++r) {
        pairs.AddOurs(ours());
        Check(outer, tree, "the extractor");
        MoveBack(outer, pack);
        pairs.AddPeer(peer());
        Check(outer, tree, "cksum + mv");
        MoveBack(outer, pack);
    }
    pairs.Print("extract a pack", "PreDownloadExtracter", "cksum + mv", Vorex::Bench::Pairs::Figure::Time,
                tree.bytes / 1048576.0, "MiB");
    fs::remove_all(work);
    return 0;
}
