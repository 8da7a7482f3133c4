/*
 * Starts, runs and stops the shadow cache by steering a set of singleton managers. A start
 * initialises them, sets keywords and shader variables, hooks into events and the pipeline's frame
 * callbacks, then asks for the enabled cascades to be regenerated. While running, Update advances
 * the sun and the cascades; a regenerated cascade comes back as a ReadyToRender event, whose
 * handler marks it for drawing in PipelineHelper. The begin-frame callback reads those marks and
 * may change sun and pipeline settings until the end-frame callback restores them. The flags
 * isInited and m_isLightParamChanged guard against unpaired calls.
 */
#include "shadow-cache/ShadowGenerator.h"

#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "shadow-cache/EventManager.h"
#include "shadow-cache/FrustumInfoManager.h"
#include "shadow-cache/LightManager.h"
#include "shadow-cache/LogManager.h"
#include "shadow-cache/PipelineHelper.h"
#include "shadow-cache/Pool.h"
#include "shadow-cache/RenderResources.h"
#include "shadow-cache/ShadowCacheShell.h"

namespace ShadowCache {
namespace {

using Platform::PipelineShadows;

// Index in the list equals cascade index, and the length is exactly MAX_CASCADE_COUNT, because
// ShadowObjectManager::Init refuses a list of another size.
std::vector<std::shared_ptr<ShadowInfo>> CascadeRecords() {
    std::vector<std::shared_ptr<ShadowInfo>> infos;
    for (int i = 0; i < ShadowConst::MAX_CASCADE_COUNT; ++i)
        infos.push_back(ConfigDataManager::Instance().GetShadowInfo(i));
    return infos;
}

// The HasInstance test limits teardown to managers that exist at that moment, so it also works
// after a start that stopped half way.
template <class T> void Reset() {
    if (T::HasInstance())
        T::Instance().OnDisable();
}

} // namespace

// ---- CameraManager --------------------------------------------------------------------------------------------

bool CameraManager::Init(const std::shared_ptr<Platform::Transform>& parent) {
    // A repeated call keeps the existing camera and ignores the new parent.
    if (m_lightCam)
        return true;
    m_lightCam = CreateCamera(parent);
    return m_lightCam != nullptr;
}

std::shared_ptr<Platform::Camera> CameraManager::CreateCamera(const std::shared_ptr<Platform::Transform>& parent) {
    if (!parent)
        return nullptr;
    auto object = Platform::SceneObject::Create(kCameraName);
    object->GetTransform()->SetParent(parent, false);
    // The object is inactive before the camera component is added, so the camera never becomes
    // active in the scene.
    object->SetActive(false);
    auto camera = object->GetComponent<Platform::Camera>();
    if (!camera)
        camera = object->AddComponent<Platform::Camera>();
    camera->SetOrthographic(true);
    camera->SetDepth(-10);
    camera->SetRenderPostProcessing(false);
    camera->SetEnabled(false); // never renders: only the viewpoint of the cached casters' culling
    return camera;
}

void CameraManager::OnDisable() {
    Singleton<CameraManager>::OnDisable();
    // The whole scene object goes, not just the camera component, since CreateCamera made it for
    // this purpose alone.
    if (m_lightCam)
        MemoryManager::Destroy(m_lightCam->GetSceneObject());
    m_lightCam.reset();
}

// ---- ShadowGenerator ------------------------------------------------------------------------------------------

Platform::Vector3 ShadowGenerator::OwnPosition() const {
    auto transform = GetTransform();
    return transform ? transform->GetPosition() : Platform::Vector3{};
}

// The member and the pipeline's switch are written together here; setting isInited directly would
// let the two drift apart.
void ShadowGenerator::SetInited(bool value) {
    isInited = value;
    PipelineShadows::m_EnableShadowCache() = value;
}

bool ShadowGenerator::Init(const std::shared_ptr<Platform::Light>& dirLight,
                           const std::shared_ptr<ConfigData>& configData) {
    // Configuration comes first because the steps below read their sizes, cascade type and
    // durations from it. The first failing step returns false and leaves the earlier ones in
    // place; StartShadowCache then calls UndoFailedStart.
    auto& config = ConfigDataManager::Instance();
    if (!config.Init(configData.get()))
        return false;
    DirectionalLight = dirLight;
    Config = configData;
    PoolManager::Instance().Init();
    if (!LightManager::Instance().Init(dirLight))
        return false;
    m_simulateSunMove = std::make_shared<SimulateSunMove>();
    if (!m_simulateSunMove->Init(config.SunMoveDuration(), dirLight))
        return false;
    m_simulateSunMove->SetIsActive(config.SimulateSunMove());
    if (!RTManager::Instance().Init(config.RTSize(), config.CascadeType())) {
        m_errorMsg = kRTInitFailed;
        LogManager::Instance().LogError(kRTInitFailed);
        return false;
    }
    if (!MaterialManager::Instance().Init())
        return false;
    FrustumInfoManager::Instance().Init();
    auto infos = CascadeRecords();
    // The cascades start out centred on the generator itself; Update moves them to the player once
    // the player is outside their safe range.
    if (!ShadowObjectManager::Instance().Init(config.CascadeType(), &infos, OwnPosition()))
        return false;
    if (!CameraManager::Instance().Init(GetTransform()))
        return false;
    KeywordManager::Instance().Init();
    ShaderVariableManager::Instance().Init(config.CascadeType(), config.RTSize(), config.PCFSampleDistance(),
                                           dirLight ? dirLight->GetShadowStrength() : 1);
    return true;
}

void ShadowGenerator::UndoFailedStart() {
    // The light manager switched the sun's own shadows off when it took the light; without a running cache no
    // finish would ever give them back, so the scene would lose its sun shadows for good.
    Reset<LightManager>();
    Reset<RTManager>();
    // The sun day is created part way through Init, so it may still be null after an early
    // failure.
    if (m_simulateSunMove)
        MemoryManager::Release_IRel(m_simulateSunMove);
}

bool ShadowGenerator::StartShadowCache(const std::shared_ptr<Platform::Light>& dirLight,
                                       const std::shared_ptr<ConfigData>& configData) {
    auto& log = LogManager::Instance();
    // A second start is refused with false and leaves the running cache as it is.
    if (isInited) {
        m_errorMsg = kAlreadyInited;
        log.Log(kAlreadyInited);
        return false;
    }
    if (!Init(dirLight, configData)) {
        UndoFailedStart();
        m_errorMsg = kInitFailed;
        log.Log(kInitFailed);
        return false;
    }
    log.Log(std::string(kStartWithConfig) + ConfigDataManager::CONFIG_PATH);
    auto& config = ConfigDataManager::Instance();
    ShaderVariableManager::SetActiveCascadeCount(config.CascadeType());
    ShaderVariableManager::SetDynamicCascadeCount(config.DynamicCascadeNum());
    auto& keywords = KeywordManager::Instance();
    keywords.SetKeywordState(EKeyword::SHADOW_CACHE_READ, true);
    keywords.SetSoftShadowKeyword(static_cast<ESoftShadowType>(config.SoftShadow()));
    if (config.Debug_UsePerCascadeShadowIntensity())
        keywords.SetKeywordState(EKeyword::SHADOW_CACHE_DEBUG, true);
    if (ShadowCacheShell::IsSeparateRT)
        keywords.SetKeywordState(EKeyword::SHADOW_CACHE_SEPARATE_RT, true);

    // The handlers must be registered before the regeneration further down, since each regenerated
    // cascade pushes ReadyToRender and would otherwise find no one to mark it for drawing.
    auto& events = EventManager::Instance();
    events.RegisterEvent(EEventType::SunDurationFinish,
                         EventManager::Callback0::Bind(this, &ShadowGenerator::OnSunDurationFinish));
    events.RegisterEvent(EEventType::ReadyToRender,
                         EventManager::Callback2::Bind(this, &ShadowGenerator::OnReadyToRender));
    // Both lambdas capture this, so the handler ids are kept for FinishShadowCache to remove them
    // before the generator goes away.
    m_beginHandler = PipelineShadows::BeginFrameRendering().Add(
        [this](Platform::ScriptableRenderContext& context, const std::vector<std::shared_ptr<Platform::Camera>>& cams) {
            OnBeforeFrameRendering(context, cams);
        });
    m_endHandler = PipelineShadows::EndFrameRendering().Add(
        [this](Platform::ScriptableRenderContext& context, const std::vector<std::shared_ptr<Platform::Camera>>& cams) {
            OnEndFrameRendering(context, cams);
        });

    // The mode is read before it is overwritten, as FinishShadowCache writes this saved value
    // back.
    m_originShadowmaskMode = PipelineShadows::GetShadowmaskMode();
    PipelineShadows::SetShadowmaskMode(Platform::ShadowmaskMode::DistanceShadowmask);
    if (PipelineShadows::Settings().shadowDistance > 0)
        m_originShadowDistance = PipelineShadows::Settings().shadowDistance;
    for (int i = 0; i < ShadowConst::MAX_CASCADE_COUNT; ++i)
        RegenerateShadow(i, EReGenerateType::Initialize);
    m_timeElapsed = 0;
    // Set last, so Update and FinishShadowCache do nothing until the handlers, saved settings and
    // first regeneration requests are in place.
    SetInited(true);
    return true;
}

void ShadowGenerator::FinishShadowCache() {
    // Both OnDisable and OnDestroy lead here; the second call finds isInited false and must not
    // restore the settings or reset the managers again.
    if (!isInited)
        return;
    if (EventManager::HasInstance()) {
        auto& events = EventManager::Instance();
        // The callbacks are bound to the same object and methods as in StartShadowCache, so that
        // they name the entries registered there.
        events.UnregisterEvent(EEventType::SunDurationFinish,
                               EventManager::Callback0::Bind(this, &ShadowGenerator::OnSunDurationFinish));
        events.UnregisterEvent(EEventType::ReadyToRender,
                               EventManager::Callback2::Bind(this, &ShadowGenerator::OnReadyToRender));
    }
    PipelineShadows::BeginFrameRendering().Remove(m_beginHandler);
    PipelineShadows::EndFrameRendering().Remove(m_endHandler);
    m_beginHandler = m_endHandler = 0;
    if (m_isLightParamChanged) // a finish between the frame events still closes the window
        RestoreFrameSettings();
    PipelineShadows::SetShadowmaskMode(m_originShadowmaskMode);
    PipelineShadows::Settings().shadowDistance = m_originShadowDistance;
    // Comes after RestoreFrameSettings, which still needs the LightManager that Release resets.
    Release();
    SetInited(false);
}

// In editor preview the position follows the preview target, or is the origin when there is none;
// otherwise it is the last one handed to UpdatePlayerPos.
Platform::Vector3 ShadowGenerator::PlayerPos() const {
    if (ConfigDataManager::Instance().Debug_EditorPreview()) {
        auto& target = PipelineHelper::Instance().previewModeTarget;
        return target ? target->GetPosition() : Platform::Vector3{};
    }
    return _playerPos;
}

// Rebuilds around the cascade's current centre and radius. An index out of range yields a null
// object and is ignored, as is a disabled cascade, which is why callers can loop over all indices.
void ShadowGenerator::RegenerateShadow(int tileType, EReGenerateType type) {
    auto& objects = ShadowObjectManager::Instance();
    if (ShadowObject_Base* object = objects.GetShadowObject(tileType); object && objects.IsShadowObjectEnable(tileType))
        object->RegenerateShadow(type);
}

void ShadowGenerator::RegenerateAllShadow(EReGenerateType type) {
    for (int i = 0; i < ShadowConst::MAX_CASCADE_COUNT; ++i)
        RegenerateShadow(i, type);
}

// Replaces all cascade objects with new ones centred on the generator and refreshes the shader
// variables. It requests no redraw itself: that comes from a later Update or a RegenerateShadow
// call.
void ShadowGenerator::ReInitShadowCascadeParam() {
    if (!DirectionalLight)
        return;
    auto& config = ConfigDataManager::Instance();
    auto infos = CascadeRecords();
    ShadowObjectManager::Instance().Init(config.CascadeType(), &infos, OwnPosition());
    auto& vars = ShaderVariableManager::Instance();
    vars.Init(config.CascadeType(), config.RTSize(), config.PCFSampleDistance(), DirectionalLight->GetShadowStrength());
    vars.UpdateBias(config.RTSize());
}

void ShadowGenerator::SetSimulateSunMoveActive(bool isActive) {
    if (m_simulateSunMove)
        m_simulateSunMove->SetIsActive(isActive);
}

void ShadowGenerator::SetSimulateSunMoveDuration(float duration) {
    if (!m_simulateSunMove)
        return;
    m_simulateSunMove->SetDuration(duration);
    // The new duration is counted from zero. The cascades cope with the clock jumping back:
    // ShadowObject_Base::Update treats it like a finished interval.
    m_timeElapsed = 0;
}

void ShadowGenerator::OnDirectionalLightChanged(const std::shared_ptr<Platform::Light>& dirLight) {
    DirectionalLight = dirLight;
    // The old sun has to be given back before the new one is taken, otherwise it would keep the
    // shadow mode and culling mask set for the cache.
    Reset<LightManager>();
    LightManager::Instance().Init(dirLight);
    if (m_simulateSunMove) {
        m_simulateSunMove->Release();
        m_simulateSunMove->Init(ConfigDataManager::Instance().SunMoveDuration(), dirLight);
    }
}

// Only the configuration is replaced. Existing cascade objects, render targets and shader
// variables are not touched here; ReInitShadowCascadeParam rebuilds the cascade objects and shader
// variables.
void ShadowGenerator::OnConfigDataChanged(const std::shared_ptr<ConfigData>& configData) {
    Config = configData;
    Reset<ConfigDataManager>();
    ConfigDataManager::Instance().Init(configData.get());
}

// Receives the cascade index pushed by ShadowObject_Base::RegenerateShadow; the mark is read by
// the next OnBeforeFrameRendering.
void ShadowGenerator::OnReadyToRender(int index, int /*flag*/) {
    PipelineHelper::Instance().SetCascadeNeedToDraw(index, true);
}

void ShadowGenerator::Update() {
    if (!isInited)
        return;
    // Order matters: clock, then sun, then cascades, so that the cascades compare their stored
    // light direction with this frame's sun and not the previous one.
    m_timeElapsed += Platform::Time::DeltaTime();
    if (m_simulateSunMove)
        m_simulateSunMove->Update(m_timeElapsed);
    ShadowObjectManager::Instance().Update(m_timeElapsed, PlayerPos());
}

void ShadowGenerator::LateUpdate() {
    auto& config = ConfigDataManager::Instance();
    if (!config.Debug_GeneratePerFrame())
        return;
    // The cascade type acts as a count: type 4 marks cascades 0 to 3, type 5 adds cascade 4 and
    // type 6 adds cascade 5.
    int type = config.CascadeType();
    auto& helper = PipelineHelper::Instance();
    helper.SetCascadeNeedToDraw(0, true);
    if (type > 1)
        helper.SetCascadeNeedToDraw(1, true);
    if (type > 2) {
        helper.SetCascadeNeedToDraw(2, true);
        helper.SetCascadeNeedToDraw(3, true);
    }
    if (type > 4)
        helper.SetCascadeNeedToDraw(4, true);
    if (type > 5)
        helper.SetCascadeNeedToDraw(5, true);
}

void ShadowGenerator::OnBeforeFrameRendering(Platform::ScriptableRenderContext& /*context*/,
                                             const std::vector<std::shared_ptr<Platform::Camera>>& /*cameras*/) {
    auto& config = ConfigDataManager::Instance();
    auto& helper = PipelineHelper::Instance();
    const int n = config.DynamicCascadeNum();
    // With two dynamic cascades and marks on 1 and 4, the loop gives a highest index of 4 and an
    // off-screen pass, because 1 is below 2. With only 4 marked the index is still 4 but there is
    // no off-screen pass; with no marks it stays -1.
    helper.maxCascadeIndex = -1;
    bool offScreen = false;
    for (int i = 0; i < ShadowConst::MAX_CASCADE_COUNT; ++i) {
        if (!helper.IsCascadeNeedToDraw(i))
            continue;
        helper.maxCascadeIndex = i;
        offScreen = offScreen || i < n;
    }
    helper.SetNeedExecuteOffScreenPass(offScreen);
    // Cleared on every begin, even when the sun and pipeline settings are then left alone.
    helper.cullingExecuted = false;
    if (m_isLightParamChanged || !helper.NeedExecuteDynamicPass())
        return; // an unpaired begin must not save the changed values as the originals
    auto& light = LightManager::Instance();
    light.SetShadowType(Platform::LightShadows::Hard);
    light.SetCullingMask(config.DynamicLayermask());
    auto& settings = PipelineShadows::Settings();
    settings.shadowDistance = kDynamicShadowDistance;
    // Saved anew for each window, unlike the shadow distance, which is put back to the value saved
    // at start: with 150 saved, the window runs at 500 and ends at 150.
    m_originShadowCastEnable = settings.supportsMainLightShadows;
    settings.supportsMainLightShadows = true;
    m_isLightParamChanged = true;
}

void ShadowGenerator::OnEndFrameRendering(Platform::ScriptableRenderContext& /*context*/,
                                          const std::vector<std::shared_ptr<Platform::Camera>>& /*cameras*/) {
    RestoreFrameSettings();
}

void ShadowGenerator::RestoreFrameSettings() {
    // Does nothing unless a begin changed the settings, so an end without a matching begin is
    // harmless to the saved values.
    if (!m_isLightParamChanged)
        return;
    auto& light = LightManager::Instance();
    // None is the sun's state while the cache runs, not its original mode; that one returns when
    // LightManager is reset.
    light.SetShadowType(Platform::LightShadows::None);
    light.ResetCullingMask();
    auto& settings = PipelineShadows::Settings();
    settings.shadowDistance = m_originShadowDistance;
    settings.supportsMainLightShadows = m_originShadowCastEnable;
    m_isLightParamChanged = false;
}

// Resets the managers but leaves isInited, the frame handlers and the saved pipeline settings
// alone, so stopping the cache goes through FinishShadowCache.
void ShadowGenerator::Release() {
    Reset<ShadowObjectManager>();
    Reset<KeywordManager>();
    Reset<RTManager>();
    Reset<LogManager>();
    Reset<StringManager>();
    Reset<MaterialManager>();
    Reset<PoolManager>();
    Reset<EventManager>();
    Reset<CameraManager>();
    Reset<FrustumInfoManager>();
    Reset<ConfigDataManager>();
    Reset<PipelineHelper>();
    Reset<LightManager>();
    if (m_simulateSunMove)
        MemoryManager::Release_IRel(m_simulateSunMove);
}

} // namespace ShadowCache
