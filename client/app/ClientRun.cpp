#include "client/app/ClientRun.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>

#include "client/app/ClientUpdate.h"
#include "client/app/AssetSteps.h"
#include "client/shell/ShellStartup.h"
#include "framework/core/base/Delegate.h"
#include "framework/core/base/ManagedThread.h"
#include "framework/core/crypto/CRC32Util.h"
#include "framework/core/device/DiskUtilsBridge.h"
#include "framework/core/filesystem/InnerPackage.h"
#include "framework/core/filesystem/OuterPackage.h"
#include "framework/core/filesystem/VFileSystem.h"
#include "framework/core/kernel/VorexCore.h"
#include "framework/core/service/ServiceFactory.h"
#include "framework/core/utility/PathUtil.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/MainThread.h"
#include "platform/engine/Time.h"
#include "platform/log/Log.h"
#include "platform/storage/BuiltinPackage.h"
#include "platform/threading/ThreadPool.h"

namespace Vorex::Client {
namespace {

std::vector<std::string> SplitPath(const std::string& path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t slash; (slash = path.find('/', start)) != std::string::npos; start = slash + 1)
        parts.push_back(path.substr(start, slash - start));
    parts.push_back(path.substr(start));
    return parts;
}

// Downloads every file of the source through the HTTP download service into the writable folder, printing
// progress, then checks each file's CRC-32.
bool DownloadContent(Platform::Engine& engine, const DownloadSourceFunc& downloads) {
    namespace Http = Vorex::Core::Service::Http;
    auto source = downloads();
    if (!source)
        return false;
    if (!source->releaseUrl.empty())
        return RunUpdate(engine, source->releaseUrl);
    const auto& files = source->files;
    std::int64_t total = 0;
    for (auto& f : files)
        total += f.size;

    std::atomic<int> finished{0}, failed{0};
    auto& hub = Vorex::Core::VorexCore::Instance();
    auto onResult = [&](const std::string& name, Http::ErrorType error) {
        // Results arrive on the download worker thread; the line is printed on the main thread.
        if (error != Http::ErrorType::None)
            ++failed;
        hub.AddMainThreadTask([&finished, name, error] {
            PrintLine("download:   " + name +
                      (error == Http::ErrorType::None
                           ? std::string(" done")
                           : " failed with error bits " + std::to_string(static_cast<int>(error))));
            ++finished;
        });
        return true;
    };
    std::string baseUrl = source->baseUrl;
    if (!baseUrl.ends_with('/'))
        baseUrl += '/';
    auto service = Vorex::Core::Service::ServiceFactory::GetHttpDownloadService(
        [baseUrl] { return std::vector<std::string>{baseUrl}; }, onResult, onResult);
    const std::string target = Platform::Application::PersistentDataPath() + "/Downloads";
    std::filesystem::remove_all(target);
    std::filesystem::create_directories(target);
    auto handle = service->SetDownloadPathPrefix(target);
    for (auto& f : files)
        service->Download(f.relativePath, f.relativePath, handle, SplitPath(f.relativePath), 0, f.size - 1, f.crc32);
    PrintLine("download: " + std::to_string(files.size()) + " files, " + std::to_string(total) + " bytes queued");
    service->Start();

    // Frames go on at the engine's pace while the downloads run; progress is printed as it changes.
    std::int64_t lastReported = -1;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool done = false;
    while (!done && std::chrono::steady_clock::now() < deadline) {
        engine.RunFor(0.1);
        auto complete = service->CompleteSize();
        if (complete != lastReported) {
            PrintLine("download: " + std::to_string(complete) + " of " + std::to_string(total) + " bytes");
            lastReported = complete;
        }
        done = finished.load() == static_cast<int>(files.size());
    }
    service->Dispose();
    if (!done || failed.load() > 0) {
        PrintLine("download: " + std::to_string(failed.load()) + " failed, " + std::to_string(finished.load()) +
                  " of " + std::to_string(files.size()) + " reported");
        return false;
    }
    int matching = 0;
    for (auto& f : files) {
        auto path = target + "/" + f.relativePath;
        if (std::filesystem::exists(path) && Vorex::CRC32Util::GetCrc32FromFile(path) == f.crc32)
            ++matching;
        else
            PrintLine("download:   " + f.relativePath + " does not match the served file");
    }
    PrintLine("download: checked " + std::to_string(matching) + " of " + std::to_string(files.size()) +
              " files against the server's CRC-32");
    return matching == static_cast<int>(files.size());
}

} // namespace

void PrintLine(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

std::vector<ContentFile> ListContentFiles(const std::string& root) {
    std::vector<ContentFile> files;
    for (auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file() || entry.file_size() == 0)
            continue;
        ContentFile file;
        file.relativePath = std::filesystem::relative(entry.path(), root).generic_string();
        file.size = static_cast<std::int64_t>(entry.file_size());
        file.crc32 = Vorex::CRC32Util::GetCrc32FromFile(entry.path().string());
        files.push_back(file);
    }
    std::sort(files.begin(), files.end(), [](auto& a, auto& b) { return a.relativePath < b.relativePath; });
    return files;
}

ClientOptions ParseClientOptions(int argc, char** argv, const std::string& program, bool acceptServer) {
    ClientOptions options;
    options.package = VOREX_SAMPLE_PACKAGE;
    options.content = VOREX_SAMPLE_CONTENT;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "%s: %s needs a value\n", program.c_str(), arg.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (arg == "--seconds")
            options.seconds = std::stod(next());
        else if (arg == "--package")
            options.package = next();
        else if (arg == "--root")
            options.root = next();
        else if (arg == "--content")
            options.content = next();
        else if (arg == "--server" && acceptServer)
            options.server = next();
        else if (arg == "--verbose")
            options.verbose = true;
        else {
            std::fprintf(stderr,
                         "usage: %s [--seconds S] [--package built-in.zip] [--root folder] %s[--content "
                         "served-folder] [--verbose]\n",
                         program.c_str(), acceptServer ? "[--server URL] " : "");
            std::exit(2);
        }
    }
    if (options.root.empty())
        options.root = (std::filesystem::temp_directory_path() / "vorex-client").string();
    return options;
}

int RunClient(const ClientOptions& options, const DownloadSourceFunc& downloads) {
    std::filesystem::create_directories(options.root + "/files");
    std::filesystem::create_directories(options.root + "/cache");

    // Framework warnings and errors are printed as they come; information lines too with --verbose.
    Platform::Log::AddSink([verbose = options.verbose](const Platform::LogEntry& entry) {
        if (verbose || entry.level != Platform::LogLevel::Info)
            std::fprintf(stderr, "[%s] %s\n", Platform::LogLevelName(entry.level), entry.message.c_str());
    });

    Platform::EngineOptions engineOptions;
    engineOptions.manualClock = false;
    engineOptions.app.platform = Platform::RuntimePlatform::Android;
    engineOptions.app.dataPath = options.package;
    engineOptions.app.persistentDataPath = options.root + "/files";
    engineOptions.app.temporaryCachePath = options.root + "/cache";
    Platform::Engine engine(engineOptions);
    PrintLine("engine: created on the main thread, built-in package " + options.package);
    PrintLine("engine: writable folder " + engineOptions.app.persistentDataPath);

    Platform::BuiltinPackage::Open();
    std::string startError;
    auto flag = Vorex::Framework::VorexLaunchErrorFlag::None;
    try {
        flag = Vorex::Shell::ShellStartup::Init();
    } catch (const std::exception& e) {
        startError = e.what();
    }
    // The start-up registered the core's hooks first, so they answer whether the launch went well or not.
    PrintLine("core: platform name " + Vorex::Framework::PathUtil::GetPlatformName() + ", free space " +
              std::to_string(Vorex::Framework::DiskUtilsBridge::CheckAvailableSpaceBytes() / 1048576) + " MiB");
    auto entries = Platform::BuiltinPackage::Archive()->EntryNames();
    PrintLine("package: " + std::to_string(entries.size()) + " entries");
    for (auto& name : entries)
        PrintLine("package:   " + name);
    if (!startError.empty()) {
        PrintLine("framework: start failed: " + startError);
        return 1;
    }
    PrintLine("framework: VorexFramework.Start returned " + Vorex::Framework::ToString(flag));

    namespace FS = Vorex::Core::FileSystem;
    PrintLine(std::string("filesystem: built-in package uses combined content files: ") +
              (FS::InnerPackage::IsCombineFile() ? "yes" : "no"));
    PrintLine("filesystem: writable package at " + FS::OuterPackage::GetRootPath());
    for (const char* path : {"Vorex/Config/startup.json", "LuaProject/main.lua", "sample/readme.txt"}) {
        auto text = FS::VFileSystem::ReadAllText(path);
        while (!text.empty() && text.back() == '\n')
            text.pop_back();
        bool writable = FS::VFileSystem::GetRealPath(path).starts_with(FS::OuterPackage::GetRootPath());
        PrintLine(std::string("filesystem: ") + path + " (" + (writable ? "writable copy" : "built-in package") +
                  ") says " + text);
    }

    auto& hub = Vorex::Core::VorexCore::Instance();
    PrintLine("core: hub created, main thread id " + std::to_string(hub.MainThreadID()));
    long frames = 0;
    int frameKey = 0;
    hub.RegisterUpdate(Vorex::Core::Action(&frameKey, [&] {
        ++frames;
        if (frames % 60 == 0)
            PrintLine("frame: " + std::to_string(frames) + " frames, game time " +
                      std::to_string(Platform::Time::TimeSinceStart()).substr(0, 5) + " s");
    }));
    hub.RegisterOnApplicationQuit(Vorex::Core::Action(&frames, [&] { PrintLine("core: quit notice received"); }));

    // Shared with the worker: the run may end (a failed download) while the worker still counts.
    auto workerDone = std::make_shared<std::atomic<bool>>(false);
    Platform::ThreadPool::QueueUserWorkItem([&hub, workerDone] {
        // Worker side: compute, then hand the result to the main thread through the hub.
        std::uint64_t sum = 0;
        for (std::uint64_t i = 1; i <= 10'000'000; ++i)
            sum += i % 7;
        auto workerId = Vorex::Core::CurrentManagedThreadId();
        hub.AddMainThreadTask([workerDone, sum, workerId] {
            PrintLine("task: worker thread " + std::to_string(workerId) + " computed " + std::to_string(sum) +
                      "; delivered on the main thread: " + (Platform::IsMainThread() ? "yes" : "no"));
            *workerDone = true;
        });
    });

    if (downloads && !DownloadContent(engine, downloads))
        return 1;
    if (!RunAssetSteps(engine))
        return 1;

    auto start = std::chrono::steady_clock::now();
    engine.RunFor(options.seconds);
    double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    PrintLine("frame: ran " + std::to_string(frames) + " frames in " + std::to_string(elapsed).substr(0, 4) + " s");
    if (!*workerDone)
        PrintLine("task: the worker result did not arrive");

    engine.Quit();
    PrintLine("core: application quit " + std::string(Vorex::Core::VorexCore::IsApplicationQuit() ? "yes" : "no"));
    Platform::BuiltinPackage::Close();
    return *workerDone ? 0 : 1;
}

} // namespace Vorex::Client
