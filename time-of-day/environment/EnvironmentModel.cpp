/*
 * Stands between the environment code and the game's loader: it forwards load and unload requests
 * and caches loaded profiles and cycle profiles by id. Each request first checks for a loader;
 * without one it logs an error and the load callback never runs. Other assets and objects pass
 * straight through without being cached here.
 */
#include "time-of-day/environment/EnvironmentModel.h"

#include "platform/log/Log.h"

namespace Elvora {

void EnvironmentModel::LoadProfile(int profileId, ProfileCallback callback) {
    if (!_loader) {
        Platform::Log::Error(kNoLoaderProfile);
        return;
    }
    // The weak pointer lets a late answer find out that the model is gone instead of keeping it
    // alive. It requires the model to be owned by a shared_ptr, as CreateInstance arranges;
    // otherwise lock() yields null and every answer is dropped.
    _loader->LoadProfileByID(
        profileId, [weak = weak_from_this(), callback = std::move(callback)](std::shared_ptr<VolumeProfile> p) {
            auto self = weak.lock();
            if (!p || !self) // a model dropped before its loader answered takes nothing
                return;
            // Keyed by the profile's own ProfileId, not the requested id. try_emplace keeps an
            // entry that is already cached, while the callback still receives the newly loaded
            // profile.
            self->_volumeProfileDict.try_emplace(p->ProfileId, p);
            if (callback)
                callback(p);
        });
}

void EnvironmentModel::LoadCycleProfile(int profileCycleId, CycleCallback callback) {
    if (!_loader) {
        Platform::Log::Error(kNoLoaderCycle);
        return;
    }
    _loader->LoadCycleProfileByID(profileCycleId, [weak = weak_from_this(), callback = std::move(callback)](
                                                      std::shared_ptr<VolumeCycleProfile> p) {
        auto self = weak.lock();
        if (!p || !self)
            return;
        // Same rule as for single profiles, but in a separate cache, so a profile and a cycle
        // profile may share an id.
        self->_volumeCycleProfileDict.try_emplace(p->ProfileId, p);
        if (callback)
            callback(p);
    });
}

void EnvironmentModel::GetProfileById(int profileId, const ProfileCallback& callback) {
    if (auto it = _volumeProfileDict.find(profileId); it != _volumeProfileDict.end() && callback)
        callback(it->second);
    LoadProfile(profileId, callback);
}

void EnvironmentModel::GetProfileCycleById(int profileCycleId, const CycleCallback& callback) {
    if (auto it = _volumeCycleProfileDict.find(profileCycleId); it != _volumeCycleProfileDict.end() && callback)
        callback(it->second);
    LoadCycleProfile(profileCycleId, callback);
}

namespace {
// Drops the id from the cache and hands the profile back to the loader.
template <class Map, class Profile>
void Unload(IEnvironmentLoader* loader, Map& cache, int id, const std::shared_ptr<Profile>& profile) {
    if (!loader) {
        Platform::Log::Error(EnvironmentModel::kNoLoaderUnload);
        return;
    }
    // Without a loader this is not reached and the entry stays cached. An unknown id erases
    // nothing, and a null profile clears only the cache entry.
    cache.erase(id);
    if (profile)
        loader->UnloadAsset(profile->Identify, profile);
}
} // namespace

void EnvironmentModel::UnloadProfileAsset(int id, const std::shared_ptr<VolumeProfile>& profile) {
    Unload(_loader.get(), _volumeProfileDict, id, profile);
}

void EnvironmentModel::UnloadCycleProfileAsset(int id, const std::shared_ptr<VolumeCycleProfile>& cycleProfile) {
    Unload(_loader.get(), _volumeCycleProfileDict, id, cycleProfile);
}

void EnvironmentModel::LoadWeatherAssets(const std::string& assetPath,
                                         std::function<void(std::shared_ptr<AssetBase>)> callback) {
    if (!_loader) {
        Platform::Log::Error(kNoLoaderPreload);
        return;
    }
    // The callback goes to the loader unwrapped, so a null answer reaches it, unlike in
    // LoadProfile. The manager's Preload handles that by storing null in its slot.
    _loader->LoadWeatherAssets(assetPath, std::move(callback));
}

void EnvironmentModel::LoadObject(const std::string& path,
                                  std::function<void(std::shared_ptr<Platform::Object>)> callback) {
    if (!_loader) {
        Platform::Log::Error(kNoLoaderPreload);
        return;
    }
    _loader->LoadObject(path, std::move(callback));
}

void EnvironmentModel::UnloadAsset(const std::shared_ptr<AssetBase>& asset) {
    if (!_loader) {
        Platform::Log::Error(kNoLoaderUnload);
        return;
    }
    if (asset)
        _loader->UnloadAsset(asset->Identify, asset);
}

void EnvironmentModel::UnloadObject(const std::string& identify, const std::shared_ptr<Platform::Object>& obj) {
    if (!_loader) {
        Platform::Log::Error(kNoLoaderUnloadObj);
        return;
    }
    // The caller supplies the identifier because a plain object is not asked for one here. A null
    // object is forwarded too, whereas UnloadAsset filters it out.
    _loader->UnloadAsset(identify, obj);
}

// Edits the given profile in place, so everyone sharing it loses the listed kinds as well. An
// unset list means that nothing is disabled.
void EnvironmentModel::RemoveProfileByDisableComponents(VolumeProfile& profile) const {
    if (!DisableComponents)
        return;
    for (int kind : *DisableComponents)
        profile.Remove(kind);
}

void EnvironmentModel::RemoveCycleProfileByDisableComponents(VolumeCycleProfile& cycleProfile) const {
    if (!DisableComponents)
        return;
    // Applies the same removal to each key frame's profile, passing over empty frames and frames
    // without one.
    for (const auto& frame : cycleProfile.KeyFrameList)
        if (frame && frame->KeyProfile)
            RemoveProfileByDisableComponents(*frame->KeyProfile);
}

} // namespace Elvora
