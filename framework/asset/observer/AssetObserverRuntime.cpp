/*
 * Collects the paths of loaded assets in development builds and writes them as JSON files to the
 * outer package folder. Init hooks the observer to load events, updates and pauses; OnLoadAsset
 * gathers new paths, and Update, OnPause or a call to SaveObserver has Save write them. _isSaved
 * links the two halves: a new path clears it, and a successful write sets it. Nothing is gathered
 * until Init has run, and Dispose takes the hooks off again.
 */
#include "framework/asset/observer/AssetObserverRuntime.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <exception>

#include <nlohmann/json.hpp>

#include "framework/asset/detail/LocalTimeText.h"
#include "framework/asset/manager/AssetManager.h"
#include "framework/core/base/DevelopmentSetting.h"
#include "framework/core/filesystem/OuterPackage.h"
#include "framework/core/kernel/VorexCore.h"
#include "framework/core/utility/FileUtil.h"
#include "platform/engine/Time.h"
#include "platform/io/FileSystem.h"
#include "platform/log/Log.h"
#include "platform/process/ProcessReset.h"

namespace Vorex::Framework::Asset {
namespace {

std::shared_ptr<AssetObserverRuntime>& SharedObserver() {
    static std::shared_ptr<AssetObserverRuntime> observer;
    return observer;
}

[[maybe_unused]] const bool kResetRegistered =
    Platform::ProcessReset::Register(Platform::ProcessReset::Layer::FrameworkAsset, "AssetObserverRuntime",
                                     [] { AssetObserverRuntime::ResetForTests(); });

using detail::LocalTimeText;

} // namespace

bool AssetObserverRuntime::IsObserving() {
    return Core::DevelopmentSetting::IsDevelopmentBuild();
}

// Only stores the observer; Init and Dispose are up to the caller.
void AssetObserverRuntime::SetObserver(std::shared_ptr<AssetObserverRuntime> observer) {
    SharedObserver() = std::move(observer);
}

void AssetObserverRuntime::SaveObserver(const std::string& tag) {
    if (auto& observer = SharedObserver())
        observer->Save(tag);
}

void AssetObserverRuntime::ResetForTests() {
    SharedObserver().reset();
}

void AssetObserverRuntime::Init() {
    if (_initialised)
        return;
    _initialised = true;
    _isSaved = true;
    // The delegates are kept in members because Dispose has to hand the same ones back to remove
    // them.
    _onLoad = Core::Delegate<void(const std::string&)>::From(this, &AssetObserverRuntime::OnLoadAsset);
    _update = Core::Action::From(this, &AssetObserverRuntime::Update);
    _pause = Core::ActionOf<bool>::From(this, &AssetObserverRuntime::OnPause);
    AssetManager::OnLoadEvent.Add(_onLoad);
    Core::VorexCore::Instance().RegisterOnApplicationPause(_pause);
    Core::VorexCore::Instance().RegisterUpdate(_update);
}

void AssetObserverRuntime::Dispose() {
    if (!_initialised)
        return;
    _initialised = false;
    AssetManager::OnLoadEvent.Remove(_onLoad);
    Core::VorexCore::Instance().UnRegisterOnApplicationPause(_pause);
    Core::VorexCore::Instance().UnRegisterUpdate(_update);
}

void AssetObserverRuntime::OnLoadAsset(const std::string& assetPath) {
    // The set filters repeats: for a, b, a the list becomes a, b in load order. In other builds
    // the path isn't even put in the set.
    if (IsObserving() && _assetHashSet.insert(assetPath).second) {
        _assetList.push_back(assetPath);
        _isSaved = false;
    }
}

void AssetObserverRuntime::Save(const std::string& tag) {
    if (_isSaved)
        return;
    // A failed write keeps the list, so that the next save writes it.
    if (SaveAssetList(_assetList, tag).empty())
        return;
    // The set is not cleared with the list, so a path that was saved once is not listed again
    // later.
    _assetList.clear();
    _isSaved = true;
}

std::string AssetObserverRuntime::SaveAssetList(const std::vector<std::string>& list, const std::string& tag) {
    const std::string path =
        Core::FileSystem::OuterPackage::GetRealPath(std::string(kFolder) + "/" + tag + "_" + LocalTimeText() + ".json");
    // Covers the folder, the JSON text and the write: dump raises on strings that aren't valid
    // UTF-8. The empty path returned then tells Save to keep its list.
    try {
        Core::FileUtil::EnsureFolder(path);
        const std::string text = nlohmann::json{{"list", list}}.dump(4);
        Platform::FileSystem::ReplaceAtomically(
            path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    } catch (const std::exception& e) {
        Platform::Log::Error(std::string(kSaveFailed) + e.what());
        return {};
    }
    Platform::Log::Info(std::string(kSaved) + path);
    time = 0.0f;
    return path;
}

void AssetObserverRuntime::Update() {
    if (!IsObserving())
        return;
    time += Platform::Time::DeltaTime();
    if (time > AutoSaveTimeSpanInMinutes) {
        Save(kTempTag);
        time = 0.0f;
    }
}

// The flag is ignored, so either value of it saves.
void AssetObserverRuntime::OnPause(bool) {
    Save(kTempTag);
    time = 0.0f;
    Platform::Log::Info(kAutosave);
}

} // namespace Vorex::Framework::Asset
