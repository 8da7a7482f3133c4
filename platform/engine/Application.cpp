/*
 * Answers questions about the application from one process-wide state: a configuration plus a few
 * run flags. Configure replaces the configuration and puts the flags back to their starting
 * values, and the process reset goes through it as well. The frame rate and quitting are passed to
 * the running engine, if there is one, while opening a URL and quitting are recorded in the
 * journal.
 */
#include "platform/engine/Application.h"

#include <atomic>

#include "platform/engine/Engine.h"
#include "platform/journal/Journal.h"
#include "platform/process/ProcessReset.h"

namespace Platform {
namespace {

struct State {
    // A plain member next to atomic flags: the flags can be read and set from different threads,
    // but changing the configuration while another thread reads it needs synchronisation from
    // outside.
    ApplicationConfig config;
    std::atomic<NetworkReachability> reachability{NetworkReachability::ReachableViaLocalAreaNetwork};
    std::atomic<bool> playing{true};
    std::atomic<bool> runInBackground{false};
    std::atomic<bool> focused{true};
    std::atomic<bool> paused{false};
    std::atomic<bool> quitting{false};
};

State& S() {
    // Built on first use, so it does not depend on the order in which static objects of different
    // source files are initialised.
    static State state;
    return state;
}

// A new process has the configuration it was started with: the running engine's, else the defaults.
[[maybe_unused]] const bool kResetRegistered = ProcessReset::Register(ProcessReset::Layer::Platform, "Application", [] {
    const Engine* engine = Engine::Current();
    Application::Configure(engine ? engine->Options().app : ApplicationConfig{});
});

} // namespace

void Application::Configure(const ApplicationConfig& config) {
    auto& s = S();
    s.config = config;
    if (s.config.streamingAssetsPath.empty() && s.config.platform == RuntimePlatform::Android)
        s.config.streamingAssetsPath = "jar:file://" + s.config.dataPath + "!/assets";
    s.reachability = NetworkReachability::ReachableViaLocalAreaNetwork;
    s.playing = true;
    s.runInBackground = false;
    s.focused = true;
    s.paused = false;
    s.quitting = false;
}

RuntimePlatform Application::GetPlatform() {
    return S().config.platform;
}
bool Application::IsEditor() {
    auto p = S().config.platform;
    return p == RuntimePlatform::LinuxEditor || p == RuntimePlatform::WindowsEditor;
}
bool Application::IsMobilePlatform() {
    auto p = S().config.platform;
    return p == RuntimePlatform::Android || p == RuntimePlatform::IPhonePlayer;
}
bool Application::IsConsolePlatform() {
    return false;
}
const std::string& Application::DataPath() {
    // A reference into the shared configuration, as with the other paths: a later Configure
    // changes the text behind it, so copy it to keep the old value.
    return S().config.dataPath;
}
const std::string& Application::PersistentDataPath() {
    return S().config.persistentDataPath;
}
const std::string& Application::StreamingAssetsPath() {
    return S().config.streamingAssetsPath;
}
const std::string& Application::TemporaryCachePath() {
    return S().config.temporaryCachePath;
}
const std::string& Application::Version() {
    return S().config.version;
}
int Application::TargetFrameRate() {
    const Engine* engine = Engine::Current();
    // The rate belongs to the engine's options and not to the state here; 60 is the answer while
    // no engine runs.
    return engine ? engine->Options().targetFrameRate : 60;
}

void Application::SetTargetFrameRate(int framesPerSecond) {
    // Without a running engine the value is dropped, not kept for a later one.
    if (Engine* engine = Engine::Current())
        engine->SetTargetFrameRate(framesPerSecond);
}

void Application::OpenURL(const std::string& url) {
    // The journal entry is the whole effect; no browser is started.
    Journal::Record(kJournalFacility, kOpenURLCall, {url});
}

const std::string& Application::Identifier() {
    return S().config.identifier;
}
SystemLanguage Application::GetSystemLanguage() {
    return S().config.systemLanguage;
}

void Application::SetSystemLanguage(SystemLanguage language) {
    // Lasts until the next Configure, which overwrites it; the same goes for the screen size.
    S().config.systemLanguage = language;
}

int Application::AndroidApiLevel() {
    return S().config.androidApiLevel;
}
int Application::ScreenWidth() {
    return S().config.screenWidth;
}
int Application::ScreenHeight() {
    return S().config.screenHeight;
}
void Application::SetScreenSize(int width, int height) {
    S().config.screenWidth = width;
    S().config.screenHeight = height;
}

NetworkReachability Application::InternetReachability() {
    return S().reachability.load();
}
void Application::SetInternetReachability(NetworkReachability value) {
    S().reachability = value;
}

bool Application::IsPlaying() {
    return S().playing.load();
}
void Application::SetPlaying(bool value) {
    S().playing = value;
}

bool Application::RunInBackground() {
    return S().runInBackground.load();
}
void Application::SetRunInBackground(bool value) {
    S().runInBackground = value;
}

bool Application::IsFocused() {
    return S().focused.load();
}
bool Application::IsPaused() {
    return S().paused.load();
}
bool Application::IsQuitting() {
    return S().quitting.load();
}
void Application::SetFocused(bool value) {
    S().focused = value;
}
void Application::SetPaused(bool value) {
    S().paused = value;
}
void Application::SetQuitting(bool value) {
    S().quitting = value;
}

void Application::Quit() {
    // Recorded before the engine is asked, so every call leaves an entry, even a repeated one or
    // one made without an engine. The engine itself is asked only while no quit is pending. The
    // quitting flag is not touched here; SetQuitting changes it.
    Journal::Record(kJournalFacility, "Quit");
    if (Engine* engine = Engine::Current(); engine && !engine->IsQuitRequested())
        engine->Quit();
}

} // namespace Platform
