// client/shell/entry/Main.h
//
// Main — the behaviour the engine runs first. It installs the log sinks (the start-up's log route, ahead of the
// start-up), starts crash reporting, the analytics recorder and the SDK bridge, starts the framework and the asset
// side through the client's one start-up path while the start-up bar advances, places the patch screen under the
// start-up canvas, and from then on forwards every frame tick and application event to the delegates the
// hot-loaded code installs in CodeLoader. It also receives the native side's JSON messages.
// Threads: main thread only; the built-in-to-writable copy it starts runs on a pool thread and is not awaited.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/async/Routine.h"
#include "platform/engine/Behaviour.h"

namespace Platform {
class Slider;
class Canvas;
class SceneObject;
} // namespace Platform

namespace Vorex::Shell {

class Main : public Platform::Behaviour {
public:
    static constexpr const char* kToVantoNotJson = "Main--ToVanto-->not json format-->";
    static constexpr const char* kApiExtractFailed = "Failed to extract Android API Level.";
    static constexpr const char* kApiParseFailed = "Failed to parse Android API Level.";
    static constexpr const char* kLoadHotfixUiFailed = "Load ui_hotfix failed";
    static constexpr const char* kDebugFile = "DEBUG_FILE";
    static constexpr const char* kHotfixControllerPrefab = "TarselHotfixController.prefab";
    static constexpr const char* kAndroidPrefix = "Android";
    static constexpr const char* kApiMarker = "API-";
    // From this API level on, background downloads of subpackages are refused.
    static constexpr int kNoBackgroundDownloadLevel = 26;

    static inline Main* Instance = nullptr;

    std::shared_ptr<Platform::Slider> slider;
    std::shared_ptr<Platform::Canvas> canvas;
    std::vector<std::shared_ptr<Platform::SceneObject>> DebugObjects;

    void Awake() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void FixedUpdate() override;
    void OnApplicationQuit() override;
    void OnApplicationFocus(bool hasFocus) override;
    void OnApplicationPause(bool paused) override;
    void OnDestroy() override;

    // The native side's message: ignored when empty; otherwise handed to the SDK bridge. Whatever fails raises
    // std::runtime_error(kToVantoNotJson + json).
    void ToVanto(const std::string& json);
    static bool GetAndroidApiLevel(int& level);
    void OpenBackgroundDownload();
    void CheckDebugFile();
    // Loads the patch-screen template and places it (a routine: the load is awaited).
    Platform::Routine StartHofix();
    void OnStartEnd();

    Platform::Routine OnStart();
    Platform::Routine InitAsync();
    Platform::Routine RequestATTAndWaitForResult();

private:
    void SetSlider(float value);
    void OnDeepLinkActivated(const std::string& link);
    int m_deepLinkId = 0;
};

} // namespace Vorex::Shell
