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
#include <fstream>
#include <memory>
#include <set>
#include <system_error>
#include <thread>

#include "client/app/AppSample.h"
#include "client/app/AssetSteps.h"
#include "client/app/DevopsSample.h"
#include "client/app/TestRunnerSample.h"
#include "client/app/EcsSample.h"
#include "client/app/EffectsSample.h"
#include "client/app/EngineSample.h"
#include "client/app/FoliageSample.h"
#include "client/app/GrassSample.h"
#include "client/app/InstalledVerify.h"
#include "client/app/LuaSample.h"
#include "client/app/Progress.h"
#include "client/app/PvsSample.h"
#include "client/app/QualitySample.h"
#include "client/app/RenderSample.h"
#include "client/app/ShadowCacheSample.h"
#include "client/app/WaterSample.h"
#include "client/app/TimeOfDaySample.h"
#include "client/app/UpdateAnswers.h"
#include "client/app/WorldSample.h"
#include "client/app/WeatherSample.h"
#include "client/shell/CodeLoader.h"
#include "client/shell/ShellStartup.h"
#include "client/shell/entry/Main.h"
#include "client/shell/hotfix/TarselHotfixController.h"
#include "client/shell/hotfix/TarselHotfixService.h"
#include "framework/core/base/Delegate.h"
#include "framework/core/base/DevelopmentSetting.h"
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
#include "framework/hotfix/model/HFPatchInfo.h"
#include "framework/hotfix/service/HotfixStepBase.h"
#include "framework/hotfix/version/ResVersionData.h"
#include "platform/async/Routine.h"
#include "platform/codeload/CodeManifest.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/MainThread.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/log/ConsoleText.h"
#include "platform/log/Log.h"
#include "platform/net/WebRequest.h"
#include "platform/process/ProcessReset.h"
#include "platform/storage/BuiltinPackage.h"
#include "platform/threading/ThreadPool.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Slider.h"

namespace Vorex::Client {
namespace {

// The run's one closing line: how far the update road got and, on failure, where, why and what to do.
void PrintVerdict(const std::string& text) {
    PrintLine("verdict: " + text);
}

// The code loading's refusal, in the user's words, for an error line of the patch screen's code check; empty for
// any other line. The log's line carries its time and markup around the text.
std::string CodeRefusal(const std::string& message) {
    using Controller = Vorex::Shell::TarselHotfixController;
    std::string rest;
    const auto has = [&](const char* prefix) {
        const auto at = message.find(prefix);
        if (at == std::string::npos)
            return false;
        rest = message.substr(at + std::string(prefix).size());
        if (const auto markup = rest.find('<'); markup != std::string::npos)
            rest.erase(markup);
        const auto first = rest.find_first_not_of(" \t");
        rest =
            first == std::string::npos ? std::string() : rest.substr(first, rest.find_last_not_of(" \t\n") - first + 1);
        return true;
    };
    const auto fileName = [&] { return std::filesystem::path(rest).filename().string(); };
    for (const char* prefix : {Controller::kFileMismatch, Controller::kPlainMismatch, Controller::kFileNotInManifest})
        if (has(prefix))
            return "the code manifest refused " + fileName() + ": the release was changed after signing";
    if (has(Controller::kManifestBadSignature))
        return "the code manifest's signature does not verify: the release was changed after signing, or signed "
               "with another key";
    if (has(Controller::kManifestVersion))
        return "the code manifest is for version " + rest + ", not the one it came with";
    if (has(Controller::kManifestMissing))
        return "the release has no signed code manifest (" + fileName() + " missing)";
    return {};
}

// The signed code manifest the started code was checked against: which key, which version, how many files.
void PrintCodeManifest() {
    using Platform::CodeLoad::CodeManifest;
    namespace FS = Vorex::Core::FileSystem;
    const auto bytes = FS::VFileSystem::ReadAllBytes(CodeManifest::kManifestFile);
    const auto key = FS::InnerPackage::ExistsFile(CodeManifest::kPublicKeyFile)
                         ? FS::InnerPackage::ReadAllBytes(CodeManifest::kPublicKeyFile)
                         : std::nullopt;
    const auto manifest = bytes ? CodeManifest::Parse(*bytes) : std::nullopt;
    if (!manifest || !key)
        return;
    PrintLine("code: manifest verified with the built-in key " + CodeManifest::Sha256Hex(*key).substr(0, 16) +
              ", version " + manifest->version + ", " + std::to_string(manifest->files.size()) +
              " files checked before loading");
}

// The resource version the last run left in the tree, noted beside it so that the next run can say where it starts.
std::filesystem::path TreeVersionFile(const std::string& root) {
    return std::filesystem::path(root) / "tree-version";
}

// Where the writable tree is and what an earlier run left there.
void PrintTree(const std::string& root) {
    std::string version;
    std::ifstream(TreeVersionFile(root)) >> version;
    std::error_code ec;
    if (version.empty() && !std::filesystem::is_empty(std::filesystem::path(root) / "files", ec) && !ec)
        PrintLine("tree: writable tree " + root +
                  " holds the files of an earlier run that did not end; the update "
                  "goes on from them (remove that folder to start over)");
    else if (version.empty())
        PrintLine("tree: writable tree " + root + " is new; the run starts from the built-in package");
    else
        PrintLine("tree: already at version " + version + " from an earlier run in " + root +
                  " (remove that folder to start over)");
}

// The game's own lines (its code module logs "[game v<version>] ...") are printed whatever the verbosity.
constexpr const char* kGameLinePrefix = "[game v";
constexpr double kStartDeadlineSeconds = 180.0;
constexpr double kFrameGapSeconds = 0.001;
constexpr std::chrono::milliseconds kSpinTime{100};
// A frame's length on the wall clock, the longest the start-up waits for the web worker's hand-off.
constexpr std::chrono::milliseconds kFrameWait{16};

// The update is followed from the service's own events, registered as its run starts (before its first step, so
// that a step finishing an interrupted patch shows too): each step is printed when it begins, each question is
// answered by the headless policy (UpdateAnswers) through the patch screen's own dialog buttons, and with `killAt`
// the process ends itself by SIGKILL, as a crash would, once that step has made progress (the kill-and-resume runs
// choose their point this way).
class UpdateFollower {
public:
    using Service = Vorex::Shell::TarselHotfixService;
    using Controller = Vorex::Shell::TarselHotfixController;

    UpdateFollower(std::shared_ptr<Platform::Canvas> canvas, const EntryOptions& options)
        : m_canvas(std::move(canvas)), m_options(options), m_answers(options.policy, options.releaseUrl) {
        Service::onStarting = [this](Service& service) { Attach(service); };
    }
    ~UpdateFollower() {
        Service::onStarting = nullptr;
        if (m_service)
            Detach(*m_service);
    }
    UpdateFollower(const UpdateFollower&) = delete;
    UpdateFollower& operator=(const UpdateFollower&) = delete;

    // Between frames: the download's own kill point, and the answer that is due. Returns how long the run may
    // sleep before the next frame (a wait for the network or for disk space sleeps, it does not spin).
    double BetweenFrames() {
        // Once some bytes are written too, so that the next run has something to resume from.
        if (m_options.killAt == kDownloadStep && m_options.downloadKillPoint && m_lastStep == kDownloadStep &&
            m_lastCurrent > 0 && m_options.downloadKillPoint())
            Kill(kDownloadStep);
        if (m_progress)
            m_progress->Tick();
        if (!m_pending)
            return 0;
        const double left = std::chrono::duration<double>(m_pending->due - std::chrono::steady_clock::now()).count();
        if (left > 0)
            return std::min(left, 0.1);
        // The answer goes through the dialog the patch screen opened for the question, as a press of its button; a
        // question the screen answered itself (no dialog) needs none.
        if (Controller::tcs && !Controller::tcs->IsCompleted()) {
            if (auto controller = FindController())
                m_pending->yes ? controller->OnClick_btnRed() : controller->OnClick_btnGreen();
            m_pending.reset();
        }
        return 0;
    }

    // The update asks the release server for its control documents: until the web worker hands the answer over,
    // a frame has nothing to do.
    bool WaitsForTheServer() const {
        const auto* step = m_service ? m_service->CurrentStep() : nullptr;
        return step && step->GetStep() == Vorex::Framework::Hotfix::HotfixStep::RequestPatchData;
    }

    // The update has finished and the patch screen's code loading has ended, without the game (it was refused).
    bool EndedWithoutTheGame() const {
        const auto controller = m_controller.lock();
        return m_attached && controller && !controller->hotfix && !Platform::HasRunningRoutines(*controller);
    }
    // The policy gave up on a question: the update cannot go on.
    const std::optional<UpdateFailure>& GaveUp() const { return m_failure; }
    bool Downloaded() const { return m_downloaded; }
    bool FinishedAnEarlierPatch() const { return m_finishedEarlier; }
    std::string RefusedVersion() const { return m_service ? m_service->RefusedVersion() : std::string(); }

private:
    void Attach(Service& service) {
        // Held until the follower goes, so that its handlers are removed from a service that still exists.
        m_service = FindService(service);
        if (!m_service) {
            PrintLine("update: an update service started outside the patch screen; it is not followed");
            return;
        }
        m_attached = true;
        // The server is configuration of this run, not of the package: another address later updates the same
        // installed tree.
        if (!m_options.releaseUrl.empty())
            service.SetCustomUrls(m_options.releaseUrl);
        service.RegistOnProcess({this, [this](Vorex::Framework::Hotfix::HotfixStep step, std::int64_t current,
                                              std::int64_t total) { OnProcess(step, current, total); }});
        service.RegistOnErrorConfirm({this, [this](Service::HotfixError error, Service::Trigger, std::any param) {
                                          Answer(m_answers.ForError(error, Bytes(param), FreeBytes()));
                                      }});
        service.RegistOnErrorChoice({this, [this](Service::HotfixError error, Service::YesOrNo, std::any param) {
                                         Answer(m_answers.ForError(error, Bytes(param), FreeBytes()));
                                     }});
        service.RegistOnConfirm({this, [this](Service::HotfixTips tips, Service::Trigger, std::any param) {
                                     Answer(m_answers.ForTip(tips, Bytes(param), FreeBytes()));
                                 }});
        service.RegistOnChoice({this, [this](Service::HotfixTips tips, Service::YesOrNo, std::any param) {
                                    Answer(m_answers.ForTip(tips, Bytes(param), FreeBytes()));
                                }});
        service.RegistOnDownloadFail(
            {this, [this](std::vector<std::string> urls, double, std::string error, std::int32_t) {
                 m_detail =
                     "download of " + (urls.empty() ? std::string("an archive") : urls.front()) + " failed: " + error;
             }});
        service.RegistOnUnzipFail({this, [this](std::string, std::string name, std::string error, std::int32_t) {
                                       m_detail = "unpacking " + name + " failed: " + error;
                                   }});
        service.RegistOnPatchFail(
            {this, [this](std::string, std::string error, std::int32_t) { m_detail = "patching failed: " + error; }});
    }

    void Detach(Service& service) {
        // Keyed by this follower: any handler of the same list with the same key removes it.
        service.UnregistOnProcess({this, [](Vorex::Framework::Hotfix::HotfixStep, std::int64_t, std::int64_t) {}});
        service.UnregistOnErrorConfirm({this, [](Service::HotfixError, Service::Trigger, std::any) {}});
        service.UnregistOnErrorChoice({this, [](Service::HotfixError, Service::YesOrNo, std::any) {}});
        service.UnregistOnConfirm({this, [](Service::HotfixTips, Service::Trigger, std::any) {}});
        service.UnregistOnChoice({this, [](Service::HotfixTips, Service::YesOrNo, std::any) {}});
        service.UnregistOnDownloadFail({this, [](std::vector<std::string>, double, std::string, std::int32_t) {}});
        service.UnregistOnUnzipFail({this, [](std::string, std::string, std::string, std::int32_t) {}});
        service.UnregistOnPatchFail({this, [](std::string, std::string, std::int32_t) {}});
    }

    // The service the patch screen made and started; null for any other.
    std::shared_ptr<Service> FindService(Service& service) {
        auto controller = FindController();
        return controller && controller->hotfix.get() == &service ? controller->hotfix : nullptr;
    }

    std::shared_ptr<Controller> FindController() {
        if (auto controller = m_controller.lock())
            return controller;
        auto root = m_canvas->GetSceneObject()->GetTransform();
        for (int i = 0; i < root->ChildCount(); ++i)
            if (auto controller = root->GetChild(i)->GetSceneObject()->GetComponent<Controller>()) {
                m_controller = controller;
                return controller;
            }
        return nullptr;
    }

    void Answer(UpdateAnswer answer) {
        PrintLine(answer.line);
        if (answer.kind == UpdateAnswer::Kind::GiveUp) {
            m_pending.reset();
            m_failure =
                UpdateFailure{m_lastStep.empty() ? std::string("Check") : m_lastStep,
                              m_detail.empty() ? answer.cause : answer.cause + " (" + m_detail + ")", answer.advice};
            return;
        }
        m_pending =
            Pending{std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                           std::chrono::duration<double>(answer.waitSeconds)),
                    answer.kind == UpdateAnswer::Kind::Yes};
    }

    void OnProcess(Vorex::Framework::Hotfix::HotfixStep step, std::int64_t current, std::int64_t total) {
        const std::string name = Vorex::Framework::Hotfix::HotfixStepName(step);
        if (name == kPatchStep)
            NoteFetchedWhole();
        // The finished step's progress closes before the lines about the next.
        if (name != m_lastStep)
            m_progress.reset();
        if (name != m_lastStep && m_lastStep == kPatchStep && !m_fetchedWhole.empty() && !m_options.quiet) {
            std::string names;
            for (const auto& path : m_fetchedWhole)
                names += (names.empty() ? "" : ", ") + path;
            PrintLine("update: the binary diff of " + std::to_string(m_fetchedWhole.size()) +
                      " file(s) failed; fetched whole instead: " + names);
            m_fetchedWhole.clear();
        }
        if (name != m_lastStep && !m_options.quiet) {
            PrintLine("update: step " + name);
            m_progress = StepProgress(name);
        }
        m_lastStep = name;
        m_lastCurrent = current;
        if (m_progress)
            m_progress->Update(current, total);
        m_downloaded = m_downloaded || name == kDownloadStep;
        // These report progress only when an earlier run left a patch half applied.
        m_finishedEarlier = m_finishedEarlier ||
                            step == Vorex::Framework::Hotfix::HotfixStep::CheckAndFinishLastPatch ||
                            step == Vorex::Framework::Hotfix::HotfixStep::FinishLastPatch;
        const bool ownPoint = name == kDownloadStep && m_options.downloadKillPoint;
        if (!m_options.killAt.empty() && name == m_options.killAt && current >= 1 && !ownPoint)
            Kill(name);
    }

    // The changes whose diff failed in this patch step, which the step fetches whole.
    void NoteFetchedWhole() {
        const auto* progress = m_service ? m_service->HFProgressInfo() : nullptr;
        if (progress)
            for (const auto& change : progress->GetFailedPatchTaskList())
                m_fetchedWhole.insert(change.virtualPath);
    }

    static std::int64_t Bytes(const std::any& param) {
        const auto* value = std::any_cast<std::int64_t>(&param);
        return value ? *value : 0;
    }
    static std::int64_t FreeBytes() { return Vorex::Framework::DiskUtilsBridge::CheckAvailableSpaceBytes(); }

    static void Kill(const std::string& step) {
        PrintLine("update: killed during " + step);
        ::kill(::getpid(), SIGKILL);
    }

    // Downloading and unpacking count bytes, patching counts files.
    static std::unique_ptr<Progress> StepProgress(const std::string& step) {
        if (step == kDownloadStep || step == "Unzip")
            return std::make_unique<Progress>("update: " + step, Progress::Unit::Bytes);
        if (step == kPatchStep)
            return std::make_unique<Progress>("update: " + step, Progress::Unit::Files);
        return nullptr;
    }

    struct Pending {
        std::chrono::steady_clock::time_point due;
        bool yes;
    };
    static constexpr const char* kDownloadStep = "Download";
    static constexpr const char* kPatchStep = "Patch";
    std::shared_ptr<Platform::Canvas> m_canvas;
    const EntryOptions& m_options;
    UpdateAnswers m_answers;
    std::weak_ptr<Controller> m_controller;
    std::shared_ptr<Service> m_service;
    bool m_attached = false;
    bool m_downloaded = false;
    bool m_finishedEarlier = false;
    std::string m_lastStep;
    std::int64_t m_lastCurrent = 0;
    std::unique_ptr<Progress> m_progress;
    std::string m_detail;
    std::set<std::string> m_fetchedWhole;
    std::optional<Pending> m_pending;
    std::optional<UpdateFailure> m_failure;
};

} // namespace

EntryResult StartThroughEntry(Platform::Engine& engine, const EntryOptions& options) {
    auto object = Platform::SceneObject::Create("Main");
    object->SetActive(false); // the scene's fields are set before the engine wakes the behaviour
    auto main = object->AddComponent<Vorex::Shell::Main>();
    main->slider = Platform::SceneObject::Create("Slider")->AddComponent<Platform::Slider>();
    main->canvas = Platform::SceneObject::Create("Canvas")->AddComponent<Platform::Canvas>();
    UpdateFollower follower(main->canvas, options);
    object->SetActive(true);
    if (!options.quiet)
        PrintLine("entry: Main placed; start-up runs");
    const auto begin = std::chrono::steady_clock::now();
    const auto deadline = begin + std::chrono::duration<double>(kStartDeadlineSeconds);
    bool late = false;
    FrameClock frameClock(engine);
    while (!Vorex::Shell::CodeLoader::Update && !follower.EndedWithoutTheGame() && !follower.GaveUp() &&
           !(late = std::chrono::steady_clock::now() >= deadline)) {
        engine.Step(frameClock.Next());
        const double sleep = follower.BetweenFrames();
        // While the update waits for the server, the host waits on the web worker's hand-off instead (for at most
        // one frame's time, as a paced frame would), so no run of empty frames passes while the answer is on its
        // way. Past its first moments the start-up waits on other threads (downloads, unpacking, patching) far
        // more than it works per frame: a millisecond between frames costs it nothing measurable and keeps the
        // main thread from spinning. A quick start (nothing to update) is not slowed.
        if (sleep <= 0 && follower.WaitsForTheServer()) {
            Platform::WebRequest::WaitForFinishedTransfers(1, kFrameWait);
            continue;
        }
        const bool waiting = std::chrono::steady_clock::now() - begin > kSpinTime;
        if (sleep > 0 || waiting)
            std::this_thread::sleep_for(std::chrono::duration<double>(std::max(sleep, kFrameGapSeconds)));
    }
    EntryResult result;
    result.started = static_cast<bool>(Vorex::Shell::CodeLoader::Update);
    result.downloaded = follower.Downloaded();
    result.finishedEarlierPatch = follower.FinishedAnEarlierPatch();
    result.refusedVersion = follower.RefusedVersion();
    if (follower.GaveUp())
        result.failure = follower.GaveUp();
    else if (late)
        result.failure = UpdateFailure{"start-up",
                                       "the start-up did not end within " +
                                           std::to_string(static_cast<int>(kStartDeadlineSeconds)) + " s",
                                       "run again with --verbose to see where it stopped"};
    return result;
}

bool StartThroughEntry(Platform::Engine& engine, const std::string& killAt, bool quiet,
                       std::function<bool()> downloadKillPoint) {
    EntryOptions options;
    options.killAt = killAt;
    options.quiet = quiet;
    options.downloadKillPoint = std::move(downloadKillPoint);
    return StartThroughEntry(engine, options).started;
}

DownloadSource ReleaseAt(const std::string& baseUrl) {
    std::string base = baseUrl;
    while (base.ends_with('/'))
        base.pop_back();
    return DownloadSource{base, base, base + "/subpackage"};
}

FrameClock::FrameClock(const Platform::Engine& engine)
    : m_manual(engine.Options().manualClock), m_last(std::chrono::steady_clock::now()) {}

float FrameClock::Next() {
    constexpr float kManualFrame = 1.0f / 60;
    constexpr double kLongestFrame = 0.1;
    if (m_manual)
        return kManualFrame;
    const auto now = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(now - m_last).count();
    m_last = now;
    return static_cast<float>(std::clamp(seconds, 0.0, kLongestFrame));
}

void PrintLine(const std::string& line) {
    Platform::ClearTransientLine(); // an open progress line gives way
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

namespace {

int RunClientInEngine(const ClientOptions& options, const DownloadSourceFunc& downloads) {
    // Set before anything reads it; a run without --development leaves it off.
    Core::DevelopmentSetting::SetDevelopmentBuild(options.development);
    try {
        std::filesystem::create_directories(options.root + "/files");
        std::filesystem::create_directories(options.root + "/cache");
        // A tree that exists on a read-only disk is made without an error: a file written there tells.
        const auto probe = std::filesystem::path(options.root) / "files" / ".writable";
        if (!std::ofstream(probe).good())
            throw std::filesystem::filesystem_error("cannot write", probe,
                                                    std::make_error_code(std::errc::read_only_file_system));
        std::filesystem::remove(probe);
    } catch (const std::filesystem::filesystem_error& e) {
        PrintVerdict("the run did not start: the writable tree " + options.root + " cannot be written (" +
                     e.code().message() + "); choose a writable folder with --root");
        return 1;
    }
    PrintTree(options.root);

    // Framework warnings and errors are printed as they come; information lines too with --verbose. The code
    // loading's refusal is kept for the verdict.
    auto refusal = std::make_shared<std::string>();
    Platform::Log::AddSink([verbose = options.verbose, refusal](const Platform::LogEntry& entry) {
        if (verbose || entry.level != Platform::LogLevel::Info || entry.message.starts_with(kGameLinePrefix))
            Platform::WriteConsoleLine(entry, stderr);
        if (entry.level == Platform::LogLevel::Error && refusal->empty())
            *refusal = CodeRefusal(entry.message);
    });

    // The source is asked for first, before the engine: the main job starts its server there.
    std::optional<DownloadSource> source;
    if (downloads && !(source = downloads())) {
        PrintVerdict("the run did not start: there is no release to update from (see the lines above)");
        return 1;
    }
    const bool release = source && !source->releaseUrl.empty();
    const std::string& package = options.package;
    if (release)
        PrintLine("update: the release at " + source->releaseUrl + " is the update's address");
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
    if (options.verify) {
        int code = 1;
        try {
            Vorex::Shell::ShellStartup::Init();
            Vorex::Shell::ShellStartup::InitAssets();
            code = VerifyInstalled(engine, options.server);
        } catch (const std::exception& e) {
            PrintLine(std::string("verify: the framework did not start: ") + e.what());
        }
        engine.Quit();
        Platform::BuiltinPackage::Close();
        return code;
    }
    std::string startError;
    auto flag = Vorex::Framework::VorexLaunchErrorFlag::None;
    // With a release the entry behaviour runs the whole start-up: the framework, the patch screen, the update and
    // the game's verified code. Without one only the framework is started.
    EntryResult entry;
    if (release) {
        EntryOptions entryOptions;
        entryOptions.killAt = options.killAt;
        entryOptions.downloadKillPoint = source->downloadKillPoint;
        entryOptions.policy = options.policy;
        entryOptions.releaseUrl = source->releaseUrl;
        entry = StartThroughEntry(engine, entryOptions);
    } else {
        try {
            flag = Vorex::Shell::ShellStartup::Init();
        } catch (const std::exception& e) {
            startError = e.what();
        }
    }
    // The start-up registered the core's hooks first, so they answer whether the launch went well or not.
    PrintLine("core: platform name " + Vorex::Framework::PathUtil::GetPlatformName() + ", free space " +
              std::to_string(Vorex::Framework::DiskUtilsBridge::CheckAvailableSpaceBytes() / 1048576) + " MiB");
    auto entries = Platform::BuiltinPackage::Archive()->EntryNames();
    PrintLine("package: " + std::to_string(entries.size()) + " entries");
    if (options.verbose)
        for (auto& name : entries)
            PrintLine("package:   " + name);
    // A run that fails from here on still quits the application, as the process's end does on a device: what
    // the start-up registered leaves with the hub, not at the process's exit.
    const auto quitWith = [&](int code) {
        engine.Quit();
        Platform::BuiltinPackage::Close();
        return code;
    };
    std::string reached;
    if (release) {
        const auto version = Vorex::Framework::Hotfix::ResVersionData::Load();
        reached = version ? version->ResVersion : std::string("unknown");
        PrintLine("update: resource version " + reached);
        std::ofstream(TreeVersionFile(options.root)) << reached << "\n";
    }
    if (!startError.empty()) {
        PrintVerdict("the framework did not start: " + startError);
        return quitWith(1);
    }
    if (release && !entry.started) {
        if (entry.failure)
            PrintVerdict("the update failed at step " + entry.failure->step + ": " + entry.failure->cause + "; " +
                         entry.failure->advice);
        else
            PrintVerdict("the update reached version " + reached + " but its code was not started: " +
                         (refusal->empty() ? std::string("the code loading ended without the game") : *refusal) +
                         "; rebuild and sign the release again, then run again");
        return quitWith(1);
    }
    if (release)
        PrintCodeManifest();
    if (!release)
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
                      FormatFixed(Platform::Time::TimeSinceStart(), 2) + " s");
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

    // What the update road reached, for the verdict of a run that ends later.
    const std::string road =
        !release ? std::string("the framework started (no --server: nothing was updated)")
        : !entry.refusedVersion.empty()
            ? "the update to version " + entry.refusedVersion + " was refused before it was installed: " +
                  (refusal->empty() ? std::string("its code did not pass the check") : *refusal) + "; version " +
                  reached + " was kept, its code was verified and started"
        : entry.downloaded ? "updated to version " + reached + "; the code was verified and started"
        : entry.finishedEarlierPatch
            ? "updated to version " + reached +
                  " by finishing the update an earlier run left half done; the code was verified and started"
            : "already at version " + reached + ", nothing downloaded; the code was verified and started";
    if (!RunAssetSteps(engine)) {
        PrintVerdict(road + ", but the asset steps failed (see the lines above)");
        return quitWith(1);
    }
    if (source && !source->subpackageUrl.empty()) {
        if (!RunSubpackageSteps(engine, source->subpackageUrl)) {
            PrintVerdict(road + ", but the required subpackage did not arrive from " + source->subpackageUrl);
            return quitWith(1);
        }
    } else {
        PrintLine("subpackage: no chunk file server given; the subpackage steps are skipped");
    }

    if (options.standaloneWorld) // the stand-alone world driver instead of the samples
        return quitWith(RunStandaloneWorld(engine, options.seconds) ? 0 : 1);
    auto start = std::chrono::steady_clock::now();
    const auto luaSample = LuaSample::Start();
    RunEcsSample(engine);
    AppSample::Start();
    StartEngineSample();
    RunPvsSample(engine);
    StartEcsSystemsSample();
    StartRenderSample(options.seconds);
    StartFoliageSample();
    StartShadowCacheSample();
    StartGrassSample();
    StartEffectsSample(options.seconds);
    StartDevopsSample(options.collectionPort);
    // Before any sample that runs frames of its own: the runner holds a development run, which would otherwise end
    // at its first heartbeat.
    StartTestRunnerSample(options.testCommandPort);
    StartQualitySample(options.seconds);
    RunWorldSample(engine);
    StartWaterSample();
    RunTimeOfDaySample(engine, options.root);
    StartWeatherSample(options.seconds);
    engine.RunFor(options.seconds);
    double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    PrintLine("frame: ran " + std::to_string(frames) + " frames in " + std::to_string(elapsed).substr(0, 4) + " s");
    if (!*workerDone)
        PrintLine("task: the worker result did not arrive");

    // A refused update ran the kept version, and still failed what it was asked for.
    const int code = quitWith(*workerDone && entry.refusedVersion.empty() ? 0 : 1);
    PrintLine("core: application quit " + std::string(Vorex::Core::VorexCore::IsApplicationQuit() ? "yes" : "no"));
    PrintVerdict(*workerDone ? road : road + ", but the worker thread's result did not arrive");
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
