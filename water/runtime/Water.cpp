/*
 * Ties water surfaces to their settings assets and to the state they share. Waters enter a weak,
 * process-wide registry through CheckWaters, which OnEnable, OnValidate and OnDisable call;
 * Refresh then gathers the ripple settings of all live waters and pushes this water's settings
 * into its material. Update advances the settings every frame, and LateUpdate schedules the wave
 * jobs during play. OnDisable looks at the remaining waters to decide which shared resources can
 * go, and takes this water out of the registry last.
 */
#include "water/runtime/Water.h"

#include <algorithm>

#include "platform/engine/Application.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/log/Log.h"
#include "platform/process/ProcessReset.h"
#include "platform/ui/Button.h"
#include "water/runtime/PlanarReflections.h"
#include "water/runtime/WaterRendererFeature.h"
#include "water/shared/GerstnerWavesJobs.h"

namespace WaterSystem {
namespace {

constexpr float kHeightOffset = 4.0f;
constexpr float kOrthographicSize = 250.0f;

// Weak pointers, so the registry never keeps a water alive; readers have to lock each entry and
// test it with Live.
std::vector<std::weak_ptr<Water>>& Registry() {
    static std::vector<std::weak_ptr<Water>> registry;
    return registry;
}

// The constant exists for its initialiser, which registers the callback that empties the registry
// on a process reset.
[[maybe_unused]] const bool kResetRegistered =
    Platform::ProcessReset::Register(Platform::ProcessReset::Layer::World, "Water", [] { Registry().clear(); });

// Finds the owning shared_ptr of a water by searching its scene object's components; null when
// there is no scene object or the water is not among them.
std::shared_ptr<Water> Self(const Water& water) {
    if (auto owner = water.GetSceneObject())
        for (auto& w : owner->GetComponents<Water>())
            if (w.get() == &water)
                return w;
    return nullptr;
}

// A water counts as live only while neither the component nor its scene object is destroyed; a
// held pointer alone does not prove that.
bool Live(const std::shared_ptr<Water>& w) {
    if (!w || w->IsDestroyed())
        return false;
    auto owner = w->GetSceneObject();
    return owner && !owner->IsDestroyed();
}

} // namespace

// Returns a snapshot of strong pointers, so callers may change the registry while they loop. It
// filters by Live only; the scene filter is in CheckWaters.
std::vector<std::shared_ptr<Water>> Water::waters() {
    std::vector<std::shared_ptr<Water>> out;
    for (auto& weak : Registry())
        if (auto w = weak.lock(); Live(w))
            out.push_back(std::move(w));
    return out;
}

void Water::CheckWaters() {
    auto& reg = Registry();
    // Registering twice would make every loop over the waters visit this one twice.
    const bool present =
        std::any_of(reg.begin(), reg.end(), [this](const std::weak_ptr<Water>& w) { return w.lock().get() == this; });
    if (!present)
        if (auto self = Self(*this))
            reg.push_back(self);
    const Platform::Scene* active = &Platform::SceneManager::GetActiveScene();
    std::erase_if(reg, [active](const std::weak_ptr<Water>& weak) {
        const auto w = weak.lock();
        // Live has to come first: it guarantees the scene object that GetScene is called on. A
        // water outside the active scene can be added above and dropped here in the same call.
        return !Live(w) || &w->GetSceneObject()->GetScene() != active;
    });
}

void Water::Refresh() {
    if (!settingsData)
        return;
    // The reflection item reaches the planar reflection component through this seam (a test may set its own).
    if (!PlanarReflectionBinding::apply)
        PlanarReflectionBinding::apply = &PlanarReflections::Bind;
    if (!RippleShaderBinding::find)
        RippleShaderBinding::find = &WaterRendererFeature::FindRippleShaders;
    // Raw pointers into the assets of the live waters, collected for the call below. Two waters
    // sharing one asset contribute the same pointer twice.
    std::vector<Data::RippleSetting*> ripples;
    for (auto& w : waters())
        if (w->settingsData)
            ripples.push_back(&w->settingsData->rippleSetting);
    if (auto owner = GetSceneObject())
        settingsData->Refresh(*owner, waterMaterial, Self(*this), ripples);
    SetMaterialProperty();
}

void Water::ChangeRippleType(Data::RippleType newType) {
    if (!settingsData)
        return;
    // Refresh runs once with the old type still set and again with the new one, so the settings
    // are applied in both states.
    Refresh();
    settingsData->rippleSetting.rippleType = newType;
    Refresh();
}

void Water::OpenThisRippleAndCloseOthers() {
    if (!settingsData)
        return;
    // This water is switched off by the loop as well, so its own flag has to be set after it.
    for (auto& w : waters())
        if (w->settingsData)
            w->settingsData->rippleSetting.rippleEnable = false;
    settingsData->rippleSetting.rippleEnable = true;
    Refresh();
}

void Water::SetMaterialProperty() {
    if (!waterMaterial || !settingsData)
        return;
    settingsData->SetMaterial(*waterMaterial);
    // The position is read only here, so a water that moves shows its new place in _WaterParam1
    // after the next call.
    const auto p = GetTransform()->GetPosition();
    waterMaterial->SetVector("_WaterParam1", {p.x, p.y, p.z, 0});
    waterMaterial->SetVector("_WaterParam2",
                             {settingsData->surfaceSetting.waterMaxVisibility, settingsData->waveSetting._maxWaveHeight,
                              kHeightOffset, kOrthographicSize});
}

void Water::OnValidate() {
    CheckWaters();
    Refresh();
}

void Water::OnEnable() {
    if (!settingsData)
        return;
    // A missing material is reported but does not stop the water from registering; UpdateSetting
    // then receives null.
    if (!waterMaterial)
        Platform::Log::Error("Water " + GetSceneObject()->GetName() + kNeedMaterialSuffix);
    CheckWaters();
    Refresh();
    settingsData->UpdateSetting(waterMaterial.get());
}

void Water::Start() {
    // Each button name is paired with a captureless function that returns the address of its flag,
    // so one listener body serves all six.
    static const std::pair<const char*, bool* (*)(Data::WaterSettingsData&)> kFlags[] = {
        {kDebugButtons[0], [](Data::WaterSettingsData& d) { return &d.reflectionSetting.reflectionEnable; }},
        {kDebugButtons[1], [](Data::WaterSettingsData& d) { return &d.shadowSetting.shadowEnable; }},
        {kDebugButtons[2], [](Data::WaterSettingsData& d) { return &d.foamSetting.foamEnable; }},
        {kDebugButtons[3], [](Data::WaterSettingsData& d) { return &d.rippleSetting.rippleEnable; }},
        {kDebugButtons[4], [](Data::WaterSettingsData& d) { return &d.waveSetting.waveEnable; }},
        {kDebugButtons[5], [](Data::WaterSettingsData& d) { return &d.causticsSetting.causticsEnable; }},
    };
    for (const auto& [name, flag] : kFlags) {
        const auto object = Platform::SceneObject::Find(name);
        if (!object)
            continue;
        const auto button = object->GetComponent<Platform::Button>();
        if (!button)
            continue;
        // The listener captures only the function pointer, not this water, and looks up the live
        // waters at the time of the click.
        button->onClick.AddListener([flag = flag] {
            for (auto& w : waters()) {
                if (!w->settingsData)
                    continue;
                bool* f = flag(*w->settingsData);
                *f = !*f;
                w->Refresh();
            }
        });
    }
}

void Water::Update() {
    if (settingsData)
        settingsData->UpdateSetting(waterMaterial.get());
}

void Water::LateUpdate() {
    // With several waters the first call of a frame schedules the batch; UpdateHeights returns for
    // the others while that batch is pending.
    if (Platform::Application::IsPlaying() && settingsData && settingsData->waveSetting.waveEnable)
        GerstnerWavesJobs::UpdateHeights();
}

void Water::OnDisable() {
    // Upkeep first, so that waters of other scenes do not hold shared state back. It may also add
    // this water again, which the erase at the end undoes.
    CheckWaters();
    bool noSspr = true, noWaves = true, noSharedAsset = true;
    for (auto& w : waters()) {
        // This water's own settings must not count as a remaining user.
        if (w.get() == this || !w->settingsData)
            continue;
        if (w->settingsData->reflectionSetting.refType == Data::ReflectionType::SSPR)
            noSspr = false;
        if (w->settingsData->waveSetting.waveEnable)
            noWaves = false;
        // Compares asset identity, not content. Without an asset of its own this water matches
        // none, because waters without settings were skipped above.
        if (w->settingsData == settingsData)
            noSharedAsset = false;
    }
    if (Platform::Application::IsPlaying() && noWaves)
        GerstnerWavesJobs::Cleanup();
    if (noSspr)
        SSPlanarReflectionStatics::Enable = false;
    if (noSharedAsset) {
        if (settingsData)
            settingsData->Cleanup();
        Data::RippleSetting::ClearHandlers();
    }
    std::erase_if(Registry(), [this](const std::weak_ptr<Water>& w) {
        const auto p = w.lock();
        return !p || p.get() == this;
    });
}

} // namespace WaterSystem
