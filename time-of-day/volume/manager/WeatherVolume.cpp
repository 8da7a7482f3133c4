/*
 * Runs two separate timelines for one volume: the blend of its own profile towards a target, and
 * the fade of its weight in the manager's stack. Blends start in BlendToEnv and move on when
 * BlendStep is called, for example by GetVolumeProfile. Fades start in EnterVolume and ExitVolume,
 * and Weight works them out from clock times rather than stored progress. In time mode a leaving
 * volume stays registered until its fall reaches 0, and is then taken out by Update or, with
 * nothing to fade, by ExitVolume itself.
 */
#include "time-of-day/volume/manager/WeatherVolume.h"

#include <algorithm>
#include <chrono>

#include "platform/engine/DeviceClock.h"
#include "platform/log/Log.h"
#include "platform/text/FormatText.h"
#include "time-of-day/environment/EnvironmentManager.h"
#include "time-of-day/volume/manager/VolumeChild.h"
#include "time-of-day/volume/manager/VolumeManager.h"

namespace Elvora {

using Platform::FormatText;

std::int64_t WeatherVolume::NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Platform::DeviceClock::UtcNow().time_since_epoch())
        .count();
}

void WeatherVolume::Init() {
    if (_isInited)
        return;
    _originProfile = std::make_shared<VolumeProfile>("Origin");
    _curProfile = std::make_shared<VolumeProfile>("Current");
    _isInited = true;
}

float WeatherVolume::BlendStep() {
    if (!_blendProfileFlag)
        return 1;
    if (auto manager = VolumeManager::Existing())
        manager->SetDirty(true);
    const std::int64_t now = NowMs();
    // Starting at 0.25 with 2000 ms, the factor after 1000 ms is 0.25 + 0.75 * 0.5 = 0.625.
    // Without a duration it stays at the start progress, so an immediate switch needs a progress
    // of 1.
    float factor = _startProgress;
    if (_blendDuration > 0)
        factor += (1 - _startProgress) * static_cast<float>(now - _startBlendEnvTime) / _blendDuration;
    if (factor >= 1) {
        _blendProfileFlag = false;
        if (_targetProfile)
            _targetProfile->DeepCopy(*_curProfile);
    } else {
        VolumeProfileUtility::Lerp(_originProfile.get(), _targetProfile.get(), factor, *_curProfile);
    }
    return factor;
}

void WeatherVolume::BlendToEnvID(int envID, float blendTime, float startProgress) {
    auto model = EnvironmentManager::Model();
    if (!model)
        return;
    // Counted before asking, because ReleaseTarget hands back as many loads as were requested for
    // the id.
    ++_requestsById[envID];
    auto weak = std::weak_ptr<WeatherVolume>(std::static_pointer_cast<WeatherVolume>(shared_from_this()));
    model->GetProfileById(envID, [weak, envID, blendTime, startProgress](std::shared_ptr<VolumeProfile> p) {
        auto self = weak.lock();
        if (!self || self->IsDestroyed())
            return;
        if (!p)
            Platform::Log::Warning(FormatText(kFailFindProfile, {std::to_string(envID)}));
        self->BlendToEnv(std::move(p), blendTime, startProgress);
    });
}

void WeatherVolume::BlendToEnv(std::shared_ptr<VolumeProfile> targetProfile, float blendTime, float startProgress) {
    Init();
    // Brings _curProfile up to this moment, so a blend cut short goes on from the mix it had
    // reached.
    BlendStep();
    if (!targetProfile) {
        Platform::Log::Warning(kTargetNull);
        return;
    }
    // Another answer for the same id keeps that id's requests open; another id releases them.
    if (_targetProfile && _targetProfile->ProfileId != targetProfile->ProfileId)
        ReleaseTarget(_targetProfile);
    _targetProfile = std::move(targetProfile);
    // The present mix becomes the origin; the old origin buffer is reused and rewritten by the
    // next BlendStep.
    std::swap(_originProfile, _curProfile);
    _startProgress = startProgress;
    _blendDuration = blendTime * 1000;
    _startBlendEnvTime = NowMs();
    _blendProfileFlag = true;
    if (blendTime <= 0)
        BlendStep();
}

void WeatherVolume::GetVolumeProfile(std::shared_ptr<VolumeProfile>& profile, float& lerpFactor) {
    Init();
    lerpFactor = BlendStep();
    // Hands out the live buffer, not a copy; later blend steps can write to it.
    profile = _curProfile;
}

void WeatherVolume::ReleaseTarget(const std::shared_ptr<VolumeProfile>& target) {
    if (dontUnload || !target)
        return;
    int count = 0;
    if (auto it = _requestsById.find(target->ProfileId); it != _requestsById.end()) {
        count = it->second;
        // Dropping the count keeps a second release of the same target from unloading again.
        _requestsById.erase(it);
    }
    auto manager = EnvironmentManager::Instance();
    if (!manager)
        return;
    for (int i = 0; i < count; ++i)
        manager->UnloadProfileAsset(target->ProfileId, target);
}

void WeatherVolume::UnLoadProfileAsset() {
    ReleaseTarget(_targetProfile);
}

void WeatherVolume::EnterVolume(VolumeChild* child) {
    if (IsGlobal)
        return;
    // The last child stays listed during a fall, so an entry at that time does not register the
    // volume twice.
    if (_curChildList.empty())
        if (auto manager = VolumeManager::GetInstance())
            manager->EnterVolume(this);
    if (LerpType == VolumeLerpType::Time) {
        const std::int64_t now = NowMs();
        if (_exitFlag) {
            // Entered again while fading out: the rise goes on from the weight the fall had reached.
            const float w = FallWeight(now);
            _curChildList.clear();
            _exitFlag = false;
            // With LerpTime 2 and w 0.4 the start is set 800 ms back, so RiseWeight gives 0.4
            // right away.
            _enterVolumeTime = now - static_cast<std::int64_t>(w * LerpTime * 1000);
        } else if (!_inUseFlag) {
            _enterVolumeTime = now;
        }
    }
    _inUseFlag = true;
    _curChildList.push_back(child);
}

void WeatherVolume::ExitVolume(VolumeChild* child) {
    if (IsGlobal)
        return;
    auto it = std::find(_curChildList.begin(), _curChildList.end(), child);
    if (it == _curChildList.end())
        return;
    // In time mode the last child starts the fade and stays listed until it ends; in distance mode
    // it is erased below and the volume leaves at once.
    if (LerpType == VolumeLerpType::Time && _curChildList.size() == 1) {
        if (_exitFlag)
            return;
        const std::int64_t now = NowMs();
        // Left during the rise: the fall starts from the weight the rise had reached.
        const float w = RiseWeight(now);
        _exitFlag = true;
        // With LerpTime 2 and w 0.5 the end lies 1000 ms ahead, so the fall starts at 0.5 and
        // takes one second.
        _exitVolumeTime = now + static_cast<std::int64_t>(w * LerpTime * 1000);
        Weight(); // a zero LerpTime leaves at once
        if (_isExit) {
            _curChildList.clear();
            _exitFlag = false;
            Finish();
            _isExit = false;
        }
        return;
    }
    _curChildList.erase(it);
    if (_curChildList.empty() && _inUseFlag)
        Finish();
}

float WeatherVolume::RiseWeight(std::int64_t now) const {
    if (LerpTime <= 0)
        return 1;
    // The clamp also holds the weight at 0 if the clock is set back behind the entry time.
    return std::clamp(static_cast<float>(now - _enterVolumeTime) / (LerpTime * 1000), 0.0f, 1.0f);
}

float WeatherVolume::FallWeight(std::int64_t now) const {
    if (LerpTime <= 0)
        return 0;
    return std::clamp(static_cast<float>(_exitVolumeTime - now) / (LerpTime * 1000), 0.0f, 1.0f);
}

float WeatherVolume::Weight() {
    if (IsGlobal)
        return 1;
    if (LerpType == VolumeLerpType::Distance) {
        float w = 0;
        bool zones = false;
        // The strongest zone wins. Null entries are not zones, and a volume without zones counts
        // in full; the cap removes the small excess over 1 that CheckLerpDistance can return.
        for (auto* child : _curChildList) {
            if (!child)
                continue;
            zones = true;
            w = std::max(w, child->CheckLerpDistance());
        }
        return zones ? std::min(w, 1.0f) : 1.0f;
    }
    const std::int64_t now = NowMs();
    if (!_exitFlag)
        return RiseWeight(now);
    const float w = FallWeight(now);
    // The end is just marked here: the manager calls Weight while walking its list, and Finish
    // would erase from that list.
    if (w <= 0)
        _isExit = true;
    else if (auto manager = VolumeManager::Existing())
        manager->SetDirty(true); // the fade changes the stack on every update
    return w;
}

void WeatherVolume::OnEnable() {
    Init();
    if (auto object = GetSceneObject(); object && !object->GetTransform()->GetParent())
        Platform::Object::DontDestroyOnLoad(object);
    if (IsGlobal) {
        if (auto manager = VolumeManager::GetInstance())
            manager->EnterVolume(this);
        _inUseFlag = true;
    }
}

void WeatherVolume::OnDisable() {
    if (IsGlobal || _inUseFlag)
        Finish();
}

void WeatherVolume::Finish() {
    // Existing avoids creating a manager during teardown merely to leave it.
    if (auto manager = VolumeManager::Existing())
        manager->ExitVolume(this);
    _inUseFlag = false;
}

void WeatherVolume::Update() {
    // The manager asks for no weight when this volume is alone in the stack, so the end of the
    // fade has to be detected here.
    if (LerpType == VolumeLerpType::Time && _exitFlag)
        Weight();
    if (LerpType == VolumeLerpType::Time && _isExit) {
        _curChildList.clear();
        _exitFlag = false;
        Finish();
        _isExit = false;
    }
}

} // namespace Elvora
