// water/runtime/Water.h
//
// Water — the component on every water surface: binds one water material to one settings asset, keeps the
// class-wide registry of live surfaces (`waters`), pushes the settings into the material when enabled or
// refreshed, drives the per-frame ripple step and, during play, schedules the Gerstner wave jobs after every
// frame's updates.
// Promises:
// - Without a settings asset every operation returns at once; without a material the error
//   "Water <name> need a material." is logged and nothing is pushed.
// - Registry upkeep drops destroyed waters and waters of scenes other than the active one.
// - Disabling a water releases shared state only when no other live water needs it: the wave arrays when no other
//   water has waves on (during play), the screen-space reflection switch when no other uses SSPR, the asset's
//   resources and the ripple handlers when no other uses the same asset.
// Threads: main thread only.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/render/Material.h"
#include "water/data/WaterSettingsData.h"
#include "water/shared/WaterStatics.h"

namespace WaterSystem {

class Water : public Platform::Behaviour {
public:
    static constexpr int WaterLayer = 4;
    static constexpr const char* kNeedMaterialSuffix = " need a material.";
    static constexpr const char* kDebugButtons[] = {"WaterReflection", "WaterShadow", "WaterFoam",
                                                    "WaterRipple",     "WaterWave",   "WaterCaustic"};

    std::shared_ptr<Platform::Material> waterMaterial;
    std::shared_ptr<Data::WaterSettingsData> settingsData;
    bool bDebug_FoamNoiseTilling = false;
    std::shared_ptr<Platform::Object> underWaterConfigure;

    static inline bool& isOptimized = WaterStatics::isOptimized;
    // The live waters (destroyed ones are dropped at the next upkeep).
    static std::vector<std::shared_ptr<Water>> waters();

    void Refresh();
    void ChangeRippleType(Data::RippleType newType);
    void OpenThisRippleAndCloseOthers();
    void SetMaterialProperty();
    // What the editor's validation does: registry upkeep, then Refresh.
    void OnValidate();

    void OnEnable() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnDisable() override;

private:
    void CheckWaters();
};

} // namespace WaterSystem
