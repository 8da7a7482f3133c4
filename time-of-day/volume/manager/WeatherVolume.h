// time-of-day/volume/manager/WeatherVolume.h
//
// WeatherVolume — one environment look and its transition. It holds a target profile (loaded by id through the
// environment model, or handed over), a current profile that blends from the look shown so far toward the target
// over a blend time measured on the UTC clock (integer Unix milliseconds, so frame rate and time scale do not
// matter), and who is inside it. Global volumes are active while enabled; zone volumes while one of their
// trigger zones (or the volume manager's entry by id, a null child) is occupied. Active volumes are registered
// with the volume manager, which stacks them by Priority.
// Leaving: a Time volume left by its last child fades out over LerpTime (at once for LerpTime 0) and then
// leaves the manager; an exit during the fade-in, or an entry during the fade-out, mirrors the two times so the
// weight goes on from where it is. The weight (Weight) scales the volume's factor in the manager's stack.
// A target replaced by one of another id, or held when the volume is destroyed, is released through the
// environment manager once per loader request made for its id (unless dontUnload), so a counting loader stays
// balanced; a profile handed over directly (never asked of the loader) is the caller's and is not released.
// Threads: main thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Math.h"
#include "time-of-day/volume/VolumeProfile.h"

namespace Elvora {

class VolumeChild;

enum class VolumeLerpType : std::int32_t { Distance = 0, Time = 1 };

class WeatherVolume : public Platform::Behaviour {
public:
    static constexpr const char* kFailFindProfile = "Fail to find profile id: {0}";
    static constexpr const char* kTargetNull = "targetProfile is null.";

    bool IsGlobal = false;
    std::shared_ptr<VolumeProfile> _originProfile, _curProfile;
    std::shared_ptr<VolumeProfile> _targetProfile;
    bool dontUnload = false;
    bool _blendProfileFlag = false;
    float _startProgress = 0;
    std::int64_t _startBlendEnvTime = 0;
    float _blendDuration = 0;
    std::int32_t Priority = 100;
    VolumeLerpType LerpType = VolumeLerpType::Distance;
    float LerpTime = 1.5f;
    float LerpDistance = -1;
    std::vector<VolumeChild*> _curChildList;
    bool m_showZone = true;
    Platform::Color m_outerColor = Platform::Color::Black();
    Platform::Color m_innerColor = Platform::Color::Black();
    float m_alpha = 0.5f;
    std::int64_t _enterVolumeTime = 0, _exitVolumeTime = 0;
    bool _exitFlag = false;
    bool _inUseFlag = false;
    bool _isInited = false, _isExit = false;

    void Init();
    void BlendToEnvID(int envID, float blendTime, float startProgress);
    void BlendToEnv(std::shared_ptr<VolumeProfile> targetProfile, float blendTime, float startProgress);
    // Advances the blend one step; the current profile and the blend factor (1 when not blending).
    void GetVolumeProfile(std::shared_ptr<VolumeProfile>& profile, float& lerpFactor);
    bool IsLoaded() const { return _targetProfile != nullptr; }
    void EnterVolume(VolumeChild* child);
    void ExitVolume(VolumeChild* child);
    void Finish();
    void ResetInUseFlag() { _inUseFlag = false; }
    void UnLoadProfileAsset();
    // The volume's presence in the stack now, 0 to 1 (see above); sets _isExit once a fade-out reaches 0.
    float Weight();

    static std::int64_t NowMs();

    void Awake() override { Init(); }
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override { UnLoadProfileAsset(); }
    void Update() override;

private:
    float BlendStep();
    void ReleaseTarget(const std::shared_ptr<VolumeProfile>& target);
    float RiseWeight(std::int64_t now) const;
    float FallWeight(std::int64_t now) const;
    // Loader requests made for each profile id, released with the target of that id.
    std::unordered_map<int, int> _requestsById;
};

} // namespace Elvora
