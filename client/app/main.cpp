// vorex-client — the headless client. Creates the engine on a sample built-in package, starts the framework,
// runs frames for a few seconds with a per-frame callback and a worker-thread result handed to the main
// thread, then quits, printing what happened in plain lines.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/core/base/Delegate.h"
#include "framework/core/base/ManagedThread.h"
#include "framework/core/crypto/CRC32Util.h"
#include "framework/core/device/DiskUtilsBridge.h"
#include "framework/core/filesystem/FileSystemLauncher.h"
#include "framework/core/filesystem/InnerPackage.h"
#include "framework/core/filesystem/OuterPackage.h"
#include "framework/core/filesystem/VFileSystem.h"
#include "framework/core/kernel/VorexCore.h"
#include "framework/core/service/ServiceFactory.h"
#include "framework/core/start/CoreInjector.h"
#include "framework/core/start/VorexFramework.h"
#include "framework/core/utility/PathUtil.h"
#include "framework/http/service/HttpDownloadService.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/MainThread.h"
#include "platform/engine/Time.h"
#include "platform/log/Log.h"
#include "platform/storage/BuiltinPackage.h"
#include "platform/threading/ThreadPool.h"
#include "tools/content-server/ContentServer.h"

namespace {

// Flushes after each line so that output shows at once even through a pipe, and keeps its place
// relative to the unbuffered stderr lines that the log sink writes.
void Say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// Run settings with their defaults. The package and content paths are macros that must be defined
// when this is compiled; an empty root means that no folder was given, and ParseOptions then fills
// it in.
struct Options {
    double seconds = 3.0;
    std::string package = VOREX_SAMPLE_PACKAGE;
    std::string root;
    std::string content = VOREX_SAMPLE_CONTENT;
    bool verbose = false;
};

// Reads the arguments left to right, a later repeat of an option replacing the earlier one. An
// unknown option or a missing value ends the process with code 2, which keeps usage errors apart
// from the code 1 that main returns for a failed run.
Options ParseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Captures i by reference, so taking a value also moves the loop past it. With "--seconds
        // 5 --verbose", i is 1 at the option, next returns argv[2] and leaves i at 2, and the loop
        // goes on at argv[3].
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "vorex-client: %s needs a value\n", arg.c_str());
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
        else if (arg == "--verbose")
            options.verbose = true;
        else {
            std::fprintf(stderr, "usage: vorex-client [--seconds S] [--package built-in.zip] [--root folder] "
                                 "[--content served-folder] [--verbose]\n");
            std::exit(2);
        }
    }
    // The fallback folder has a fixed name, so what one run writes there can still be present in
    // the next.
    if (options.root.empty())
        options.root = (std::filesystem::temp_directory_path() / "vorex-client").string();
    return options;
}

// What the server is expected to deliver for one file, measured on the source folder before any
// download. The path is relative to the content folder, with forward slashes.
struct ServedFile {
    std::string relativePath;
    std::int64_t size = 0;
    std::int32_t crc32 = 0;
};

std::vector<ServedFile> ListServedFiles(const std::string& root) {
    std::vector<ServedFile> files;
    for (auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        // Empty files are left out because a download is queued as the byte range 0 to size - 1,
        // which for size 0 would end at -1.
        if (!entry.is_regular_file() || entry.file_size() == 0)
            continue;
        ServedFile file;
        // generic_string gives forward slashes on each platform, which SplitPath relies on to find
        // the folders.
        file.relativePath = std::filesystem::relative(entry.path(), root).generic_string();
        file.size = static_cast<std::int64_t>(entry.file_size());
        file.crc32 = Vorex::CRC32Util::GetCrc32FromFile(entry.path().string());
        files.push_back(file);
    }
    // Directory iteration has no specified order; sorting makes the queue and the printed lines
    // the same from run to run.
    std::sort(files.begin(), files.end(), [](auto& a, auto& b) { return a.relativePath < b.relativePath; });
    return files;
}

// Cuts a path at its slashes: "a/b/c.txt" gives "a", "b", "c.txt". A path without a slash gives
// one part, and the result is never empty, since the text after the last slash is added even when
// it is empty.
std::vector<std::string> SplitPath(const std::string& path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t slash; (slash = path.find('/', start)) != std::string::npos; start = slash + 1)
        parts.push_back(path.substr(start, slash - start));
    parts.push_back(path.substr(start));
    return parts;
}

// Serves the sample content from an embedded content server and downloads every file of it through the HTTP
// download service into the writable folder, printing progress, then checks each file's CRC-32.
bool DownloadSampleContent(Platform::Engine& engine, const Options& options) {
    namespace Http = Vorex::Core::Service::Http;
    Vorex::Tools::ContentServer server(Vorex::Tools::ContentServerOptions{options.content});
    if (!server.Start()) {
        Say("download: the content server could not start over " + options.content);
        return false;
    }
    Say("download: content server on " + server.BaseUrl() + " serving " + options.content);
    auto files = ListServedFiles(options.content);
    std::int64_t total = 0;
    for (auto& f : files)
        total += f.size;

    Vorex::Framework::Http::HttpDownloadService::Regist();
    // The two counters change on different threads, failed on the download worker and finished on
    // the main thread. A failure is counted before its main-thread task is queued, so once
    // finished reaches the number of files, failed is complete as well.
    std::atomic<int> finished{0}, failed{0};
    auto& hub = Vorex::Core::VorexCore::Instance();
    auto onResult = [&](const std::string& name, Http::ErrorType error) {
        // Results arrive on the download worker thread; the line is printed on the main thread.
        if (error != Http::ErrorType::None)
            ++failed;
        // The name and error are copied because the task runs in a later frame, after this
        // callback has returned. Counting inside the task also means the wait loop ends only after
        // each result line has been printed.
        hub.AddMainThreadTask([&finished, name, error] {
            Say("download:   " + name +
                (error == Http::ErrorType::None
                     ? std::string(" done")
                     : " failed with error bits " + std::to_string(static_cast<int>(error))));
            ++finished;
        });
        return true;
    };
    std::string baseUrl = server.BaseUrl() + "/";
    // One callback serves as both result handlers, telling success from failure by the error
    // value.
    auto service = Vorex::Core::Service::ServiceFactory::GetHttpDownloadService(
        [baseUrl] { return std::vector<std::string>{baseUrl}; }, onResult, onResult);
    const std::string target = Platform::Application::PersistentDataPath() + "/Downloads";
    // Clears files left by an earlier run; otherwise a stale copy with the right CRC-32 could pass
    // the final check without having been downloaded.
    std::filesystem::remove_all(target);
    std::filesystem::create_directories(target);
    auto handle = service->SetDownloadPathPrefix(target);
    // The range is inclusive, so a 10-byte file is asked for as 0 to 9. The CRC-32 passed here is
    // the one computed from the source file.
    for (auto& f : files)
        service->Download(f.relativePath, f.relativePath, handle, SplitPath(f.relativePath), 0, f.size - 1, f.crc32);
    Say("download: " + std::to_string(files.size()) + " files, " + std::to_string(total) + " bytes queued");
    service->Start();

    // Frames go on at the engine's pace while the downloads run; progress is printed as it changes.
    std::int64_t lastReported = -1;
    // Bounds the wait to 60 seconds, so a stalled download ends in a failure report rather than a
    // hang. The steady clock is unaffected by changes to the system time.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool done = false;
    while (!done && std::chrono::steady_clock::now() < deadline) {
        // These frames must run for the loop to finish: the tasks that raise finished are
        // delivered on the main thread, which is the thread waiting here.
        engine.RunFor(0.1);
        auto complete = service->CompleteSize();
        if (complete != lastReported) {
            Say("download: " + std::to_string(complete) + " of " + std::to_string(total) + " bytes");
            lastReported = complete;
        }
        // With no files to fetch, 0 equals 0 and the loop ends after its first pass; the function
        // then returns true with 0 of 0 checked.
        done = finished.load() == static_cast<int>(files.size());
    }
    // The service is disposed while its server is still up, so the client side goes first. This
    // happens before the result is judged, so success and failure clean up alike.
    service->Dispose();
    server.Stop();
    if (!done || failed.load() > 0) {
        Say("download: " + std::to_string(failed.load()) + " failed, " + std::to_string(finished.load()) + " of " +
            std::to_string(files.size()) + " reported");
        return false;
    }
    int matching = 0;
    // Reads the files back from disk instead of relying on the reported results, so a file that is
    // missing or written wrongly fails the run even if its download reported no error.
    for (auto& f : files) {
        auto path = target + "/" + f.relativePath;
        if (std::filesystem::exists(path) && Vorex::CRC32Util::GetCrc32FromFile(path) == f.crc32)
            ++matching;
        else
            Say("download:   " + f.relativePath + " does not match the served file");
    }
    Say("download: checked " + std::to_string(matching) + " of " + std::to_string(files.size()) +
        " files against the server's CRC-32");
    return matching == static_cast<int>(files.size());
}

} // namespace

int main(int argc, char** argv) {
    Options options = ParseOptions(argc, argv);
    std::filesystem::create_directories(options.root + "/files");
    std::filesystem::create_directories(options.root + "/cache");

    // Framework warnings and errors are printed as they come; information lines too with --verbose.
    Platform::Log::AddSink([verbose = options.verbose](const Platform::LogEntry& entry) {
        if (verbose || entry.level != Platform::LogLevel::Info)
            std::fprintf(stderr, "[%s] %s\n", Platform::LogLevelName(entry.level), entry.message.c_str());
    });

    Platform::EngineOptions engineOptions;
    // Frames follow real time, which the download wait needs, as its deadline is measured on a
    // real clock.
    engineOptions.manualClock = false;
    engineOptions.app.platform = Platform::RuntimePlatform::Android;
    engineOptions.app.dataPath = options.package;
    engineOptions.app.persistentDataPath = options.root + "/files";
    engineOptions.app.temporaryCachePath = options.root + "/cache";
    Platform::Engine engine(engineOptions);
    Say("engine: created on the main thread, built-in package " + options.package);
    Say("engine: writable folder " + engineOptions.app.persistentDataPath);

    Vorex::Framework::CoreInjector::Regist();
    // Dividing by 1048576 (1024 * 1024) turns bytes into whole MiB, rounding down.
    Say("core: platform name " + Vorex::Framework::PathUtil::GetPlatformName() + ", free space " +
        std::to_string(Vorex::Framework::DiskUtilsBridge::CheckAvailableSpaceBytes() / 1048576) + " MiB");

    Platform::BuiltinPackage::Open();
    auto entries = Platform::BuiltinPackage::Archive()->EntryNames();
    Say("package: " + std::to_string(entries.size()) + " entries");
    for (auto& name : entries)
        Say("package:   " + name);

    Vorex::Framework::VorexLaunchErrorFlag flag;
    // Start can fail in two ways, by throwing or by returning a flag other than None. Both print a
    // line and end the run with code 1.
    try {
        Vorex::Framework::VorexFramework::SetLaunchers(
            {std::make_shared<Vorex::Core::FileSystem::FileSystemLauncher>()});
        flag = Vorex::Framework::VorexFramework::Start();
    } catch (const std::exception& e) {
        Say(std::string("framework: start failed: ") + e.what());
        return 1;
    }
    if (flag != Vorex::Framework::VorexLaunchErrorFlag::None) {
        Say("Do VorexFramework.Start failed with error : " + Vorex::Framework::ToString(flag));
        return 1;
    }
    Say("framework: VorexFramework.Start returned " + Vorex::Framework::ToString(flag));
    namespace FS = Vorex::Core::FileSystem;
    Say(std::string("filesystem: built-in package uses combined content files: ") +
        (FS::InnerPackage::IsCombineFile() ? "yes" : "no"));
    Say("filesystem: writable package at " + FS::OuterPackage::GetRootPath());
    for (const char* path : {"Vorex/Config/startup.json", "LuaProject/main.lua", "sample/readme.txt"}) {
        auto text = FS::VFileSystem::ReadAllText(path);
        // Drops trailing line breaks so that the text ends its printed line cleanly. The empty
        // check comes first because back() must not be called on an empty string.
        while (!text.empty() && text.back() == '\n')
            text.pop_back();
        // The resolved path shows which copy was read: one that begins with the writable package's
        // root is the writable copy, and anything else is reported as built-in.
        bool writable = FS::VFileSystem::GetRealPath(path).starts_with(FS::OuterPackage::GetRootPath());
        Say(std::string("filesystem: ") + path + " (" + (writable ? "writable copy" : "built-in package") + ") says " +
            text);
    }

    auto& hub = Vorex::Core::VorexCore::Instance();
    Say("core: hub created, main thread id " + std::to_string(hub.MainThreadID()));
    // Counts from registration on, so the frames run during the download are included. The
    // callbacks hold it by reference, so it has to outlive the last frame and the quit notice.
    long frames = 0;
    int frameKey = 0;
    // The addresses of frameKey and frames give the two callbacks distinct targets; the value of
    // frameKey is never read.
    hub.RegisterUpdate(Vorex::Core::Action(&frameKey, [&] {
        ++frames;
        if (frames % 60 == 0)
            Say("frame: " + std::to_string(frames) + " frames, game time " +
                std::to_string(Platform::Time::TimeSinceStart()).substr(0, 5) + " s");
    }));
    hub.RegisterOnApplicationQuit(Vorex::Core::Action(&frames, [&] { Say("core: quit notice received"); }));

    std::atomic<bool> workerDone{false};
    Platform::ThreadPool::QueueUserWorkItem([&] {
        // Worker side: compute, then hand the result to the main thread through the hub.
        std::uint64_t sum = 0;
        // The sum can be checked by hand: 1428571 full cycles of 0 to 6 add 21 each, giving
        // 29999991, and the last three numbers add 1, 2 and 3, so 29999997 is printed.
        for (std::uint64_t i = 1; i <= 10'000'000; ++i)
            sum += i % 7;
        auto workerId = Vorex::Core::CurrentManagedThreadId();
        // sum and workerId are copied because they are locals of the worker function, which may
        // have returned by the time the task runs. The id is taken outside the task, since inside
        // it the main thread's id would be read.
        hub.AddMainThreadTask([&, sum, workerId] {
            Say("task: worker thread " + std::to_string(workerId) + " computed " + std::to_string(sum) +
                "; delivered on the main thread: " + (Platform::IsMainThread() ? "yes" : "no"));
            workerDone = true;
        });
    });

    // The frames run in here can already deliver the worker's result, before the timed run below
    // begins.
    if (!DownloadSampleContent(engine, options))
        return 1;

    auto start = std::chrono::steady_clock::now();
    engine.RunFor(options.seconds);
    double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    Say("frame: ran " + std::to_string(frames) + " frames in " + std::to_string(elapsed).substr(0, 4) + " s");
    if (!workerDone)
        Say("task: the worker result did not arrive");

    // Quit comes while the hub's callbacks and the variables they refer to are still alive, and
    // before the built-in package is closed.
    engine.Quit();
    Say("core: application quit " + std::string(Vorex::Core::VorexCore::IsApplicationQuit() ? "yes" : "no"));
    Platform::BuiltinPackage::Close();
    return workerDone ? 0 : 1;
}
