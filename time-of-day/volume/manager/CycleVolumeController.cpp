/*
 * Turns the clock into a place in the day and night cycle, samples the cycle profile there and
 * hands the result to the weather volume. UpdateVolume does this once a cycle profile has arrived
 * and Init has accepted the durations; until the profile arrives, each call requests it again.
 * Awake creates the profile that receives the samples, which must exist before sampling starts.
 */
#include "time-of-day/volume/manager/CycleVolumeController.h"

#include <cmath>

#include "platform/engine/DeviceClock.h"
#include "platform/log/Log.h"
#include "platform/text/FormatText.h"
#include "time-of-day/environment/EnvironmentManager.h"

namespace Elvora {

using Platform::FormatText;

// Day fills 0.25 to 0.75 of the result and night the rest, whatever their lengths. With 600 day
// and 300 night, second 1200 gives p = 1/3, position 0.25 and progress 0.5. The total must be
// above zero.
float CycleVolumeController::ProgressAt(double nowSeconds, int dayDuration, int nightDuration) {
    const int total = dayDuration + nightDuration;
    // The remainder is taken in double, since a float cannot hold large clock values to the
    // second.
    const float p = static_cast<float>(std::fmod(nowSeconds, static_cast<double>(total)) / total);
    const float dayShare = static_cast<float>(dayDuration) / static_cast<float>(total);
    float position;
    // Without this case, p = 0 would divide zero by zero below.
    if (dayShare == 0)
        position = 0.5f + 0.5f * p;
    else if (dayShare == 1)
        position = 0.5f * p;
    else if (p <= dayShare)
        position = 0.5f * p / dayShare;
    else
        position = 1 - 0.5f * (1 - p) / (1 - dayShare);
    float progress = position + 0.25f;
    if (progress > 1)
        progress -= 1;
    return progress;
}

void CycleVolumeController::Awake() {
    CacheCycleProfile();
    _cachedProfile = std::make_shared<VolumeProfile>("CycleProfile");
    if (auto volume = cachedWeatherVolume())
        volume->dontUnload = true;
    UpdateVolume();
}

void CycleVolumeController::Init(int dayDuration, int nightDuration, TimeFunc getServerTimeFunc) {
    // The sum is widened so that large durations cannot overflow the test.
    if (static_cast<long long>(dayDuration) + nightDuration <= 0) {
        Platform::Log::Error(FormatText(kBadDurations, {std::to_string(dayDuration), std::to_string(nightDuration)}));
        return;
    }
    _dayDuration = dayDuration;
    _nightDuration = nightDuration;
    if (getServerTimeFunc)
        _getServerTimeFunc = std::move(getServerTimeFunc);
    _isInited = true;
    UpdateVolume();
}

void CycleVolumeController::CacheCycleProfile() {
    auto model = EnvironmentManager::Model();
    if (_id < 1 || !model)
        return;
    // The callback may run after this controller is gone, so it holds no owning pointer.
    auto weak =
        std::weak_ptr<CycleVolumeController>(std::static_pointer_cast<CycleVolumeController>(shared_from_this()));
    model->GetProfileCycleById(_id, [weak](std::shared_ptr<VolumeCycleProfile> p) {
        auto self = weak.lock();
        if (!self || self->IsDestroyed())
            return;
        if (!p) {
            Platform::Log::Error(FormatText(kFailFindCycle, {std::to_string(self->_id)}));
            return;
        }
        // A profile that arrives after the id has changed is dropped.
        if (p->ProfileId == self->_id)
            self->_cachedCycleProfile = std::move(p);
    });
}

void CycleVolumeController::UpdateVolume() {
    if (!_cachedCycleProfile) {
        CacheCycleProfile();
        return;
    }
    if (!_isInited || _pause)
        return;
    double now;
    if (_getServerTimeFunc) {
        now = _getServerTimeFunc();
    } else {
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(Platform::DeviceClock::UtcNow().time_since_epoch())
                .count();
        now = static_cast<double>(ms) / 1000.0;
    }
    _cycleProgress = ProgressAt(now, _dayDuration, _nightDuration);
    _cachedCycleProfile->GetProfileByTime(_cycleProgress, *_cachedProfile);
    if (auto volume = cachedWeatherVolume())
        volume->BlendToEnv(_cachedProfile, 0, 1);
}

void CycleVolumeController::Release() {
    auto manager = EnvironmentManager::Instance();
    if (_id > 0 && _cachedCycleProfile && manager)
        manager->UnloadCycleProfileAsset(_id, _cachedCycleProfile);
}

void CycleVolumeController::ChangeCycleProfile(int id) {
    if (id == _id)
        return;
    // Release reads the old id, so it must run before the assignment.
    Release();
    _id = id;
    CacheCycleProfile();
}

void CycleVolumeController::OnDestroy() {
    Release();
}

} // namespace Elvora
