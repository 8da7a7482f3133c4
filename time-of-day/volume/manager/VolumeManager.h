// time-of-day/volume/manager/VolumeManager.h
//
// VolumeManager — decides which environment is shown. Weather volumes register while active; the manager keeps
// them in ascending Priority (entry order within one priority) and, at most once per frame and no more often
// than every 0.02 s of frame time, stacks their current profiles into one result (the lowest deep-copied, each
// later one blended in by its factor) and hands it to the environment manager. Once every volume is loaded and
// fully blended in, it applies again only when something marks it dirty. A single active volume is applied
// directly once it is loaded. The game code drives it by profile id: single weathers and the one day and night
// cycle, each served by a controller object under the manager's object, and a special weather whose materials
// are re-applied on every update.
// The singleton lives on its own scene object "Elvora.VolumeManager", kept across scene loads.
// Threads: main thread only.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/render/Material.h"
#include "time-of-day/volume/manager/CycleVolumeController.h"
#include "time-of-day/volume/manager/VolumeControllerBase.h"

namespace Elvora {

enum class VolumePriority : std::int32_t {
    Global1 = 0,
    Global2 = 1,
    Global3 = 2,
    Zone = 100,
    UIScene = 199,
    Movie = 200
};

class VolumeManager : public Platform::Behaviour {
public:
    static constexpr float UPDATE_INTERVAL = 0.02f;
    static constexpr const char* kObjectName = "Elvora.VolumeManager";
    static constexpr const char* kNoController = "Don't find the controller of id: {0}";
    static constexpr const char* kEnterLog = "Client-side call Enter Volume:{0}";
    static constexpr const char* kExitLog = "Client-side call Exit Volume:{0}";
    static constexpr const char* kFailFindProfile = "Fail to find profile id: {0}";

    static inline std::int32_t CurWeatherId = 0;
    static inline std::int32_t CurPriority = 0;

    VolumeManager();
    static std::shared_ptr<VolumeManager> GetInstance();
    // The singleton when it exists (never creates one).
    static std::shared_ptr<VolumeManager> Existing();
    void Init() {}
    void SetDirty(bool dirty) { _isDirty = dirty; }
    bool IsDirty() const { return _isDirty; }
    void EnterVolume(WeatherVolume* weatherVolume);
    void ExitVolume(WeatherVolume* weatherVolume);
    std::shared_ptr<VolumeControllerBase> EnterVolume(int id, float lerpTime, VolumeProfileType type, int priority,
                                                      bool updateImmediately);
    void ExitVolume(int id);
    void InitCycleWeather(int dayDuration, int nightDuration, CycleVolumeController::TimeFunc getServerTimeFunc);
    void SetSpecialWeatherAndMaterials(int id, std::vector<std::shared_ptr<Platform::Material>> materials);
    void ClearSpecialWeatherMaterials() { _specialMaterials.clear(); }
    int GetWeatherType() const { return 0; }
    void Dispose();
    // Stacks the active volumes and applies the result (the period's work).
    void UpdateEnvironment();

    const std::vector<WeatherVolume*>& CurVolumes() const { return _curVolumeList; }
    std::shared_ptr<VolumeProfile> CurProfile() const { return _curProfile; }
    std::shared_ptr<CycleVolumeController> CycleController() const { return _cycleController; }
    std::shared_ptr<VolumeProfile> SpecialProfile() const { return _specialProfile; }
    // Rebuilds that applied a result, since the manager was made.
    int ApplyCount() const { return m_applies; }

    void Update() override;
    void OnDestroy() override;

private:
    std::shared_ptr<Platform::SceneObject> MakeChild(int id);
    float _updateTimePassed = 0.12f;
    std::vector<WeatherVolume*> _curVolumeList;
    std::map<int, std::vector<WeatherVolume*>> _curVolumeDict;
    std::vector<int> _volumePriorityValues;
    bool _isDirty = false;
    bool _isInited = false;
    std::shared_ptr<VolumeProfile> _curProfile;
    bool _lastMultiVolumeFactorState = false;
    std::unordered_map<int, std::shared_ptr<SingleVolumeController>> _singleControllers;
    int _cycleId = 0;
    std::shared_ptr<CycleVolumeController> _cycleController;
    std::shared_ptr<VolumeProfile> _specialProfile;
    std::vector<std::shared_ptr<Platform::Material>> _specialMaterials;
    int m_applies = 0;
};

} // namespace Elvora
