// time-of-day/environment/EnvironmentModel.h
//
// EnvironmentModel — the data side of the environment: profiles and cycle profiles cached by ProfileId, every
// load and unload forwarded to the game's loader, and the component kinds the quality settings switch off.
// A get of a cached id answers at once with the cached profile and also asks the loader, so every get makes one
// loader request and every unload one release (a counting loader stays balanced when several users share an
// id); callers act on every answer. A load that delivers null is dropped (the caller's callback does not run).
// Without a loader every operation logs its fixed line and does nothing.
// Made with std::make_shared: a loader that answers after the model is gone reaches nothing.
// Threads: main thread only.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "time-of-day/environment/EnvironmentLoader.h"

namespace Elvora {

class EnvironmentModel : public std::enable_shared_from_this<EnvironmentModel> {
public:
    static constexpr const char* kNoLoaderPreload = "Loader in EnvironmentModel is null. Fail to preload Assets.";
    static constexpr const char* kNoLoaderUnload = "Loader in EnvironmentModel is null. Fail to unload Assets.";
    static constexpr const char* kNoLoaderUnloadObj = "Loader in EnvironmentModel is null. Fail to unload Obj.";
    static constexpr const char* kNoLoaderProfile = "Loader is null, fail to load profile.";
    static constexpr const char* kNoLoaderCycle = "Loader is null, fail to load cycle profile.";

    using ProfileCallback = std::function<void(std::shared_ptr<VolumeProfile>)>;
    using CycleCallback = std::function<void(std::shared_ptr<VolumeCycleProfile>)>;

    explicit EnvironmentModel(std::shared_ptr<IEnvironmentLoader> loader) : _loader(std::move(loader)) {}
    void SetLoader(std::shared_ptr<IEnvironmentLoader> loader) { _loader = std::move(loader); }
    const std::shared_ptr<IEnvironmentLoader>& Loader() const { return _loader; }

    void LoadProfile(int profileId, ProfileCallback callback);
    void LoadCycleProfile(int profileCycleId, CycleCallback callback);
    void GetProfileById(int profileId, const ProfileCallback& callback);
    void GetProfileCycleById(int profileCycleId, const CycleCallback& callback);
    void UnloadProfileAsset(int id, const std::shared_ptr<VolumeProfile>& profile);
    void UnloadCycleProfileAsset(int id, const std::shared_ptr<VolumeCycleProfile>& cycleProfile);
    void LoadWeatherAssets(const std::string& assetPath, std::function<void(std::shared_ptr<AssetBase>)> callback);
    void LoadObject(const std::string& path, std::function<void(std::shared_ptr<Platform::Object>)> callback);
    void UnloadAsset(const std::shared_ptr<AssetBase>& asset);
    void UnloadObject(const std::string& identify, const std::shared_ptr<Platform::Object>& obj);
    void RemoveProfileByDisableComponents(VolumeProfile& profile) const;
    void RemoveCycleProfileByDisableComponents(VolumeCycleProfile& cycleProfile) const;
    void UnloadAll() {}

    // Kinds switched off by the quality settings, or none. The list is the weather setting's own (shared, so its
    // later edits take effect here).
    std::shared_ptr<std::vector<int>> DisableComponents;

    bool HasCachedProfile(int id) const { return _volumeProfileDict.count(id) != 0; }
    bool HasCachedCycleProfile(int id) const { return _volumeCycleProfileDict.count(id) != 0; }

private:
    std::unordered_map<int, std::shared_ptr<VolumeProfile>> _volumeProfileDict;
    std::unordered_map<int, std::shared_ptr<VolumeCycleProfile>> _volumeCycleProfileDict;
    std::shared_ptr<IEnvironmentLoader> _loader;
};

} // namespace Elvora
