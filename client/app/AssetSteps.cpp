/*
 * Drives the asset manager step by step on a running engine and turns each outcome into a printed
 * line and a bool. Nothing completes asynchronously unless frames run, so the code starts a
 * request, then steps the engine itself until a flag set by the callback shows the result. Work
 * inside the package is waited for by a count of fixed frames (StepUntil), downloads by wall time
 * (StepWhileWaiting). RunSubpackageSteps does no initialisation of its own and relies on the
 * manager RunAssetSteps set up. Later checks build on earlier ones, so a failed check returns at
 * once.
 */
#include "client/app/AssetSteps.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "client/app/ClientRun.h"
#include "client/shell/ShellStartup.h"
#include "framework/asset/loader/IAssetRef.h"
#include "framework/asset/manager/AssetDumpHelper.h"
#include "framework/asset/manager/AssetManager.h"
#include "framework/core/filesystem/OuterPackage.h"
#include "framework/core/service/IDefaultSubpackageDownloadService.h"
#include "platform/bundles/AssetBundle.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/io/FileSystem.h"

namespace Vorex::Client {

namespace {

namespace Asset = Vorex::Framework::Asset;

// A null reference, a reference without an object and an asset that is not text all give an empty
// string, so callers need one test, for empty or for the expected text, instead of three.
std::string TextOf(const std::shared_ptr<Asset::IAssetRef>& ref) {
    auto text = ref ? std::dynamic_pointer_cast<Platform::TextAsset>(ref->AssetObject()) : nullptr;
    return text ? text->text() : std::string();
}

// Hands `ok` back so that a step can print its line and decide on the early return in one
// condition.
bool Check(bool ok, const std::string& line) {
    PrintLine(std::string("asset: ") + (ok ? "" : "FAILED ") + line);
    return ok;
}

// Steps frames until `done` holds, at most `frames` of them.
bool StepUntil(Platform::Engine& engine, const std::function<bool()>& done, int frames) {
    // The condition is tested before each step, so one that already holds costs no frame. With 600
    // frames of 1/60 s the limit is 10 s of game time, however long that takes on the wall clock.
    for (int i = 0; i < frames && !done(); ++i)
        engine.Step(1.0f / 60);
    // Asked again because the last permitted frame may be the one that fulfilled it.
    return done();
}

// Wall-clock limit for a single wait, not for the whole run: the tag download and each
// LoadFetching call get their own 60 seconds.
constexpr double kDownloadSeconds = 60;
// The sample's later-delivered assets: one in the required tag, one in the optional tag "heroes".
constexpr const char* kRequiredAsset = "Assets/Extra/Notes.txt";
// Compared with the loaded text after Trimmed, so the expected texts carry no line break at the
// end.
constexpr const char* kRequiredText = "Extra: delivered after install";
constexpr const char* kOptionalAsset = "Assets/Heroes/Aria.txt";
constexpr const char* kOptionalText = "Hero: Aria, level 1";

const char* StateName(Vorex::Core::Service::Asset::SubpackageState state) {
    // Indexed by the enum's numeric value, so the order here must follow the enum's: value 3
    // prints "Ready". A state inserted in the middle of the enum needs its name at the same place.
    static constexpr const char* kNames[] = {"Idle",
                                             "Extracting",
                                             "Prepare",
                                             "Ready",
                                             "Downloading",
                                             "WaitLocalAreaNetwork",
                                             "DownloadingError",
                                             "ExtractingError",
                                             "Pause",
                                             "Abort",
                                             "Complete"};
    // A negative value would become a very large index in this cast, so the one upper bound check
    // below covers both ends and answers "?".
    const auto i = static_cast<std::size_t>(state);
    return i < std::size(kNames) ? kNames[i] : "?";
}

// Same scheme as StateName: the position in the table is the error's numeric value, and a value
// past the end prints "?".
const char* ErrorName(Vorex::Core::Service::Asset::SubpackageError error) {
    static constexpr const char* kNames[] = {
        "None",        "Pause",         "NetworkChange",          "ExtractingError",
        "CheckFail",   "DownloadError", "HttpStatusCode404Error", "HardDiskFullError",
        "MissingError"};
    const auto i = static_cast<std::size_t>(error);
    return i < std::size(kNames) ? kNames[i] : "?";
}

// Removes line ends only, in either style: "abc\r\n" becomes "abc", while spaces and inner line
// breaks stay and still count in the comparison.
std::string Trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

} // namespace

namespace {

// Each run dumps a snapshot and a screenshot into the writable tree; only the last few runs' are kept, so that the
// tree does not grow with every run. The names begin with the time they were written, so the newest sort last.
void KeepNewestSnapshots(const std::string& folder) {
    constexpr std::size_t kKeptFiles = 2 * 3; // a snapshot and a screenshot for each of the last three runs
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    // With the error code overload a folder that cannot be opened yields an empty range instead of
    // an exception, and the size test below then returns.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.is_regular_file(ec))
            files.push_back(entry.path());
    if (files.size() <= kKeptFiles)
        return;
    // Directory iteration has no defined order, so the oldest files are at the front only after
    // this sort.
    std::sort(files.begin(), files.end(),
              [](const auto& a, const auto& b) { return a.filename().string() < b.filename().string(); });
    // With 8 files, i takes 0 and 1 and the two oldest go. A file that cannot be removed is left
    // behind without ending the run, since the error code is ignored.
    for (std::size_t i = 0; i + kKeptFiles < files.size(); ++i)
        std::filesystem::remove(files[i], ec);
}

} // namespace

bool RunAssetSteps(Platform::Engine& engine) {
    // The start-up's asset step; it does nothing where the entry behaviour has run it already.
    Vorex::Shell::ShellStartup::InitAssets();
    if (!Check(Asset::AssetManager::IsInited(), "asset manager initialised in bundle mode"))
        return false;

    const std::string strings = TextOf(Asset::AssetManager::LoadAsset("Assets/Common/Strings.txt"));
    if (!Check(!strings.empty(),
               "synchronous load of Assets/Common/Strings.txt: " + std::to_string(strings.size()) + " bytes"))
        return false;

    std::shared_ptr<Asset::IAssetRef> login;
    bool called = false;
    Asset::AssetManager::LoadAssetAsync("Assets/UI/Login.txt",
                                        [&](const std::shared_ptr<Asset::IAssetRef>& ref, const std::any&) {
                                            // Kept apart from `login` because the callback may
                                            // deliver null: the wait then ends at once and the
                                            // text check fails, instead of all 600 frames being
                                            // spent.
                                            called = true;
                                            login = ref;
                                            if (ref)
                                                ref->Retain();
                                        },
                                        {});
    const bool arrived = StepUntil(
        engine, [&] { return called; }, 600);
    const std::string loginText = TextOf(login);
    if (!Check(arrived && !loginText.empty(), "asynchronous load of Assets/UI/Login.txt: " + loginText))
        return false;

    auto panelRef = Asset::AssetManager::LoadAsset("Assets/UI/LoginPanel.template");
    auto panel = panelRef ? std::dynamic_pointer_cast<Platform::SceneObject>(panelRef->AssetObject()) : nullptr;
    if (!Check(panel && panel->IsTemplate(), "template Assets/UI/LoginPanel.template loaded"))
        return false;
    auto copy = Platform::Object::Instantiate(panel);
    // Checks the copy rather than the template: it must be active in the scene and have exactly
    // two children, with StartButton reachable from its transform.
    const bool alive = copy->ActiveInHierarchy() && copy->GetTransform()->ChildCount() == 2 &&
                       copy->GetTransform()->Find("StartButton");
    if (!Check(alive, "instantiated " + copy->GetName() + " with " +
                          std::to_string(copy->GetTransform()->ChildCount()) + " children"))
        return false;
    Platform::Object::DestroyImmediate(copy);

    const std::string scenePath = "Assets/Scenes/Login.scene";
    Asset::AssetManager::LoadScene(scenePath, Platform::LoadSceneMode::Additive);
    const Platform::Scene* scene = Platform::SceneManager::GetSceneByName("Login");
    // A scene that was not found counts as 0 roots, so the check below fails with a readable line
    // instead of a null access.
    const int roots = scene ? scene->RootCount() : 0;
    if (!Check(Asset::AssetManager::IsSceneLoaded(scenePath) && roots == 2,
               "scene " + scenePath + " loaded from its bundle with " + std::to_string(roots) + " root objects"))
        return false;
    bool unloaded = false;
    // The callback also receives progress reports with isDone false; the "or" latches the flag, so
    // a later report cannot clear it.
    Asset::AssetManager::UnloadSceneAsync(
        scenePath, [&](bool isDone, float, const std::any&) { unloaded = unloaded || isDone; }, {});
    const bool sceneGone = StepUntil(
        engine, [&] { return unloaded; }, 600);
    if (!Check(sceneGone && !Asset::AssetManager::IsSceneLoaded(scenePath), "scene " + scenePath + " unloaded"))
        return false;

    Asset::AssetManager::Dump();
    engine.Step(1.0f / 60); // the screenshot is written at the end of the frame
    const std::string snapshots =
        Vorex::Core::FileSystem::OuterPackage::GetRealPath(Asset::AssetDumpHelper::SnapshotFolder);
    int snapshotFiles = 0;
    // Each comparison result is added as 0 or 1, so a file counts once if it has either extension
    // and other files in the folder do not count.
    for (const auto& file : Platform::FileSystem::GetFiles(snapshots, "*", false))
        snapshotFiles += file.ends_with(Asset::AssetDumpHelper::SnapshotExtension) ||
                         file.ends_with(Asset::AssetDumpHelper::kScreenshotExtension);
    if (!Check(snapshotFiles >= 2, "dump logged, snapshot and screenshot in " + snapshots))
        return false;
    KeepNewestSnapshots(snapshots);
    // Balances the Retain made in the asynchronous load's callback, before everything is unloaded.
    if (login)
        login->Release();
    Asset::AssetManager::UnloadAll(true);
    // The cache is asked by the lower-case file name alone, not by the path the asset was loaded
    // with.
    return Check(!Asset::AssetManager::IsAssetCached("login.txt"), "everything unloaded");
}

namespace {

// A synchronous load that answers null while its bundle is fetched (not on the device yet, or found damaged and
// dropped): `why` is printed, the frames run until the asset is ready, and it is loaded once more.
std::shared_ptr<Asset::IAssetRef> LoadFetching(Platform::Engine& engine, const char* asset, const std::string& why) {
    auto loaded = Asset::AssetManager::LoadAsset(asset);
    if (loaded)
        return loaded;
    PrintLine(std::string("asset: ") + asset + why);
    const Asset::Type any = typeid(Platform::Object);
    // The wait's result is not needed: if time runs out, the load below may still answer null,
    // which TextOf turns into an empty text that fails the caller's comparison.
    StepWhileWaiting(
        engine, [&] { return Asset::AssetManager::GetAssetStatus(asset, any) == Asset::LocalAssetStatus::Ready; },
        kDownloadSeconds);
    return Asset::AssetManager::LoadAsset(asset);
}

} // namespace

bool StepWhileWaiting(Platform::Engine& engine, const std::function<bool()>& done, double seconds) {
    // A steady clock, so that a change of the system time neither shortens nor prolongs the wait.
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    FrameClock frameClock(engine);
    while (!done() && std::chrono::steady_clock::now() < end) {
        // FrameClock passes on the real time since the last frame, at most 0.1 s, or a fixed 1/60
        // s when the engine runs on a manual clock.
        engine.Step(frameClock.Next());
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

bool RunSubpackageSteps(Platform::Engine& engine, const std::string& chunkServerUrl) {
    using State = Vorex::Core::Service::Asset::SubpackageState;
    using Error = Vorex::Core::Service::Asset::SubpackageError;
    if (!Check(Asset::AssetManager::IsUseSubpackage(), "subpackages are on in the asset manager's settings"))
        return false;
    // Set before the first download is requested below.
    Asset::AssetManager::SetCdnUrl(chunkServerUrl);
    PrintLine("subpackage: download address " + chunkServerUrl);

    // Reports may come from the service's worker as well as from frames.
    struct Progress {
        std::mutex mutex;
        State state = State::Idle;
        Error error = Error::None;
        // No byte count equals -1, so a first report of Idle, no error and 0 bytes still differs
        // from the starting values and is printed.
        double current = -1;
    };
    // Shared with the callback by value, so a report that arrives after the wait has timed out and
    // this function has returned still finds its mutex and fields.
    auto progress = std::make_shared<Progress>();
    Asset::AssetManager::DownloadSubpackageBundles(
        [progress](double current, double total, double, State state, Error error, const std::vector<std::string>&) {
            std::lock_guard lock(progress->mutex);
            // Drops repeats, so a line appears only when the state, the error or the byte count
            // changes; a new total alone prints nothing.
            if (state == progress->state && error == progress->error && current == progress->current)
                return;
            progress->state = state;
            progress->error = error;
            progress->current = current;
            PrintLine("subpackage: required tags " + std::to_string(static_cast<long long>(current)) + " of " +
                      std::to_string(static_cast<long long>(total)) + " bytes, " + StateName(state) + ", error " +
                      ErrorName(error));
        },
        {});
    // Abort and real errors end the wait as well as success, so a failed download does not use up
    // the full time. A Pause error does not end it, since the download may go on.
    const auto ended = [progress] {
        std::lock_guard lock(progress->mutex);
        return progress->state == State::Complete || progress->state == State::Abort ||
               (progress->error != Error::None && progress->error != Error::Pause);
    };
    StepWhileWaiting(engine, ended, kDownloadSeconds);
    bool complete = false;
    {
        // The scope releases the lock before the manager is called below, so a report arriving
        // during that call is not held up.
        std::lock_guard lock(progress->mutex);
        complete = progress->state == State::Complete && progress->error == Error::None;
    }
    if (!Check(complete && Asset::AssetManager::IsRequiredSubpackageReady(),
               "required subpackage downloaded through the subpackage download service"))
        return false;
    // A ready tag is trusted without walking its files: a bundle of it damaged on the device fails to open here and
    // is fetched again.
    const std::string required = Trimmed(
        TextOf(LoadFetching(engine, kRequiredAsset, " did not open from the device: its bundle is fetched again")));
    if (!Check(required == kRequiredText, std::string("synchronous load of ") + kRequiredAsset + ": " + required))
        return false;

    // Not on the device until asked for: the first synchronous load requests its bundle and answers null.
    const auto hero = LoadFetching(engine, kOptionalAsset, " is not on the device: urgent download of its bundle");
    const std::string heroText = Trimmed(TextOf(hero));
    // Last step, so its result is the result of the whole sequence; a null `hero` arrives here as
    // an empty text and fails.
    return Check(heroText == kOptionalText,
                 std::string("synchronous load of ") + kOptionalAsset + " from the optional tag: " + heroText);
}

} // namespace Vorex::Client
