/*
 * Keeps the shared weather records, cameras and light in one process-wide State, while the manager
 * object holds the controllers, the sky material and the last, current and destination profiles.
 * Creation requests the shared records first, then makes the host object, registers the
 * controllers and switches weather off. From then on, a profile handed to ApplyEnvironment is
 * matched against every registered controller's kinds, and the weather camera is moved afterwards
 * if needed. The weather record supplies both the sky shader and the weather camera's template, so
 * sky and weather depend on that load having been answered. Dispose ends the active controllers
 * before it lets go of the assets.
 */
#include "time-of-day/environment/EnvironmentManager.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/MainThread.h"
#include "platform/engine/SceneObject.h"
#include "platform/log/Log.h"
#include "platform/process/ProcessReset.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Shader.h"
#include "platform/render/ShaderGlobals.h"
#include "time-of-day/environment/ComponentControllers.h"

namespace Elvora {

namespace {
struct State {
    // Guards _instance and m_Model in CreateInstance, Instance() and Model(). The other fields are
    // read and written without it, which holds only while they stay on the main thread.
    std::mutex Syslock;
    // Written under Syslock by CreateInstance, read by the main thread afterwards.
    std::shared_ptr<EnvironmentManager> _instance;
    std::shared_ptr<EnvironmentModel> m_Model;
    std::shared_ptr<WeatherAssets> _assets;
    std::shared_ptr<RainAssets> _rainAssets;
    std::shared_ptr<MultiLightningAssets> _multiLightningsAssets;
    std::shared_ptr<AshAssets> _ashAssets;
    std::shared_ptr<SnowAssets> _snowAssets;
    std::shared_ptr<Platform::Camera> _weatherCamera;
    int _weatherCounter = 0;
    bool _enableWeather = false;
    std::shared_ptr<Platform::Camera> _mainCamera;
    std::shared_ptr<Platform::Light> _mainLight;
    // The main camera's x and z at the last weather camera placement. y is stored as 0 because
    // only horizontal distance is measured against it.
    Platform::Vector3 _lastMainCameraPos;
    int _weatherCameraPlacements = 0;
    // Also tells EnvironmentManagerHost::OnDestroy whether the host being destroyed belongs to the
    // current manager.
    std::shared_ptr<Platform::SceneObject> hostObject;
};
// A function-local static is built on first use, so code that runs during static initialization
// can reach the state whatever order the source files are initialized in.
State& S() {
    static State state;
    return state;
}
// The process reset forgets the manager and everything it held (the objects go with their scene).
[[maybe_unused]] const bool kResetRegistered =
    Platform::ProcessReset::Register(Platform::ProcessReset::Layer::TimeOfDay, "EnvironmentManager", [] {
        auto& s = S();
        std::lock_guard lock(s.Syslock);
        // Only drops references: no controller gets End and no asset is handed back to the loader,
        // unlike Dispose.
        s._instance.reset();
        s.m_Model.reset();
        s._assets.reset();
        s._rainAssets.reset();
        s._multiLightningsAssets.reset();
        s._ashAssets.reset();
        s._snowAssets.reset();
        s._weatherCamera.reset();
        s._weatherCounter = 0;
        s._enableWeather = false;
        s._mainCamera.reset();
        s._mainLight.reset();
        s._lastMainCameraPos = {};
        s._weatherCameraPlacements = 0;
        s.hostObject.reset();
    });
int MatrixVPToHeightmap() {
    static const int id = Platform::Shader::PropertyToID("_Matrix_VP_To_Heightmap");
    return id;
}
int MatrixVPInverseToWorld() {
    static const int id = Platform::Shader::PropertyToID("_Matrix_VPInverse_To_World");
    return id;
}

// One preload: nothing when the slot holds a record; otherwise the loader is asked and the slot takes an
// answer of the expected kind (anything else stores null), then the callback runs.
template <class T>
void Preload(std::shared_ptr<T>& slot, const char* path, EnvironmentManager::AssetCallback onAssetPreloaded) {
    // A filled slot returns before the callback is stored, so onAssetPreloaded runs only for a
    // load that this call started.
    if (slot)
        return;
    auto model = S().m_Model;
    if (!model)
        return;
    // The slot is captured by reference and may be written long after this call returns. That
    // works because the slots passed in are fields of the static State, so never pass a local
    // variable here.
    model->LoadWeatherAssets(path, [&slot, cb = std::move(onAssetPreloaded)](std::shared_ptr<AssetBase> asset) {
        slot = std::dynamic_pointer_cast<T>(asset);
        if (cb)
            cb();
    });
}

void SetWeatherCameraVPMatrix() {
    auto& s = S();
    if (!s._weatherCamera)
        return;
    // The view matrix applies first and the projection second, which takes world space to the
    // weather camera's clip space. Both globals come from this one product, so they stay exact
    // counterparts; call this after every move of the camera.
    const Platform::Matrix4x4 vp = s._weatherCamera->ProjectionMatrix() * s._weatherCamera->WorldToCameraMatrix();
    Platform::ShaderGlobals::SetMatrix(MatrixVPToHeightmap(), vp);
    Platform::ShaderGlobals::SetMatrix(MatrixVPInverseToWorld(), vp.Inverse());
}

// Places the weather camera without the distance test that UpdataWeatherCamera makes, so switching
// weather on takes effect at once. Without a weather camera or a main camera nothing changes, the
// placement count included.
void InitWeatherCameraPos() {
    auto& s = S();
    auto main = EnvironmentManager::MainCamera();
    if (!s._weatherCamera || !main)
        return;
    const Platform::Vector3 p = main->GetTransform()->GetPosition();
    // Half the far clip distance above the main camera: with the main camera at height 10 and a
    // far plane of 200, the weather camera goes to height 110.
    s._weatherCamera->GetTransform()->SetPosition({p.x, p.y + s._weatherCamera->FarClipPlane() * 0.5f, p.z});
    s._lastMainCameraPos = {p.x, 0, p.z};
    ++s._weatherCameraPlacements;
    SetWeatherCameraVPMatrix();
}
} // namespace

void EnvironmentManager::CreateInstance(std::shared_ptr<IEnvironmentLoader> loader) {
    auto& s = S();
    {
        // The lock covers only the test and the two assignments. std::mutex is not recursive, so a
        // loader that answers at once and whose callback asks for Instance() would deadlock if the
        // lock were still held during the preloads below.
        std::lock_guard lock(s.Syslock);
        if (s._instance)
            return;
        s.m_Model = std::make_shared<EnvironmentModel>(std::move(loader));
        s._instance = std::shared_ptr<EnvironmentManager>(new EnvironmentManager());
    }
    // The rest runs on the main thread, where the loader and the scene live.
    if (!Platform::IsMainThread())
        return;
    // Requested before Init so that a loader which answers at once has the sky shader ready when
    // Init sets the sky material. Lightning is not requested here; its first read through
    // GetMultiLightningsAssets starts that load.
    PreloadWeatherAsset(nullptr);
    PreloadRainAsset(nullptr);
    PreloadSnowAsset(nullptr);
    PreloadAshAsset(nullptr);
    s.hostObject = Platform::SceneObject::Create(kObjectName);
    Platform::Object::DontDestroyOnLoad(s.hostObject);
    s.hostObject->AddComponent<EnvironmentManagerHost>();
    s._instance->Init();
    SetWeatherCounter(0);
}

// Sets the skybox if the weather record is already there, then makes one controller per table row.
// Registration order does not decide dispatch order, since RegisterControllerKinds sorts after
// each addition.
void EnvironmentManager::Init() {
    SetSkyMaterial();
    for (const auto& row : ControllerTable())
        RegisterControllerKinds(row.make(), row.kinds);
}

std::shared_ptr<EnvironmentManager> EnvironmentManager::Instance() {
    std::lock_guard lock(S().Syslock);
    return S()._instance;
}

std::shared_ptr<EnvironmentModel> EnvironmentManager::Model() {
    std::lock_guard lock(S().Syslock);
    return S().m_Model;
}

// Unlike the rain, snow, ash and lightning getters, this one starts no load. It returns null until
// the weather preload is answered.
std::shared_ptr<WeatherAssets> EnvironmentManager::Assets() {
    return S()._assets;
}
std::shared_ptr<RainAssets> EnvironmentManager::GetRainAssets() {
    // Rain's End clears the record; reading it again starts its load, as for snow and ash, so a later rain plays.
    if (!S()._rainAssets)
        PreloadRainAsset(nullptr);
    // Read again after the request: a loader that answers inside the call has filled the slot by
    // now, otherwise the caller gets null and has to ask again later. The three getters below work
    // the same way.
    return S()._rainAssets;
}

std::shared_ptr<MultiLightningAssets> EnvironmentManager::GetMultiLightningsAssets() {
    if (!S()._multiLightningsAssets)
        PreloadLightningAsset(nullptr);
    return S()._multiLightningsAssets;
}
std::shared_ptr<AshAssets> EnvironmentManager::GetAshAssets() {
    if (!S()._ashAssets)
        PreloadAshAsset(nullptr);
    return S()._ashAssets;
}
std::shared_ptr<SnowAssets> EnvironmentManager::GetSnowAssets() {
    if (!S()._snowAssets)
        PreloadSnowAsset(nullptr);
    return S()._snowAssets;
}

namespace {
// Shared by the asset setters. Storing null over a held record unloads it through the model and
// then runs the type's own cleanup; a non-null value simply takes the slot.
template <class T, class Release> void Replace(std::shared_ptr<T>& slot, std::shared_ptr<T> value, Release release) {
    if (!value && slot) {
        // The unload comes first because it passes the record and its Identify to the loader, and
        // the cleanup then works on a record the slot still owns.
        if (auto model = S().m_Model)
            model->UnloadAsset(slot);
        release(*slot);
    }
    slot = std::move(value);
}
} // namespace

void EnvironmentManager::SetRainAssets(std::shared_ptr<RainAssets> value) {
    Replace(S()._rainAssets, std::move(value), [](RainAssets& a) { a.Clear(); });
}
void EnvironmentManager::SetMultiLightningsAssets(std::shared_ptr<MultiLightningAssets> value) {
    Replace(S()._multiLightningsAssets, std::move(value), [](MultiLightningAssets& a) { a.Clear(); });
}
void EnvironmentManager::SetAshAssets(std::shared_ptr<AshAssets> value) {
    Replace(S()._ashAssets, std::move(value), [](AshAssets& a) { a.DestroyInstantiated(); });
}
void EnvironmentManager::SetSnowAssets(std::shared_ptr<SnowAssets> value) {
    Replace(S()._snowAssets, std::move(value), [](SnowAssets& a) { a.DestroyInstantiated(); });
}

void EnvironmentManager::PreloadWeatherAsset(AssetCallback cb) {
    Preload(S()._assets, WEATHER_ASSET_PATH, cb);
}
void EnvironmentManager::PreloadRainAsset(AssetCallback cb) {
    Preload(S()._rainAssets, RAIN_ASSET_PATH, cb);
}
void EnvironmentManager::PreloadLightningAsset(AssetCallback cb) {
    Preload(S()._multiLightningsAssets, LIGHTNING_ASSET_PATH, cb);
}
void EnvironmentManager::PreloadAshAsset(AssetCallback cb) {
    Preload(S()._ashAssets, AHS_ASSET_PATH, cb);
}
void EnvironmentManager::PreloadSnowAsset(AssetCallback cb) {
    Preload(S()._snowAssets, SNOW_ASSET_PATH, cb);
}

void EnvironmentManager::SceneLoaded(std::shared_ptr<Platform::Camera> camera, std::shared_ptr<Platform::Light> light) {
    // Repeated for each scene, which also gives the sky material another chance to be made if the
    // weather record arrived after Init.
    SetSkyMaterial();
    S()._mainCamera = std::move(camera);
    S()._mainLight = std::move(light);
}

std::shared_ptr<Platform::Camera> EnvironmentManager::MainCamera() {
    // The shared pointer can outlast the engine object it names, so being non-null is not enough.
    // A dead or unset camera is looked up again on each call, and the result can still be null.
    if (!Platform::IsAlive(S()._mainCamera))
        S()._mainCamera = Platform::Camera::Main();
    return S()._mainCamera;
}
void EnvironmentManager::SetMainCamera(std::shared_ptr<Platform::Camera> camera) {
    S()._mainCamera = std::move(camera);
}

// Returns the cached light while it is alive, otherwise searches for the sun object. The
// conditions below apply only to that search; a light given through SetMainLight or SceneLoaded is
// not tested against them.
std::shared_ptr<Platform::Light> EnvironmentManager::MainLight() {
    auto& s = S();
    if (!Platform::IsAlive(s._mainLight)) {
        // Dropped before the search, so a failed search returns null rather than the dead light,
        // and the next call searches again.
        s._mainLight.reset();
        if (auto sun = Platform::SceneObject::Find(kSunObjectName)) {
            auto light = sun->GetComponent<Platform::Light>();
            if (light && light->GetType() == Platform::LightType::Directional && light->IsEnabled() &&
                sun->ActiveInHierarchy())
                s._mainLight = light;
        }
    }
    return s._mainLight;
}
void EnvironmentManager::SetMainLight(std::shared_ptr<Platform::Light> light) {
    S()._mainLight = std::move(light);
}

int EnvironmentManager::WeatherCounter() {
    return S()._weatherCounter;
}
// Any non-zero count switches weather on, so going from 1 to 2 keeps the existing camera but
// places it again. Only 0 removes it.
void EnvironmentManager::SetWeatherCounter(int value) {
    S()._weatherCounter = value;
    SetEnableWeather(value != 0);
}
bool EnvironmentManager::EnableWeather() {
    return S()._enableWeather;
}
int EnvironmentManager::WeatherCameraPlacements() {
    return S()._weatherCameraPlacements;
}
std::shared_ptr<Platform::Camera> EnvironmentManager::WeatherCamera() {
    return S()._weatherCamera;
}

void EnvironmentManager::SetEnableWeather(bool value) {
    auto& s = S();
    s._enableWeather = value;
    if (value) {
        // An existing camera is reused. If the weather record has not arrived, the flag is still
        // set but no camera is made; a later call with true tries again.
        if (!s._weatherCamera && s._assets && s._assets->CameraObject) {
            auto root = s._assets->GetWeatherResourcesRoot();
            auto made = Platform::Object::Instantiate(s._assets->CameraObject, root->GetTransform());
            s._weatherCamera = made ? made->GetComponent<Platform::Camera>() : nullptr;
        }
        InitWeatherCameraPos();
        return;
    }
    if (s._weatherCamera) {
        // The whole scene object is destroyed, not just the camera component, because Instantiate
        // created that object when weather was switched on.
        if (auto object = s._weatherCamera->GetSceneObject())
            Platform::Object::Destroy(object);
        s._weatherCamera.reset();
    }
    s._lastMainCameraPos = {0, 0, 0};
}

void EnvironmentManager::UpdataWeatherCamera() {
    auto& s = S();
    auto main = MainCamera();
    if (!s._enableWeather || !s._weatherCamera || !main)
        return;
    const Platform::Vector3 p = main->GetTransform()->GetPosition();
    // Height is left out, so a main camera that moves straight up or down does not cause a
    // placement.
    const float dx = p.x - s._lastMainCameraPos.x, dz = p.z - s._lastMainCameraPos.z;
    const float d = std::sqrt(dx * dx + dz * dz);
    // Moves only once the horizontal distance exceeds a third of the orthographic size. With size
    // 30, a distance of 10 gives 30 < 30 and the camera stays; a distance of 11 gives 30 < 33 and
    // it moves. This spares a new placement for every small step.
    if (s._weatherCamera->OrthographicSize() < 3 * d) {
        s._weatherCamera->GetTransform()->SetPosition({p.x, p.y + s._weatherCamera->FarClipPlane() * 0.5f, p.z});
        s._lastMainCameraPos = {p.x, 0, p.z};
        ++s._weatherCameraPlacements;
        SetWeatherCameraVPMatrix();
    }
}

void EnvironmentManager::SetSkyMaterial(const std::shared_ptr<Platform::Material>& /*material*/) {
    // Without the weather record or its shader no material is made and the current skybox is left
    // alone, so a later call can still succeed.
    if (!_skyMaterial && S()._assets && S()._assets->skyShader)
        _skyMaterial = std::make_shared<Platform::Material>(S()._assets->skyShader);
    if (_skyMaterial)
        Platform::RenderSettings::SetSkybox(_skyMaterial);
}

void EnvironmentManager::RegisterController(std::shared_ptr<ComponentControllerBase> controller,
                                            const std::vector<const Platform::Reflection::Type*>& componentTypes) {
    if (!controller || componentTypes.empty())
        return;
    std::vector<int> kinds;
    kinds.reserve(componentTypes.size());
    // Keeps the given order, which matters because the first kind is the one ApplyEnvironment
    // checks against DisableComponents.
    for (const auto* type : componentTypes)
        kinds.push_back(VolumeComponentUtility::CompTypeToEnumIndex(type));
    RegisterControllerKinds(std::move(controller), std::move(kinds));
}

void EnvironmentManager::RegisterControllerKinds(std::shared_ptr<ComponentControllerBase> controller,
                                                 std::vector<int> kinds) {
    // Rejecting empty kinds here is what lets ApplyEnvironment call kinds.front() without a test
    // of its own.
    if (!controller || kinds.empty())
        return;
    const auto& self = *controller;
    for (const auto& e : _entries) {
        const ComponentControllerBase& other = *e.controller;
        // Compares the dynamic types through references, so a second object of the same class is
        // turned away, while a derived class counts as a different one.
        if (typeid(other) == typeid(self))
            return;
    }
    // The dispatch order is a fixed table for the system's controllers (the order their priority sort gave);
    // others follow those of their priority in registration order.
    int order = 1000 + _registrations++;
    // The counter above advances for table controllers too. The numbers of the others may
    // therefore have gaps, but they still rise in registration order.
    for (const auto& row : ControllerTable())
        if (*row.type == typeid(self))
            order = row.dispatchPosition;
    _entries.push_back({controller, kinds, order});
    // Priority decides first and order only breaks ties: two outside controllers of equal priority
    // with orders 1005 and 1006 run in that sequence.
    std::stable_sort(_entries.begin(), _entries.end(), [](const Entry& a, const Entry& b) {
        const int c = ComponentControllerBase::CompareByApplyPriority(*a.controller, *b.controller);
        return c != 0 ? c < 0 : a.order < b.order;
    });
    _controllerList.clear();
    for (const auto& e : _entries)
        _controllerList.push_back(e.controller);
    _controllerDict[controller.get()] = std::move(kinds);
    // Room is reserved now so that dispatch need not allocate. A controller appears at most once
    // in each of the two controller lists, so the entry count is enough for them.
    _tempComponentList.reserve(8);
    _lastControllerList.reserve(_entries.size());
    _validControllerList.reserve(_entries.size());
    // Comes last, when the controller is already listed, and runs once per class because
    // duplicates returned earlier.
    controller->Init();
}

// Finds the controllers whose kinds are all present in the profile and compares them with those of
// the previous dispatch. If A and B were active and the profile now suits B and C, B gets Apply, C
// gets Begin and Apply, and A gets End. A null profile returns at once and leaves the active
// controllers as they are.
void EnvironmentManager::ApplyEnvironment(const std::shared_ptr<VolumeProfile>& profile) {
    if (!profile)
        return;
    _validControllerList.clear();
    auto model = S().m_Model;
    const std::vector<int>* disabled = model && model->DisableComponents ? &*model->DisableComponents : nullptr;
    for (const auto& e : _entries) {
        _tempComponentList.clear();
        const auto& kinds = e.kinds;
        // Skipping leaves a previously active controller in _lastControllerList, so disabling its
        // main kind makes it receive End below.
        if (disabled && std::find(disabled->begin(), disabled->end(), kinds.front()) != disabled->end())
            continue;
        bool complete = true;
        for (int kind : kinds) {
            if (!profile->Has(kind)) {
                complete = false;
                break;
            }
            // Components are added in the order of the controller's kinds, so Apply can rely on
            // their positions.
            _tempComponentList.push_back(profile->Components[kind]);
        }
        if (!complete)
            continue;
        auto* controller = e.controller.get();
        // Being in the list means the controller was active last time. Removing it marks it as
        // still wanted; whatever remains after the loop has lost its components.
        auto was = std::find(_lastControllerList.begin(), _lastControllerList.end(), controller);
        if (was != _lastControllerList.end())
            _lastControllerList.erase(was);
        else
            controller->Begin();
        controller->Apply(_tempComponentList);
        _validControllerList.push_back(controller);
    }
    // End runs after all Apply calls of this dispatch, so a departing controller still finds its
    // successors already applied.
    for (auto* controller : _lastControllerList)
        controller->End();
    // Raw pointers suffice between dispatches because _entries owns the controllers and never
    // removes one while the manager lives.
    _lastControllerList.assign(_validControllerList.begin(), _validControllerList.end());
    // Releases the component references but keeps the capacity for the next dispatch.
    _tempComponentList.clear();
    UpdataWeatherCamera();
}

// Ends the active controllers without unregistering them. With the list empty, the next
// ApplyEnvironment starts again with Begin for each match.
void EnvironmentManager::ClearEnvironment() {
    for (auto* controller : _lastControllerList)
        controller->End();
    _lastControllerList.clear();
}

void EnvironmentManager::ApplySpecialMaterials(const std::shared_ptr<VolumeProfile>& profile,
                                               const std::vector<std::shared_ptr<Platform::Material>>& materials) {
    if (!profile || materials.empty())
        return;
    // The cast of an absent component yields null, so a profile with only one of the two still
    // gets that one handled.
    if (auto env = std::dynamic_pointer_cast<EnvironmentComponent>(
            profile->Components[static_cast<int>(ComponentEnum::EnvironmentComponent)]))
        EnvironmentController::ApplySpecialMaterials(*env, materials);
    if (auto sun =
            std::dynamic_pointer_cast<SunComponent>(profile->Components[static_cast<int>(ComponentEnum::SunComponent)]))
        SunController::ApplySpecialMaterials(*sun, materials);
}

// _destEnvInfo stays set, so afterwards it and _curEnvInfo name the same profile, and the profile
// being left is released. ApplyLastEnv is the mirror image, going back and dropping the
// destination.
void EnvironmentManager::ApplyDestEnv() {
    ApplyEnvironment(_destEnvInfo);
    _curEnvInfo = _destEnvInfo;
    if (_lastEnvInfo)
        _lastEnvInfo.reset();
}

void EnvironmentManager::ApplyLastEnv() {
    ApplyEnvironment(_lastEnvInfo);
    _curEnvInfo = _lastEnvInfo;
    if (_destEnvInfo)
        _destEnvInfo.reset();
}

void EnvironmentManager::UnloadProfileAsset(int id, const std::shared_ptr<VolumeProfile>& profile) {
    if (auto model = S().m_Model)
        model->UnloadProfileAsset(id, profile);
}

void EnvironmentManager::UnloadCycleProfileAsset(int id, const std::shared_ptr<VolumeCycleProfile>& cycleProfile) {
    if (auto model = S().m_Model)
        model->UnloadCycleProfileAsset(id, cycleProfile);
}

void EnvironmentManager::Dispose() {
    auto& s = S();
    std::shared_ptr<EnvironmentManager> instance;
    {
        std::lock_guard lock(s.Syslock);
        // This local copy keeps the manager alive through the steps below, even after _instance is
        // reset.
        instance = s._instance;
    }
    if (!instance)
        return;
    // Must come before the assets are released, so that each controller's End runs while the
    // shared records are still held.
    instance->ClearEnvironment();
    instance->_skyMaterial.reset();
    SetRainAssets(nullptr);
    SetSnowAssets(nullptr);
    if (s._assets) {
        if (s.m_Model)
            s.m_Model->UnloadAsset(s._assets);
        s._assets->Clear();
        s._assets.reset();
    }
    // Moved out and followed by the _instance reset before the host is destroyed. Destroying it
    // calls OnDestroy, which may enter Dispose again; that second call finds no instance and
    // returns.
    auto host = std::move(s.hostObject);
    {
        std::lock_guard lock(s.Syslock);
        s._instance.reset();
    }
    if (Platform::IsAlive(host) && Platform::IsMainThread())
        Platform::Object::Destroy(host);
}

void EnvironmentManager::PrintLog(const std::string& msg) {
    Platform::Log::Info(kLogPrefix + msg);
}
void EnvironmentManager::PrintError(const std::string& msg) {
    Platform::Log::Info(kLogPrefix + msg);
}

void EnvironmentManagerHost::OnDestroy() {
    // A host that is no longer the recorded one must not dispose a newer manager. With no host
    // recorded the call goes through, and Dispose returns by itself if there is no instance.
    if (S().hostObject.get() == GetSceneObject().get() || !S().hostObject)
        EnvironmentManager::Dispose();
}

} // namespace Elvora
