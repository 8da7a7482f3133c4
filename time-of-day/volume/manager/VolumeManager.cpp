/*
 * Keeps the registered volumes in priority order and turns them into the environment that is
 * applied. Volumes add and remove themselves through the pointer overloads; the id overloads work
 * on controller objects whose volumes come in by the same path. Update paces UpdateEnvironment,
 * which rebuilds a stack while _isDirty is set or the last one was still fading. The list holds
 * raw pointers, so a volume must leave before it is destroyed.
 */
#include "time-of-day/volume/manager/VolumeManager.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Math.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/log/Log.h"
#include "platform/process/ProcessReset.h"
#include "platform/text/FormatText.h"
#include "time-of-day/environment/EnvironmentManager.h"

namespace Elvora {

using Platform::FormatText;

namespace {
std::weak_ptr<VolumeManager>& InstanceSlot() {
    static std::weak_ptr<VolumeManager> instance;
    return instance;
}
// These statics would otherwise outlive a process reset and leave a stale instance and weather id.
[[maybe_unused]] const bool kResetRegistered =
    Platform::ProcessReset::Register(Platform::ProcessReset::Layer::TimeOfDay, "VolumeManager", [] {
        InstanceSlot().reset();
        VolumeManager::CurWeatherId = 0;
        VolumeManager::CurPriority = 0;
    });
bool ApproximatelyOne(float factor) {
    return Platform::Mathf::Approximately(factor, 1.0f);
}
} // namespace

VolumeManager::VolumeManager()
    : _volumePriorityValues{static_cast<int>(VolumePriority::Global1), static_cast<int>(VolumePriority::Global2),
                            static_cast<int>(VolumePriority::Global3), static_cast<int>(VolumePriority::Zone),
                            static_cast<int>(VolumePriority::UIScene), static_cast<int>(VolumePriority::Movie)} {
    // EnterVolume walks this table in order, which makes the stack ascend; a new priority value
    // must be added here too.
    std::sort(_volumePriorityValues.begin(), _volumePriorityValues.end());
    _curVolumeList.reserve(8);
}

std::shared_ptr<VolumeManager> VolumeManager::Existing() {
    auto instance = InstanceSlot().lock();
    return instance && !instance->IsDestroyed() ? instance : nullptr;
}

std::shared_ptr<VolumeManager> VolumeManager::GetInstance() {
    if (auto instance = Existing())
        return instance;
    auto object = Platform::SceneObject::Create(kObjectName);
    Platform::Object::DontDestroyOnLoad(object);
    auto instance = object->AddComponent<VolumeManager>();
    InstanceSlot() = instance;
    return instance;
}

void VolumeManager::EnterVolume(WeatherVolume* weatherVolume) {
    if (!weatherVolume)
        return;
    _curVolumeDict[weatherVolume->Priority].push_back(weatherVolume);
    // The flat list is rebuilt from the buckets, so a newcomer lands behind volumes of its own
    // priority and ahead of higher ones. Registering a volume twice would stack it twice.
    _curVolumeList.clear();
    for (int priority : _volumePriorityValues) {
        auto it = _curVolumeDict.find(priority);
        if (it == _curVolumeDict.end())
            continue;
        _curVolumeList.insert(_curVolumeList.end(), it->second.begin(), it->second.end());
        _isDirty = true;
    }
}

void VolumeManager::ExitVolume(WeatherVolume* weatherVolume) {
    // Erasing keeps the order of the rest, so the list needs no rebuild. After the last volume
    // leaves, UpdateEnvironment has no stack to apply.
    if (auto it = std::find(_curVolumeList.begin(), _curVolumeList.end(), weatherVolume); it != _curVolumeList.end())
        _curVolumeList.erase(it);
    if (auto list = _curVolumeDict.find(weatherVolume ? weatherVolume->Priority : 0); list != _curVolumeDict.end()) {
        auto& volumes = list->second;
        if (auto it = std::find(volumes.begin(), volumes.end(), weatherVolume); it != volumes.end())
            volumes.erase(it);
        _isDirty = true;
    }
}

std::shared_ptr<Platform::SceneObject> VolumeManager::MakeChild(int id) {
    auto child = Platform::SceneObject::Create(std::to_string(id));
    child->GetTransform()->SetParent(GetTransform(), false);
    return child;
}

std::shared_ptr<VolumeControllerBase> VolumeManager::EnterVolume(int id, float lerpTime, VolumeProfileType type,
                                                                 int priority, bool updateImmediately) {
    CurWeatherId = id;
    CurPriority = priority;
    std::shared_ptr<VolumeControllerBase> controller;
    if (type == VolumeProfileType::Cycle) {
        // One controller serves the cycle and is switched to a new id, while single weathers keep
        // one controller per id, reused until Dispose.
        if (_cycleId == 0) {
            _cycleId = id;
            auto child = MakeChild(id);
            _cycleController = child->AddComponent<CycleVolumeController>();
            _cycleController->SetId(id);
        } else if (_cycleController && _cycleId != id) {
            _cycleController->ChangeCycleProfile(id);
            _cycleId = id;
        }
        controller = _cycleController;
    } else {
        auto& single = _singleControllers[id];
        if (!single) {
            auto child = MakeChild(id);
            single = child->AddComponent<SingleVolumeController>();
            single->SetId(id);
        }
        controller = single;
    }
    if (!controller)
        return nullptr;
    if (auto volume = controller->cachedWeatherVolume()) {
        volume->Priority = priority;
        volume->LerpType = VolumeLerpType::Time;
        volume->LerpTime = lerpTime;
        // The profile itself changes as soon as it is there (0 seconds, progress 1); lerpTime
        // fades the volume's weight in the stack instead.
        volume->BlendToEnvID(id, 0, 1);
        // Null stands for an entry without a zone. Two entries of one id need two exits before the
        // fade out starts.
        volume->EnterVolume(nullptr);
    }
    Platform::Log::Info(FormatText(kEnterLog, {std::to_string(id)}));
    // In practice this passes for a zero lerpTime: 0 is below the tiny minimum, while 0.5 is
    // compared with 0.0000005 and fails. A loaded weather is then applied without waiting for the
    // next period.
    if (updateImmediately &&
        std::fabs(lerpTime) < std::max(1e-6f * std::fabs(lerpTime), std::numeric_limits<float>::min() * 8))
        UpdateEnvironment();
    return controller;
}

// The controller is kept after the exit, so its volume can finish fading and the id can be entered
// again.
void VolumeManager::ExitVolume(int id) {
    std::shared_ptr<VolumeControllerBase> controller;
    if (auto it = _singleControllers.find(id); it != _singleControllers.end())
        controller = it->second;
    else if (id == _cycleId && _cycleId != 0)
        controller = _cycleController;
    if (!controller) {
        Platform::Log::Warning(FormatText(kNoController, {std::to_string(id)}));
        return;
    }
    Platform::Log::Info(FormatText(kExitLog, {std::to_string(id)}));
    if (auto volume = controller->cachedWeatherVolume())
        volume->ExitVolume(nullptr);
}

void VolumeManager::InitCycleWeather(int dayDuration, int nightDuration,
                                     CycleVolumeController::TimeFunc getServerTimeFunc) {
    // The cycle must have been entered before; without a controller the durations and the time
    // function are dropped.
    if (_cycleController)
        _cycleController->Init(dayDuration, nightDuration, std::move(getServerTimeFunc));
}

void VolumeManager::SetSpecialWeatherAndMaterials(int id, std::vector<std::shared_ptr<Platform::Material>> materials) {
    if (materials.empty() || id <= 0)
        return;
    _specialMaterials = std::move(materials);
    if (_specialProfile && _specialProfile->ProfileId == id)
        return;
    auto model = EnvironmentManager::Model();
    if (_specialProfile) {
        if (model)
            model->UnloadProfileAsset(_specialProfile->ProfileId, _specialProfile);
        _specialProfile.reset();
    }
    if (!model)
        return;
    // The answer may come after the manager is gone, hence the weak reference. A null answer
    // leaves no special profile, so UpdateEnvironment skips the materials.
    auto weak = std::weak_ptr<VolumeManager>(std::static_pointer_cast<VolumeManager>(shared_from_this()));
    model->GetProfileById(id, [weak, id](std::shared_ptr<VolumeProfile> p) {
        auto self = weak.lock();
        if (!self)
            return;
        if (!p)
            Platform::Log::Warning(FormatText(kFailFindProfile, {std::to_string(id)}));
        self->_specialProfile = std::move(p);
    });
}

void VolumeManager::Update() {
    // Time is added after the test, so at 1/60 s per frame the work runs on every second frame:
    // 0.0167 is too little, 0.0333 is enough. The start value of 0.12 lets the first Update run
    // it.
    if (_updateTimePassed > UPDATE_INTERVAL) {
        _updateTimePassed = 0;
        UpdateEnvironment();
    }
    _updateTimePassed += Platform::Time::DeltaTime();
}

void VolumeManager::UpdateEnvironment() {
    if (!_isInited) {
        _curProfile = std::make_shared<VolumeProfile>("VolumeManager");
        _isInited = true;
    }
    auto model = EnvironmentManager::Model();
    auto manager = EnvironmentManager::Instance();
    if (_curVolumeList.size() >= 2) {
        bool settled = true, first = true;
        const bool rebuild = _isDirty || !_lastMultiVolumeFactorState;
        for (auto* volume : _curVolumeList) {
            std::shared_ptr<VolumeProfile> profile;
            float factor = 1;
            // GetVolumeProfile and Weight are called even without a rebuild, since they advance
            // blends and fades and tell whether the stack has settled.
            volume->GetVolumeProfile(profile, factor);
            const float weight = volume->Weight();
            if (!ApproximatelyOne(factor) || !ApproximatelyOne(weight) || !volume->IsLoaded())
                settled = false;
            if (!profile || !(rebuild || _isDirty))
                continue;
            // The lowest volume is the base in full, whatever its weight; a later one with factor
            // 0.8 and weight 0.5 is laid over it at 0.4.
            if (first)
                profile->DeepCopy(*_curProfile);
            else
                VolumeProfileUtility::Override(profile.get(), _curProfile.get(), factor * weight);
            first = false;
        }
        if ((rebuild || _isDirty) && model && manager) {
            manager->ApplyEnvironment(_curProfile);
            ++m_applies;
        }
        _isDirty = false;
        _lastMultiVolumeFactorState = settled;
    } else if (_curVolumeList.size() == 1 && _isDirty) {
        auto* volume = _curVolumeList.front();
        // A volume that is not loaded leaves _isDirty set, so the next update tries again.
        if (volume->IsLoaded() && model) {
            std::shared_ptr<VolumeProfile> profile;
            float factor = 1;
            volume->GetVolumeProfile(profile, factor);
            if (manager) {
                manager->ApplyEnvironment(profile);
                ++m_applies;
            }
            _isDirty = false;
        }
    }
    if (model && _specialProfile && !_specialMaterials.empty())
        EnvironmentManager::ApplySpecialMaterials(_specialProfile, _specialMaterials);
}

void VolumeManager::Dispose() {
    for (auto* volume : _curVolumeList)
        volume->ResetInUseFlag();
    _curVolumeList.clear();
    _curVolumeDict.clear();
    if (_curProfile)
        _curProfile->RemoveAll();
    _singleControllers.clear();
    _cycleController.reset();
    // An id of 0 means no cycle, so the next cycle entry builds a new controller.
    _cycleId = 0;
}

void VolumeManager::OnDestroy() {
    Dispose();
    // A replacement may already sit in the slot, because Existing treats a destroyed manager as
    // absent; it must not be cleared.
    if (InstanceSlot().lock().get() == this)
        InstanceSlot().reset();
}

} // namespace Elvora
