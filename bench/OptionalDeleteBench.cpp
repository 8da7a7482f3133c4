// Deleting an optional tag's files: the optional package helper removing 10,000 small files, a slice per frame
// under its default budget (0.1 s of real time), against `rm -f` of the same set (one list through xargs).
// Paired rounds (bench/PairedRuns.h). Before each run the set is written again and the file system synced,
// outside the timed region; neither side syncs after deleting. Ours runs in this process: the engine on the wall
// clock is stepped back to back from the call until the deletion has ended, so its time includes the collection
// of the tag's records, the checks of each save path and the frames; the peer is a child process through the
// shell (its start-up, a few ms, is in its time). Every output is checked: no file of the set is left. The longest
// frame of our runs is printed beside the budget (a frame may spend the budget plus one file).
//
//   OptionalDeleteBench [files]   default 10000
//   VOREX_BENCH_PAIRS=N           rounds (default 5)
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/PairedRuns.h"
#include "framework/asset/manager/AssetManagerSetting.h"
#include "framework/asset/optional/VorexSubPackageHelper.h"
#include "framework/asset/registration/SubpackageDownloadServiceBuilder.h"
#include "framework/core/filesystem/InnerPackage.h"
#include "framework/core/filesystem/OuterPackage.h"
#include "framework/core/kernel/VorexCore.h"
#include "framework/subpackage/record/SubPackageResFileInfo.h"
#include "platform/async/Routine.h"
#include "platform/engine/Engine.h"
#include "tools/content-builder/PackageBuilder.h"

namespace fs = std::filesystem;

namespace {

using namespace Vorex::Framework::Asset;
namespace CB = Vorex::Tools::ContentBuilder;

constexpr const char* kTag = "drop";

std::string Name(std::size_t i) {
    return "drop/d" + std::to_string(i % 100) + "/f" + std::to_string(i) + ".bin";
}

// One optional tag holding every file of the set, each file in no other tag: the game's own provider would answer
// the same from its catalogue.
class OneTagProvider : public IOptionalPackageHelperProvider {
public:
    explicit OneTagProvider(std::size_t files) {
        for (std::size_t i = 0; i < files; ++i)
            names.push_back(Name(i));
    }
    bool EnableAccessTimeCheck() override { return false; }
    std::optional<std::vector<std::string>> GetAllOptionalTags() override { return std::vector<std::string>{kTag}; }
    OptionalTagState GetOptionalTagState(const std::string&) override { return state; }
    std::optional<ResFileList> GetResFilesInTag(const std::string&) override {
        ResFileList list;
        list.reserve(names.size());
        for (const auto& name : names)
            list.push_back(std::make_shared<Subpackage::SubPackageOtherInfo>(name, 0, 1024, "chunk", 0));
        return list;
    }
    bool IsInInner(const Subpackage::SubPackageResFileInfo&) override { return false; }
    bool IsInCache(const Subpackage::SubPackageResFileInfo&) override { return false; }
    void DisposeTagData(const std::string&) override {}
    void ChangeTagState(const std::string&, OptionalTagState s) override { state = s; }
    std::optional<std::vector<std::string>> GetResFileTags(const std::string&) override {
        return std::vector<std::string>{kTag};
    }
    void DownloadSubpackageBundles(SubpackageProgressCallback, const std::vector<std::string>&) override {}
    void Delete(const std::string& filePath) override {
        if (::unlink(filePath.c_str()) != 0 && errno != ENOENT)
            throw std::runtime_error("unlink failed: " + filePath);
    }
    void StartRoutine(Platform::Routine routine) override {
        Platform::StartRoutine(Vorex::Core::VorexCore::InstancePtr(), std::move(routine));
    }
    std::string GetSavePath(Subpackage::SubPackageResFileInfo& info) override { return info.SavePath(); }

    std::vector<std::string> names;
    OptionalTagState state = OptionalTagState::Complete;
};

void WriteSet(const std::vector<std::string>& paths) {
    const std::vector<char> bytes(1024, 'x');
    for (const auto& path : paths) {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    ::sync();
}

void CheckGone(const std::vector<std::string>& paths, const char* who) {
    for (const auto& path : paths)
        if (fs::exists(path))
            throw std::runtime_error(std::string(who) + " left " + path);
}

struct OurRun {
    double seconds = 0;
    double firstFrame = 0;   // the call: collecting the tag's records, then the first slice
    double longestFrame = 0; // of the frames after it
    int frames = 0;
};

OurRun Ours(Platform::Engine& engine, OneTagProvider& provider) {
    auto& helper = VorexSubPackageHelper::Instance();
    provider.state = OptionalTagState::Complete;
    OurRun run;
    const auto start = std::chrono::steady_clock::now();
    // The first slice runs inside the call, as a frame's routine step would.
    run.firstFrame = Vorex::Bench::SecondsOf([&] {
        if (!helper.DeleteOptionalPackages(std::vector<std::string>{kTag}))
            throw std::runtime_error("the deletion did not start");
    });
    run.frames = 1;
    while (helper.IsDeleting()) {
        run.longestFrame = std::max(run.longestFrame, Vorex::Bench::SecondsOf([&] { engine.Step(0.016f); }));
        ++run.frames;
    }
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (provider.state != OptionalTagState::None)
        throw std::runtime_error("the tag did not end None");
    return run;
}

double Peer(const std::string& list) {
    const std::string command = "xargs -0 -a '" + list + "' rm -f";
    return Vorex::Bench::SecondsOf([&] {
        if (std::system(command.c_str()) != 0)
            throw std::runtime_error("failed: " + command);
    });
}

} // namespace

int main(int argc, char** argv) {
    const std::size_t files = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 10000;
    const fs::path work = fs::temp_directory_path() / ("vorex-delete-bench-" + std::to_string(::getpid()));
    fs::create_directories(work / "persistent");
    CB::PackageOptions options;
    options.basePath = (work / "base.apk").string();
    CB::PackageBuilder::Build(CB::PackageDescription{}, options);

    Vorex::Core::VorexCore::ResetForTests();
    Platform::EngineOptions engineOptions;
    engineOptions.manualClock = false; // the budget is real time
    engineOptions.app.dataPath = options.basePath;
    engineOptions.app.streamingAssetsPath = "jar:file://" + options.basePath + "!/assets";
    engineOptions.app.persistentDataPath = (work / "persistent").string();
    auto engine = std::make_unique<Platform::Engine>(engineOptions);
    Vorex::Core::FileSystem::InnerPackage::Init({});
    Vorex::Core::FileSystem::OuterPackage::Init();
    Vorex::Core::VorexCore::Instance();
    SubpackageDownloadServiceBuilder::Regist();
    {
        const auto settings = Vorex::Core::FileSystem::OuterPackage::GetRealPath(AssetManagerSetting::FilePath());
        fs::create_directories(fs::path(settings).parent_path());
        std::ofstream(settings) << R"({"assetLoaderType":0,"bundleLoaderSetting":{"useSubPackage":true}})";
    }
    auto provider = std::make_shared<OneTagProvider>(files);
    auto& helper = VorexSubPackageHelper::Instance();
    if (!helper.IsOpened())
        throw std::runtime_error("the helper is closed");
    helper.SetProvider(provider);

    std::vector<std::string> paths;
    for (const auto& name : provider->names)
        paths.push_back(Vorex::Core::FileSystem::OuterPackage::GetRealPath(name));
    const std::string list = (work / "list").string();
    {
        std::ofstream out(list, std::ios::binary);
        for (const auto& path : paths)
            out << path << '\0';
    }

    const int rounds = Vorex::Bench::PairCount(5);
    Vorex::Bench::Pairs pairs;
    double longest = 0, first = 0;
    int frames = 0;
    for (int r = 0; r < rounds; ++r) {
        WriteSet(paths);
        const OurRun ours = Ours(*engine, *provider);
        CheckGone(paths, "the helper");
        pairs.AddOurs(ours.seconds);
        longest = std::max(longest, ours.longestFrame);
        first = std::max(first, ours.firstFrame);
        frames = std::max(frames, ours.frames);
        WriteSet(paths);
        pairs.AddPeer(Peer(list));
        CheckGone(paths, "rm");
    }
    std::printf("%zu files of 1 KiB in 100 folders, in the temporary folder of a shared machine\n", files);
    pairs.Print("delete", "helper (default budget)", "xargs rm -f", Vorex::Bench::Pairs::Figure::Time,
                static_cast<double>(files), "files");
    std::printf("  longest frame of ours %.1f ms beside the budget of %.1f ms (the first, which also collects the "
                "records, up to %.1f ms); up to %d frames per deletion\n",
                longest * 1e3, helper.DeleteLimitInAFrame() * 1e3, first * 1e3, frames);
    engine.reset();
    fs::remove_all(work);
    return 0;
}
