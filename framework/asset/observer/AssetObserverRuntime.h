// framework/asset/observer/AssetObserverRuntime.h
//
// AssetObserverRuntime — records which assets a run loads (each path once for the observer's life) and writes
// the paths first seen since the last save to "AssetListLog/<tag>_<local time>.json" in writable storage, as
// {"list": [...]}. It saves on SaveObserver, after 300 s of frame time while observing, and on every pause or
// resume notice. Observing is on in development builds (DevelopmentSetting); there is no switch of its own. A
// save that fails is logged and keeps the list for the next save.
// Threads: main thread only.
#pragma once
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "framework/core/base/Delegate.h"

namespace Vorex::Framework::Asset {

class AssetObserverRuntime {
public:
    static constexpr const char* kFolder = "AssetListLog";
    static constexpr const char* kTempTag = "_Temp_";
    // Followed by the file's path.
    static constexpr const char* kSaved = "Save successfully, file path: ";
    static constexpr const char* kAutosave = "Autosave asset list.";
    // Followed by the reason.
    static constexpr const char* kSaveFailed = "Save asset list failed: ";
    static constexpr float AutoSaveTimeSpanInMinutes = 300.0f; // seconds, despite the name

    // Whether loads are recorded: a development build.
    static bool IsObserving();
    // Makes `observer` the one SaveObserver saves (null: none).
    static void SetObserver(std::shared_ptr<AssetObserverRuntime> observer);
    static void SaveObserver(const std::string& tag);

    // Subscribes to the asset manager's load event and the hub's pause notices and frames.
    void Init();
    // Gives up what Init subscribed.
    void Dispose();
    void OnLoadAsset(const std::string& assetPath);
    // Writes what is new since the last save; nothing when nothing is new.
    void Save(const std::string& tag);
    // The file's path, or empty when writing failed (logged).
    std::string SaveAssetList(const std::vector<std::string>& list, const std::string& tag);

    const std::vector<std::string>& AssetList() const { return _assetList; }
    static void ResetForTests();

private:
    void Update();
    void OnPause(bool paused);

    std::unordered_set<std::string> _assetHashSet;
    std::vector<std::string> _assetList;
    bool _isSaved = true;
    float time = 0.0f;
    Core::Delegate<void(const std::string&)> _onLoad;
    Core::Action _update;
    Core::ActionOf<bool> _pause;
    bool _initialised = false;
};

} // namespace Vorex::Framework::Asset
