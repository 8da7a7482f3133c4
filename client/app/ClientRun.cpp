#include "client/app/ClientRun.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>

#include "client/app/AssetSteps.h"
#include "client/app/ClientUpdate.h"
#include "client/shell/CodeLoader.h"
#include "client/shell/ShellStartup.h"
#include "client/shell/entry/Main.h"
#include "client/shell/hotfix/TarselHotfixController.h"
#include "client/shell/hotfix/TarselHotfixService.h"
#include "framework/core/base/Delegate.h"
#include "framework/core/base/ManagedThread.h"
#include "framework/core/crypto/CRC32Util.h"
#include "framework/core/device/DiskUtilsBridge.h"
#include "framework/core/filesystem/InnerPackage.h"
#include "framework/core/filesystem/OuterPackage.h"
#include "framework/core/filesystem/VFileSystem.h"
#include "framework/core/kernel/VorexCore.h"
#include "framework/core/service/ServiceFactory.h"
#include "framework/core/start/VorexFramework.h"
#include "framework/core/utility/PathUtil.h"
#include "framework/hotfix/error/HotfixEnums.h"
#include "framework/hotfix/service/HotfixStepBase.h"
#include "framework/hotfix/version/ResVersionData.h"
#include "platform/async/Routine.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/MainThread.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/log/Log.h"
#include "platform/net/WebRequest.h"
#include "platform/process/ProcessReset.h"
#include "platform/storage/BuiltinPackage.h"
#include "platform/threading/ThreadPool.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Slider.h"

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
bool DownloadContent(Platform::Engine& engine, const std::optional<DownloadSource>& source) {
    namespace Http = Vorex::Core::Service::Http;
    if (!source)
        return false;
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

// The game's own lines (its code module logs "[game v<version>] ...") are printed whatever the verbosity.
constexpr const char* kGameLinePrefix = "[game v";
constexpr double kStartDeadlineSeconds = 180.0;
// The frame the start-up is stepped with, and its length on the wall clock.
constexpr float kFrameTime = 1.0f / 60;
constexpr std::chrono::milliseconds kFrameWait{16};

// The update is followed through the patch screen's service once the screen has made it: each step is printed
// when it begins, and with `killAt` the process ends itself by SIGKILL, as a crash would, once that step has made
// progress (the kill-and-resume runs choose their point this way).
class UpdateFollower {
public:
    UpdateFollower(std::shared_ptr<Platform::Canvas> canvas, std::string killAt, bool quiet,
                   std::function<bool()> downloadKillPoint)
        : m_canvas(std::move(canvas)), m_killAt(std::move(killAt)), m_quiet(quiet),
          m_downloadKillPoint(std::move(downloadKillPoint)) {}

    void Poll() {
        if (m_followed) {
            if (m_killAt == kDownloadStep && m_downloadKillPoint && m_lastStep == kDownloadStep &&
                m_downloadKillPoint())
                Kill(kDownloadStep);
            return;
        }
        auto root = m_canvas->GetSceneObject()->GetTransform();
        if (root->ChildCount() == 0)
            return;
        auto controller = root->GetChild(0)->GetSceneObject()->GetComponent<Vorex::Shell::TarselHotfixController>();
        if (!controller || !controller->hotfix)
            return;
        m_controller = controller;
        m_followed = controller->hotfix;
        m_followed->RegistOnProcess({this, [this](Vorex::Framework::Hotfix::HotfixStep step, std::int64_t current,
                                                  std::int64_t) { OnProcess(step, current); }});
    }

    // The update asks the release server for its control documents: until the web worker hands the answer over,
    // a frame has nothing to do.
    bool WaitsForTheServer() const {
        const auto* step = m_followed ? m_followed->CurrentStep() : nullptr;
        return step && step->GetStep() == Vorex::Framework::Hotfix::HotfixStep::RequestPatchData;
    }

    // The update has finished and the patch screen's code loading has ended, without the game (it was refused).
    bool EndedWithoutTheGame() const {
        const auto controller = m_controller.lock();
        return m_followed && controller && !controller->hotfix && !Platform::HasRunningRoutines(*controller);
    }

private:
    void OnProcess(Vorex::Framework::Hotfix::HotfixStep step, std::int64_t current) {
        const std::string name = Vorex::Framework::Hotfix::HotfixStepName(step);
        if (name != m_lastStep && !m_quiet)
            PrintLine("update: step " + name);
        m_lastStep = name;
        const bool ownPoint = name == kDownloadStep && m_downloadKillPoint;
        if (!m_killAt.empty() && name == m_killAt && current >= 1 && !ownPoint)
            Kill(name);
    }

    static void Kill(const std::string& step) {
        PrintLine("update: killed during " + step);
        ::kill(::getpid(), SIGKILL);
    }

    static constexpr const char* kDownloadStep = "Download";
    std::shared_ptr<Platform::Canvas> m_canvas;
    std::string m_killAt;
    bool m_quiet;
    std::function<bool()> m_downloadKillPoint;
    std::weak_ptr<Vorex::Shell::TarselHotfixController> m_controller;
    std::shared_ptr<Vorex::Shell::TarselHotfixService> m_followed;
    std::string m_lastStep;
};

} // namespace

bool StartThroughEntry(Platform::Engine& engine, const std::string& killAt, bool quiet,
                       std::function<bool()> downloadKillPoint) {
    auto object = Platform::SceneObject::Create("Main");
    object->SetActive(false); // the scene's fields are set before the engine wakes the behaviour
    auto main = object->AddComponent<Vorex::Shell::Main>();
    main->slider = Platform::SceneObject::Create("Slider")->AddComponent<Platform::Slider>();
    main->canvas = Platform::SceneObject::Create("Canvas")->AddComponent<Platform::Canvas>();
    UpdateFollower follower(main->canvas, killAt, quiet, std::move(downloadKillPoint));
    object->SetActive(true);
    if (!quiet)
        PrintLine("entry: Main placed; start-up runs");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(kStartDeadlineSeconds);
    while (!Vorex::Shell::CodeLoader::Update && !follower.EndedWithoutTheGame() &&
           std::chrono::steady_clock::now() < deadline) {
        engine.Step(kFrameTime);
        follower.Poll();
        // Frames are stepped back to back; while the update waits for the server, the host waits on the web
        // worker's hand-off instead (for at most one frame's time, as a paced frame would), so no run of empty
        // frames, each a frame time on the engine's clock, passes while the answer is on its way.
        if (follower.WaitsForTheServer())
            Platform::WebRequest::WaitForFinishedTransfers(1, kFrameWait);
    }
    const bool started = static_cast<bool>(Vorex::Shell::CodeLoader::Update);
    if (!quiet)
        PrintLine(std::string("entry: ") + (started ? "the game's code started" : "the game's code did not start") +
                  ", framework started " + (Vorex::Framework::VorexFramework::IsStarted() ? "yes" : "no"));
    return started;
}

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
        else if (arg == "--kill-at")
            options.killAt = next();
        else if (arg == "--served" && !acceptServer)
            options.served = next();
        else if (arg == "--verbose")
            options.verbose = true;
        else {
            std::fprintf(stderr,
                         "usage: %s [--seconds S] [--package built-in.zip] [--root folder] %s[--content "
                         "served-folder] [--kill-at STEP] [--verbose]\n",
                         program.c_str(), acceptServer ? "[--server URL] " : "[--served folder] ");
            std::exit(2);
        }
    }
    if (options.root.empty())
        options.root = (std::filesystem::temp_directory_path() / "vorex-client").string();
    return options;
}

namespace {

int RunClientInEngine(const ClientOptions& options, const DownloadSourceFunc& downloads) {
    std::filesystem::create_directories(options.root + "/files");
    std::filesystem::create_directories(options.root + "/cache");

    // Framework warnings and errors are printed as they come; information lines too with --verbose.
    Platform::Log::AddSink([verbose = options.verbose](const Platform::LogEntry& entry) {
        if (verbose || entry.level != Platform::LogLevel::Info || entry.message.starts_with(kGameLinePrefix))
            std::fprintf(stderr, "[%s] %s\n", Platform::LogLevelName(entry.level), entry.message.c_str());
    });

    // The source is asked for first: a release source decides which package is installed.
    std::optional<DownloadSource> source;
    if (downloads && !(source = downloads()))
        return 1;
    const bool release = source && !source->releaseUrl.empty();
    std::string package = options.package;
    if (release) {
        try {
            package = PackageForRelease(options.package, options.root, source->releaseUrl);
        } catch (const std::exception& e) {
            PrintLine(std::string("package: ") + e.what());
            return 1;
        }
        PrintLine("package: " + package + " points its update at " + source->releaseUrl);
    }

    Platform::EngineOptions engineOptions;
    engineOptions.manualClock = false;
    engineOptions.app.platform = Platform::RuntimePlatform::Android;
    engineOptions.app.dataPath = package;
    engineOptions.app.persistentDataPath = options.root + "/files";
    engineOptions.app.temporaryCachePath = options.root + "/cache";
    Platform::Engine engine(engineOptions);
    PrintLine("engine: created on the main thread, built-in package " + package);
    PrintLine("engine: writable folder " + engineOptions.app.persistentDataPath);

    Platform::BuiltinPackage::Open();
    std::string startError;
    auto flag = Vorex::Framework::VorexLaunchErrorFlag::None;
    // With a release the entry behaviour runs the whole start-up: the framework, the patch screen, the update and
    // the game's verified code. Without one only the framework is started.
    bool entryStarted = false;
    if (release)
        entryStarted = StartThroughEntry(engine, options.killAt, false, source->downloadKillPoint);
    else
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
    // A run that fails from here on still quits the application, as the process's end does on a device: what
    // the start-up registered leaves with the hub, not at the process's exit.
    const auto quitWith = [&](int code) {
        engine.Quit();
        Platform::BuiltinPackage::Close();
        return code;
    };
    if (!startError.empty() || (release && !entryStarted)) {
        PrintLine("framework: start failed: " + (startError.empty() ? "the entry did not reach the game" : startError));
        return quitWith(1);
    }
    if (release) {
        const auto version = Vorex::Framework::Hotfix::ResVersionData::Load();
        PrintLine("update: resource version " + (version ? version->ResVersion : std::string("unknown")));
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

    if (source && !release && !DownloadContent(engine, source))
        return quitWith(1);
    if (!RunAssetSteps(engine))
        return quitWith(1);
    if (source && !source->subpackageUrl.empty()) {
        if (!RunSubpackageSteps(engine, source->subpackageUrl))
            return quitWith(1);
    } else {
        PrintLine("subpackage: no chunk file server given; the subpackage steps are skipped");
    }

    auto start = std::chrono::steady_clock::now();
    engine.RunFor(options.seconds);
    double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    PrintLine("frame: ran " + std::to_string(frames) + " frames in " + std::to_string(elapsed).substr(0, 4) + " s");
    if (!*workerDone)
        PrintLine("task: the worker result did not arrive");

    const int code = quitWith(*workerDone ? 0 : 1);
    PrintLine("core: application quit " + std::string(Vorex::Core::VorexCore::IsApplicationQuit() ? "yes" : "no"));
    return code;
}

} // namespace

int RunClient(const ClientOptions& options, const DownloadSourceFunc& downloads) {
    const int code = RunClientInEngine(options, downloads);
    // The process-wide state of the run (the asset manager with its loader and download service, the bundle and
    // atlas registries, ...) goes now, upper layers first, and not in the unordered destruction of statics at
    // exit, where a loader would close bundles into registries already gone.
    Platform::ProcessReset::ResetAll();
    return code;
}

} // namespace Vorex::Client
