// platform/engine/Application.h
//
// Application state as the framework reads it: the runtime platform, the four folders, version,
// reachability, the play-mode state and the focus/pause/quit flags. Tests and the client set it up with Configure();
// everything answers from that state, nothing is guessed from the host.
// Threads: configured on the main thread before the framework starts; read from any thread.
#pragma once
#include <string>

namespace Platform {

enum class RuntimePlatform { Android, IPhonePlayer, LinuxPlayer, WindowsPlayer, OSXPlayer, LinuxEditor, WindowsEditor };

enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

// The language the device is set to (a subset of the engine's list: the ones the client tells apart, and more).
enum class SystemLanguage {
    Chinese,
    ChineseSimplified,
    ChineseTraditional,
    English,
    French,
    German,
    Japanese,
    Korean,
    Spanish,
    Thai,
    Vietnamese,
    Unknown,
};

struct ApplicationConfig {
    RuntimePlatform platform = RuntimePlatform::Android;
    // On Android: the installed package archive (the built-in package).
    std::string dataPath;
    // The writable folder.
    std::string persistentDataPath;
    // Where built-in content is addressed from; defaults to "jar:file://" + dataPath + "!/assets" on Android.
    std::string streamingAssetsPath;
    std::string temporaryCachePath;
    std::string version = "1.0.0";
    std::string identifier = "com.vorex.client";
    int androidApiLevel = 30;
    int screenWidth = 1920;
    int screenHeight = 1080;
    SystemLanguage systemLanguage = SystemLanguage::English;
};

class Application {
public:
    // Replaces the whole state (flags included) with `config`.
    static void Configure(const ApplicationConfig& config);

    static RuntimePlatform GetPlatform();
    static bool IsEditor();
    static bool IsMobilePlatform();
    static bool IsConsolePlatform();
    static const std::string& DataPath();
    static const std::string& PersistentDataPath();
    static const std::string& StreamingAssetsPath();
    static const std::string& TemporaryCachePath();
    static const std::string& Version();
    static const std::string& Identifier();
    static int AndroidApiLevel();
    static SystemLanguage GetSystemLanguage();
    static void SetSystemLanguage(SystemLanguage language);
    static int ScreenWidth();
    static int ScreenHeight();
    // For Screen::SetSize (tests change the screen between frames).
    static void SetScreenSize(int width, int height);

    // Hands `url` to the device (a store page, a browser): recorded in the Journal (kJournalFacility,
    // kOpenURLCall, the address), as a headless process opens nothing.
    static constexpr const char* kJournalFacility = "Application";
    static constexpr const char* kOpenURLCall = "OpenURL";
    static void OpenURL(const std::string& url);

    // The engine's target frame rate (60 without an engine); setting it reaches the running engine at once.
    static int TargetFrameRate();
    static void SetTargetFrameRate(int framesPerSecond);

    static NetworkReachability InternetReachability();
    static void SetInternetReachability(NetworkReachability value);

    // Whether the game is running (play mode), as opposed to settings being edited outside play. On unless a
    // test or tool turns it off; Configure turns it back on.
    static bool IsPlaying();
    static void SetPlaying(bool value);

    // Whether the player keeps running its frames while the application is in the background. Off unless set;
    // Configure turns it back off. Headless frames run regardless: the flag is state the game sets and reads.
    static bool RunInBackground();
    static void SetRunInBackground(bool value);

    static bool IsFocused();
    static bool IsPaused();
    static bool IsQuitting();
    // Recorded in the journal ("Application", "Quit"), then asks the current engine to quit (Engine::Quit).
    static void Quit();

    // Written by the engine when it delivers the matching notice.
    static void SetFocused(bool value);
    static void SetPaused(bool value);
    static void SetQuitting(bool value);
};

} // namespace Platform
