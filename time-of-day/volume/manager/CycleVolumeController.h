// time-of-day/volume/manager/CycleVolumeController.h
//
// CycleVolumeController — plays a day and night cycle profile: once per frame it turns the current time (the
// game's clock function, or the UTC clock) into a position on the cycle axis, the day taking the half from 0.25
// to 0.75 and the night the other half whatever their real durations, evaluates the cycle there into its own
// profile and switches its weather volume to that at once. Durations whose sum is not positive are refused by
// Init with a logged error; the cycle then keeps its last position (and its previous durations).
// The cycle profile is asked of the environment model by id; the old one is released when the id changes and
// when the controller is destroyed. Paused, the last evaluated environment stays.
// Threads: main thread only; the time function is called on the main thread once per frame.
#pragma once
#include <functional>
#include <memory>

#include "time-of-day/volume/VolumeCycleProfile.h"
#include "time-of-day/volume/manager/VolumeControllerBase.h"

namespace Elvora {

class CycleVolumeController : public VolumeControllerBase {
public:
    static constexpr const char* kFailFindCycle = "Fail to find cycleid: {0}";
    static constexpr const char* kBadDurations = "Cycle durations must add up to more than 0 (day {0}, night {1}).";

    using TimeFunc = std::function<double()>;

    void Init(int dayDuration, int nightDuration, TimeFunc getServerTimeFunc);
    void ChangeCycleProfile(int id);
    bool Pause() const { return _pause; }
    void SetPause(bool pause) { _pause = pause; }
    float CycleProgress() const { return _cycleProgress; }
    void UpdateVolume();
    // The position on the cycle axis at `nowSeconds` for positive durations.
    static float ProgressAt(double nowSeconds, int dayDuration, int nightDuration);

    std::shared_ptr<VolumeCycleProfile> CachedCycleProfile() const { return _cachedCycleProfile; }
    std::shared_ptr<VolumeProfile> CachedProfile() const { return _cachedProfile; }

    void Awake() override;
    void Update() override { UpdateVolume(); }
    void OnDestroy() override;

private:
    void CacheCycleProfile();
    void Release();
    int _dayDuration = 0, _nightDuration = 0;
    std::shared_ptr<VolumeCycleProfile> _cachedCycleProfile;
    std::shared_ptr<VolumeProfile> _cachedProfile;
    bool _isInited = false;
    bool _pause = false;
    float _cycleProgress = 0;
    TimeFunc _getServerTimeFunc;
};

} // namespace Elvora
