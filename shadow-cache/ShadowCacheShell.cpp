/*
 * Holds the configuration, sun light and generator of the shadow cache and controls its life
 * cycle. ShadowCacheComponent resolves a light and hands it with its config to the
 * ShadowCacheShell singleton, which then creates a root object, attaches a ShadowGenerator and
 * starts it. InitConfigData and InitDirectionalLight must therefore precede StartShadowCache. Most
 * later calls are forwarded to the generator and do nothing while there is none. The shell also
 * keeps the regular cascade radii and normal bias, so that temporary values can be undone.
 */
#include "shadow-cache/ShadowCacheShell.h"

#include "platform/engine/Application.h"
#include "platform/engine/Transform.h"
#include "platform/log/Log.h"
#include "platform/text/FormatText.h"
#include "shadow-cache/LogManager.h"
#include "shadow-cache/MemoryManager.h"
#include "shadow-cache/ShadowGenerator.h"

namespace ShadowCache {

// ---- ShadowCacheShell -----------------------------------------------------------------------------------------

ShadowCacheShell::ShadowCacheShell() : m_config(ConfigDataManager::Instance().LoadConfigDataFromResources()) {}

// A null config leaves the current one in place. The radii of the first two cascades and the bias
// of the first are copied as the values ResetTempCascade goes back to; a missing cascade info
// counts as 0. Nothing is started or restarted here.
void ShadowCacheShell::InitConfigData(const std::shared_ptr<ConfigData>& config) {
    if (!config)
        return;
    LogManager::Instance().Log(std::string(kInitConfig) + ConfigDataManager::CONFIG_PATH);
    m_config = config;
    m_cascadeRadiusArray[0] = config->Cascade1ShadowInfo ? config->Cascade1ShadowInfo->radius : 0;
    m_cascadeRadiusArray[1] = config->Cascade2ShadowInfo ? config->Cascade2ShadowInfo->radius : 0;
    m_cascadeNormalBiasArray[0] = config->Cascade1ShadowInfo ? config->Cascade1ShadowInfo->normalBias : 0;
}

void ShadowCacheShell::InitDirectionalLight(const std::shared_ptr<Platform::Light>& dirLight) {
    if (!dirLight)
        return;
    auto object = dirLight->GetSceneObject();
    LogManager::Instance().Log(std::string(kInitLight) + (object ? object->GetName() : std::string()));
    m_dirLight = dirLight;
}

// A null target is remembered, but a running generator keeps following its previous one.
void ShadowCacheShell::ChangeTarget(const std::shared_ptr<Platform::SceneObject>& target) {
    m_target = target;
    if (m_shadowGenerator && target)
        m_shadowGenerator->Target = target->GetTransform();
}

// Can be called again: an existing root and generator are reused, as after
// FinishShadowCache(true). The root is created even when the config or light is missing, but then
// no generator is added or started.
void ShadowCacheShell::StartShadowCache() {
    if (!m_root) {
        m_root = Platform::SceneObject::Create(kRootName);
        m_root->SetHideFlags(Platform::HideFlags::DontSave);
        // Keeps the root, and with it the generator, alive across scene loads; this is requested
        // only while playing.
        if (Platform::Application::IsPlaying())
            Platform::Object::DontDestroyOnLoad(m_root);
    }
    if (!m_config || !m_dirLight)
        return;
    if (!m_shadowGenerator)
        m_shadowGenerator = m_root->AddComponent<ShadowGenerator>();
    m_shadowGenerator->StartShadowCache(m_dirLight, m_config); // IsInited() tells the outcome
}

// With dontDestroy the generator is only stopped and can be started again. Otherwise the generator
// is destroyed before the root object that carries it.
void ShadowCacheShell::FinishShadowCache(bool dontDestroy) {
    if (m_shadowGenerator) {
        m_shadowGenerator->FinishShadowCache();
        if (!dontDestroy) {
            MemoryManager::Destroy(m_shadowGenerator);
        }
    }
    if (m_root && !dontDestroy)
        MemoryManager::Destroy(m_root);
}

bool ShadowCacheShell::IsInited() const {
    return m_shadowGenerator && m_shadowGenerator->IsInited();
}

void ShadowCacheShell::UpdatePlayerPos(Platform::Vector3 playerPos) {
    if (m_shadowGenerator)
        m_shadowGenerator->UpdatePlayerPos(playerPos);
}

// Returns (-1, -1, -1) while there is no generator; callers should not take that for a real
// position.
Platform::Vector3 ShadowCacheShell::GetPlayerPos() const {
    return m_shadowGenerator ? m_shadowGenerator->PlayerPos() : Platform::Vector3{-1, -1, -1};
}

void ShadowCacheShell::RegenerateAllShadow(EReGenerateType type) {
    if (m_shadowGenerator)
        for (int i = 0; i < ShadowConst::MAX_CASCADE_COUNT; ++i)
            m_shadowGenerator->RegenerateShadow(i, type);
}

// Tears everything down first, so the new settings reach a freshly created generator. Off stops
// there. For other levels the radii are written after the preset, so the array has the last word
// on cascade sizes. The array also feeds ResetTempCascade: after Low, a reset goes back to radii 8
// and 16. The config object is changed in place.
void ShadowCacheShell::SetQuality(EShadowCacheQuality quality) {
    FinishShadowCache(false);
    if (quality == EShadowCacheQuality::Off)
        return;
    SetCascadeSize(quality, m_cascadeRadiusArray);
    if (m_config) {
        ApplyQualityPreset(quality, *m_config);
        if (quality >= EShadowCacheQuality::Low && quality <= EShadowCacheQuality::Ultra)
            m_config->SetAllCascadeSize(&m_cascadeRadiusArray);
    }
    StartShadowCache();
}

// Fills in the radii only when the array has exactly six entries; any other length, or a level
// outside the four listed, leaves it untouched. High and Ultra start at 5 instead of 8, so the
// near cascades cover less ground, while the last radius is 160 in both sets.
void ShadowCacheShell::SetCascadeSize(EShadowCacheQuality quality, std::vector<float>& radii) {
    if (radii.size() != 6)
        return;
    switch (quality) {
    case EShadowCacheQuality::Low:
    case EShadowCacheQuality::Medium:
        radii = {8, 16, 32, 64, 100, 160};
        break;
    case EShadowCacheQuality::High:
    case EShadowCacheQuality::Ultra:
        radii = {5, 10, 20, 40, 80, 160};
        break;
    default:
        break;
    }
}

// Covers the pointers that ApplyTempCascade dereferences unchecked, so it must be asked first.
bool ShadowCacheShell::TempCascadeGate() const {
    return m_config && m_shadowGenerator && ConfigDataManager::HasInstance() &&
           ConfigDataManager::Instance().GetConfigData();
}

// Writes only to cascades that are dynamic: with a DynamicCascadeNum of 1 the first radius and
// bias change and radius2 is ignored. The stored arrays stay untouched, which is what makes a
// reset possible.
void ShadowCacheShell::ApplyTempCascade(float radius1, float normalBias1, float radius2) {
    ConfigData* working = ConfigDataManager::Instance().GetConfigData();
    if (working->DynamicCascadeNum > 0 && working->Cascade1ShadowInfo) {
        working->Cascade1ShadowInfo->radius = radius1;
        working->Cascade1ShadowInfo->normalBias = normalBias1;
    }
    if (working->DynamicCascadeNum > 1 && working->Cascade2ShadowInfo)
        working->Cascade2ShadowInfo->radius = radius2;
    // The cascade parameters must be rebuilt from the changed config before the shadows are
    // regenerated, or the new shadows would use the old radii. Both cascades are regenerated, even
    // if only one was changed.
    m_shadowGenerator->ReInitShadowCascadeParam();
    m_shadowGenerator->RegenerateShadow(static_cast<int>(ETerrainTileType::Cascade1),
                                        EReGenerateType::ParameterChanged);
    m_shadowGenerator->RegenerateShadow(static_cast<int>(ETerrainTileType::Cascade2),
                                        EReGenerateType::ParameterChanged);
}

void ShadowCacheShell::SetTempCascade(float cascade1, float cascade2, float normalBias1) {
    // The argument order differs between the two methods: here the bias comes last, there it sits
    // between the radii.
    if (TempCascadeGate())
        ApplyTempCascade(cascade1, normalBias1, cascade2);
}

void ShadowCacheShell::ResetTempCascade() {
    if (TempCascadeGate())
        ApplyTempCascade(m_cascadeRadiusArray[0], m_cascadeNormalBiasArray[0], m_cascadeRadiusArray[1]);
}

// Without a generator the setting is dropped, not kept for a later start; the same holds for the
// duration below.
void ShadowCacheShell::SetSimulateSunMoveActive(bool isActive) {
    if (m_shadowGenerator)
        m_shadowGenerator->SetSimulateSunMoveActive(isActive);
}

void ShadowCacheShell::SetSimulateSunMoveDuration(float duration) {
    if (m_shadowGenerator)
        m_shadowGenerator->SetSimulateSunMoveDuration(duration);
}

void ShadowCacheShell::OnDisable() {
    Singleton<ShadowCacheShell>::OnDisable();
    // Release needs the object, so it has to come before the pointer is reset.
    if (m_config)
        m_config->Release();
    m_config.reset();
    m_root.reset();
    m_shadowGenerator.reset();
    m_target.reset();
    m_dirLight.reset();
    m_cascadeRadiusArray.clear();
    m_cascadeNormalBiasArray.clear();
}

// ---- ShadowCacheComponent -------------------------------------------------------------------------------------

void ShadowCacheComponent::Awake() {
    if (!sInstance)
        sInstance = this;
}

void ShadowCacheComponent::Start() {
    if (auto object = GetSceneObject()) {
        object->SetName(kObjectName);
        if (Platform::Application::IsPlaying())
            object->SetHideFlags(Platform::HideFlags::DontSave);
    }
}

// The shared shell is shut down completely whichever component is destroyed, while sInstance is
// cleared only by the one it points to.
void ShadowCacheComponent::OnDestroy() {
    ShadowCacheShell::Instance().FinishShadowCache(false);
    if (sInstance == this)
        sInstance = nullptr;
}

// An assigned dirLight takes precedence. Otherwise the object named in the config is looked up,
// and its light counts only if the object is active and the light is directional and enabled. The
// light found is not stored, so the next start searches again. Without a light an error is logged
// and the shell is left as it was.
void ShadowCacheComponent::StartShadowCache() {
    if (!Platform::Application::IsPlaying() || !config)
        return;
    std::shared_ptr<Platform::Light> light = dirLight;
    if (!light)
        if (auto object = Platform::SceneObject::Find(config->LightName); object && object->ActiveInHierarchy())
            if (auto found = object->GetComponent<Platform::Light>();
                found && found->GetType() == Platform::LightType::Directional && found->IsEnabled())
                light = found;
    if (!light) {
        Platform::Log::Error(Platform::FormatText(kStartFailed, {config ? "False" : "True", "True"}));
        return;
    }
    auto& shell = ShadowCacheShell::Instance();
    shell.InitConfigData(config);
    shell.InitDirectionalLight(light);
    shell.StartShadowCache();
}

// Stops the cache but keeps the root and generator, so a later start can reuse them.
void ShadowCacheComponent::FinishShadowCache() {
    ShadowCacheShell::Instance().FinishShadowCache(true);
}

} // namespace ShadowCache
