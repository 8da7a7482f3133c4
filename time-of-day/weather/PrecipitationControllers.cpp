/*
 * Turns the blended rain, snow, ash and fallen leaves parameters into shader properties, material
 * properties and splash data, and shows or hides the objects that go with them. For rain, snow and
 * ash, Apply fetches the weather's asset record, picks up the materials and particles it does not
 * hold yet and passes the values on along with remembered copies; End hides the particles, drops
 * the references and clears the record. Leaves differ: their controllers share one counted
 * template and instance, loaded through a callback, so their Apply may find no material for a
 * while.
 */
#include "time-of-day/weather/PrecipitationControllers.h"

#include <cmath>

#include "platform/engine/MainThread.h"
#include "platform/log/Log.h"
#include "platform/process/ProcessReset.h"
#include "platform/render/CommandBuffer.h"
#include "platform/render/Renderer.h"
#include "platform/render/Shader.h"
#include "platform/render/ShaderGlobals.h"
#include "time-of-day/environment/ComponentControllerUtility.h"
#include "time-of-day/environment/EnvironmentManager.h"
#include "time-of-day/weather/PrecipitationComponents.h"
#include "time-of-day/weather/RainFeature.h"
#include "time-of-day/weather/WeatherObjects.h"
#include "time-of-day/weather/WeatherRenderer.h"

namespace Elvora {

using U = ComponentControllerUtility;
using Platform::Shader;
using Platform::ShaderGlobals;

namespace {
// Several ids serve more than one effect: _FadingWithNum and _WaveDir go to separate materials,
// and _FloatingProcess takes the rain, snow or leaves progress depending on the material it is set
// on.
struct Ids {
    int rainProgress = Shader::PropertyToID("_RainProgress");
    int rainMetallic = Shader::PropertyToID("_RainMetallic");
    int rainSmoothness = Shader::PropertyToID("_RainSmoothness");
    int rainAlbedoFactor = Shader::PropertyToID("_RainAlbedoFactor");
    int heightThreshold = Shader::PropertyToID("_HeightThreshold");
    int rippleInverseSize = Shader::PropertyToID("_RippleInverseSize");
    int fadingWithNum = Shader::PropertyToID("_FadingWithNum");
    int waveDir = Shader::PropertyToID("_WaveDir");
    int floatingProcess = Shader::PropertyToID("_FloatingProcess");
    int rippleTexture = Shader::PropertyToID("_RippleTexture");
    int noiseTex = Shader::PropertyToID("_NoiseTex");
    int noiseIntensity = Shader::PropertyToID("_NoiseIntensity");
    int rainSpeed = Shader::PropertyToID("_RainSpeed");
    int rainNormalIntensity = Shader::PropertyToID("_RainNormalIntensity");
    int snowTiling = Shader::PropertyToID("_SnowTiling");
    int snowProgress = Shader::PropertyToID("_SnowProgress");
    int snowTopAmount = Shader::PropertyToID("_SnowTopAmount");
    int snowBottomAmount = Shader::PropertyToID("_SnowBottomAmount");
    int snowRange = Shader::PropertyToID("_SnowRange");
    int snowAlbedoMap = Shader::PropertyToID("_SnowAlbedoMap");
    int snowNormalMap = Shader::PropertyToID("_SnowNormalMap");
    int mainTex = Shader::PropertyToID("_MainTex");
    int mainCol = Shader::PropertyToID("_MainCol");
    int scale = Shader::PropertyToID("_Scale");
    int fallingSpeed = Shader::PropertyToID("_FallingSpeed");
};
// The ids are looked up on first use rather than during static initialisation, so no property
// lookup runs before a controller needs one.
const Ids& Id() {
    static const Ids ids;
    return ids;
}

constexpr const char* kRainModeOn = "_RAINMODE_ON";
constexpr const char* kRain = "RAIN";

// Takes the effect's object from its record when not held, and shows it.
template <class Get> void Show(std::shared_ptr<Platform::SceneObject>& held, Get get) {
    // A held object may have been destroyed elsewhere, so it is tested for being alive, not just
    // for null. If the record has nothing to give, held stays empty and the next apply asks again.
    if (!Platform::IsAlive(held))
        held = get();
    if (held && !held->ActiveSelf())
        held->SetActive(true);
}

// Deactivates the object without destroying it and gives up the reference, so the next Show goes
// back to the record.
void Hide(std::shared_ptr<Platform::SceneObject>& held) {
    if (Platform::IsAlive(held))
        held->SetActive(false);
    held.reset();
}

// A splash tuning value goes over when it moved by more than the smallest positive float.
void SetIfMoved(float value, float& cached, float& target) {
    // An equal value writes nothing, and neither does a NaN, because a comparison with NaN is
    // false.
    if (std::fabs(value - cached) > std::numeric_limits<float>::denorm_min()) {
        cached = value;
        target = value;
    }
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Rain

void RainController::Begin() {
    ShaderGlobals::EnableKeyword(kRainModeOn);
    ShaderGlobals::EnableKeyword(kRain);
    // End lowers this count again, so Begin and End must come in pairs for the last user's End to
    // be recognised.
    EnvironmentManager::SetWeatherCounter(EnvironmentManager::WeatherCounter() + 1);
    RainFeature::rainSplashData().enable = true;
}

void RainController::Apply(const std::vector<std::shared_ptr<VolumeComponent>>& components) {
    // The record is fetched on each apply. End clears it, so an Apply after End stops here until a
    // record is set again.
    auto assets = EnvironmentManager::GetRainAssets();
    if (!assets)
        return;
    // The particles are shown before the component is checked, so they appear even when the
    // component turns out to be wrong.
    Show(_rainParticles, [&] { return assets->GetInstantiatedRainParticles(); });
    Show(_vapourParticles, [&] { return assets->GetInstantiatedVapourParticles(); });
    if (!_rainMaterial)
        _rainMaterial = assets->rainMaterial;
    if (!_vapourMaterial)
        _vapourMaterial = assets->vapourMaterial;

    // Only the first component is read. An empty list, a null entry and a component of another
    // type all end in the same error, logged on each such apply.
    const auto* rain = components.empty() ? nullptr : dynamic_cast<const RainComponent*>(components[0].get());
    if (!rain) {
        Platform::Log::Error(kWrongComponent);
        return;
    }
    // The camera only decides whether the ripple normal is redrawn; without one the rest of the
    // apply still goes on.
    if (!Platform::IsAlive(_camera))
        _camera = EnvironmentManager::MainCamera();
    if (_camera)
        UpdateRippleNormal(*rain);

    const auto& id = Id();
    // _rainProgress is read again below to work out the splash count, so this call has to stay
    // ahead of that.
    U::SetShaderFloat(id.rainProgress, rain->rainProgress.value(), _rainProgress);
    U::SetShaderFloat(id.rainMetallic, rain->rainMetallic.value(), _metallic);
    U::SetShaderFloat(id.rainSmoothness, rain->rainSmoothness.value(), _smoothness);
    U::SetShaderFloat(id.rainAlbedoFactor, rain->rainAlbedoFactor.value(), _albedoFactor);
    U::SetShaderFloat(id.heightThreshold, rain->heightThreshold.value(), _heightThreshold);
    U::SetShaderFloat(id.rippleInverseSize, rain->rippleInverseSize.value(), _rippleInverseSize);
    if (_rainMaterial) {
        U::SetShaderFloat(id.fadingWithNum, rain->fadingWithNum.value(), _fading, _rainMaterial.get());
        U::SetShaderVector(id.waveDir, rain->waveDir.value(), _waveDir, _rainMaterial.get());
    }
    if (_vapourMaterial) {
        // The vapour fading is scaled by a hundredth, so 50 becomes 0.5, while the rain material
        // above takes its fading unscaled. Both use the same property id on different materials,
        // each with its own remembered value.
        U::SetShaderFloat(id.fadingWithNum, rain->vapourFadingWithNum.value() * 0.01f, _vapourFading,
                          _vapourMaterial.get());
        U::SetShaderVector(id.waveDir, rain->waveDir.value(), _vapourWaveDir, _vapourMaterial.get());
        U::SetShaderFloat(id.floatingProcess, rain->rainProgress.value(), _vapourProgress, _vapourMaterial.get());
    }
    // UpdateRippleNormal raises this flag, so the texture is bound only in an apply that has just
    // prepared it.
    if (_rippleDirty) {
        _rippleDirty = false;
        ShaderGlobals::SetTexture(id.rippleTexture, _rippleNormal);
    }

    auto& splash = RainFeature::rainSplashData();
    const float p = _rainProgress;
    // Splashes start above a progress of 0.2, and the count then jumps instead of growing from
    // zero: just above 0.2 gives 204 - 1 = 203, 0.5 gives 512 - 1 = 511, and 1 or more is clamped
    // to 1024 - 1 = 1023.
    if (p > 0.2f) {
        const int count = static_cast<int>(std::clamp(p, 0.0f, 1.0f) * 1024) - 1;
        if (count != _splashCount) {
            splash.count = count;
            _splashCount = count;
        }
    } else {
        // Zeroing the remembered count as well makes the next rise above 0.2 count as a change, so
        // it is written.
        splash.count = 0;
        _splashCount = 0;
    }
    SetIfMoved(rain->rainSplashLifeCycleTime.value(), _lifeCycleTime, splash.lifeCycleTime);
    SetIfMoved(rain->widthRange.value(), _widthRange, splash.widthRange);
    SetIfMoved(rain->distanceRange.value(), _distanceRange, splash.distanceRange);
    SetIfMoved(rain->initialVelocity.value(), _initialVelocity, splash.initialVelocity);

    U::SetShaderTexture(id.noiseTex, rain->noiseTex.value(), _noiseTex);
    U::SetShaderFloat(id.noiseIntensity, rain->noiseIntensity.value()->Value(), _noiseIntensity);
}

// Renders the ripple texture through the ripple material into a square target that is kept between
// applies. It takes its values straight from the component, because it runs before Apply brings
// the remembered ones up to date.
void RainController::UpdateRippleNormal(const RainComponent& rainComponent) {
    if (!_rippleNormal)
        _rippleNormal = Platform::RenderTexture::GetTemporary(rippleSize, rippleSize, 0);
    // Made on first use, and again after End has dropped it. Apply has already found a rain record
    // when it calls this, so the null shader is only the fallback for a missing record.
    if (!_rippleMaterial) {
        auto assets = EnvironmentManager::GetRainAssets();
        _rippleMaterial = std::make_shared<Platform::Material>(assets ? assets->rippleShader : nullptr);
    }
    const auto& id = Id();
    _rippleMaterial->SetFloat(id.rainProgress, rainComponent.rainProgress.value());
    _rippleMaterial->SetFloat(id.rainSpeed, rainComponent.rainSpeed.value());
    _rippleMaterial->SetFloat(id.rainNormalIntensity, rainComponent.rainNormalIntensity.value());
    // A null texture, or one that is not a Texture2D, skips the blit and the target keeps what it
    // held. The dirty flag is raised either way.
    if (auto source = std::dynamic_pointer_cast<Platform::Texture2D>(rainComponent.rippleTexture.value())) {
        Platform::CommandBuffer blit("RippleNormal");
        blit.Blit(source, _rippleNormal, *_rippleMaterial, 0);
        blit.Execute();
    }
    _rippleDirty = true;
}

void RainController::End() {
    Hide(_rainParticles);
    Hide(_vapourParticles);
    _rainMaterial.reset();
    _vapourMaterial.reset();
    // Destroy is called only on the main thread; on another thread End just drops the reference.
    if (_rippleMaterial && Platform::IsMainThread())
        Platform::Object::Destroy(_rippleMaterial);
    _rippleMaterial.reset();
    EnvironmentManager::SetRainAssets(nullptr);
    ShaderGlobals::DisableKeyword(kRain);
    ShaderGlobals::DisableKeyword(kRainModeOn);
    _camera.reset();
    // Lowered before the test below, so that this rain no longer counts as a weather user there.
    EnvironmentManager::SetWeatherCounter(EnvironmentManager::WeatherCounter() - 1);
    // The last weather user gone: the weather camera is destroyed, so its depth targets go too.
    if (!EnvironmentManager::EnableWeather())
        WeatherRenderer::ReleseTemporaryDepthRT();
    RainFeature::rainSplashData().enable = false;
}

// ---------------------------------------------------------------------------------------------------------------
// Snow

void SnowController::Begin() {
    // Snow switches the rain mode keyword off but leaves the RAIN keyword as it is. The two maps
    // are bound here and not in Apply, so the snow record must be set before Begin; if either map
    // is missing, neither is bound.
    ShaderGlobals::DisableKeyword(kRainModeOn);
    auto assets = EnvironmentManager::GetSnowAssets();
    if (assets && assets->snowAlbedo && assets->snowNormal) {
        ShaderGlobals::SetTexture(Id().snowAlbedoMap,
                                  std::dynamic_pointer_cast<Platform::Texture2D>(assets->snowAlbedo));
        ShaderGlobals::SetTexture(Id().snowNormalMap,
                                  std::dynamic_pointer_cast<Platform::Texture2D>(assets->snowNormal));
    }
}

void SnowController::Apply(const std::vector<std::shared_ptr<VolumeComponent>>& components) {
    auto assets = EnvironmentManager::GetSnowAssets();
    if (!assets)
        return;
    // Once taken, the material is held until End, so a record exchanged in between does not
    // replace it.
    if (!_snowMaterial)
        _snowMaterial = assets->snowMaterial;
    if (!_vapourMaterial)
        _vapourMaterial = assets->vapourMaterial;
    Show(_snowParticles, [&] { return assets->GetInstantiatedSnowParticles(); });
    Show(_vapourParticles, [&] { return assets->GetInstantiatedVapourParticles(); });
    const auto* snow = components.empty() ? nullptr : dynamic_cast<const SnowComponent*>(components[0].get());
    if (!snow) {
        Platform::Log::Error(kWrongComponent);
        return;
    }
    const auto& id = Id();
    U::SetShaderFloat(id.snowTiling, snow->snowTiling.value(), _tiling);
    // The progress goes out three times: here as _SnowProgress, and below as _FloatingProcess on
    // the snow and the vapour material, each time with its own remembered value.
    U::SetShaderFloat(id.snowProgress, snow->snowProgress.value(), _progress);
    U::SetShaderFloat(id.snowTopAmount, snow->snowTopAmount.value(), _top);
    U::SetShaderFloat(id.snowBottomAmount, snow->snowBottomAmount.value(), _bottom);
    U::SetShaderFloat(id.snowRange, snow->snowRange.value(), _range);
    U::SetShaderFloat(id.heightThreshold, snow->heightThreshold.value(), _heightThreshold);
    if (_snowMaterial) {
        U::SetShaderFloat(id.fadingWithNum, snow->fadingWithNum.value(), _fading, _snowMaterial.get());
        U::SetShaderVector(id.waveDir, snow->waveDir.value(), _waveDir, _snowMaterial.get());
        U::SetShaderFloat(id.floatingProcess, snow->snowProgress.value(), _snowFloating, _snowMaterial.get());
    }
    if (_vapourMaterial) {
        U::SetShaderFloat(id.fadingWithNum, snow->vapourFadingWithNum.value() * 0.01f, _vapourFading,
                          _vapourMaterial.get());
        U::SetShaderVector(id.waveDir, snow->waveDir.value(), _vapourWaveDir, _vapourMaterial.get());
        U::SetShaderFloat(id.floatingProcess, snow->snowProgress.value(), _vapourFloating, _vapourMaterial.get());
    }
}

// Snow's Begin does not raise the weather count, so unlike rain there is nothing to lower here.
void SnowController::End() {
    Hide(_snowParticles);
    Hide(_vapourParticles);
    _snowMaterial.reset();
    _vapourMaterial.reset();
    EnvironmentManager::SetSnowAssets(nullptr);
}

// ---------------------------------------------------------------------------------------------------------------
// Ash

void AshController::Apply(const std::vector<std::shared_ptr<VolumeComponent>>& components) {
    auto assets = EnvironmentManager::GetAshAssets();
    if (!assets)
        return;
    if (!_ashMaterial)
        _ashMaterial = assets->ashMaterial;
    if (!_vapourMaterial)
        _vapourMaterial = assets->vapourMaterial;
    Show(_ashParticles, [&] { return assets->GetInstantiatedAshParticles(); });
    Show(_vapourParticles, [&] { return assets->GetInstantiatedVapourParticles(); });
    const auto* ash = components.empty() ? nullptr : dynamic_cast<const AshComponent*>(components[0].get());
    if (!ash) {
        Platform::Log::Error(kWrongComponent);
        return;
    }
    const auto& id = Id();
    if (_ashMaterial) {
        // With no texture in the component the write is skipped, and the material keeps the
        // texture it has.
        if (ash->ashTextureParameter.value())
            U::SetShaderTexture(id.mainTex, ash->ashTextureParameter.value(), _mainTex, _ashMaterial.get());
        U::SetShaderFloat(id.fadingWithNum, ash->fadingWithNum.value(), _fading, _ashMaterial.get());
        U::SetShaderVector(id.waveDir, ash->waveDir.value(), _waveDir, _ashMaterial.get());
        U::SetShaderColor(id.mainCol, ash->ashColorParameter.value(), _color, _ashMaterial.get());
    }
    if (_vapourMaterial) {
        U::SetShaderFloat(id.fadingWithNum, ash->vapourFadingWithNum.value() * 0.01f, _vapourFading,
                          _vapourMaterial.get());
        U::SetShaderVector(id.waveDir, ash->waveDir.value(), _vapourWaveDir, _vapourMaterial.get());
    }
}

// Ash needs a new record before it can show again, because Apply returns at once without one.
void AshController::End() {
    Hide(_ashParticles);
    Hide(_vapourParticles);
    _ashMaterial.reset();
    _vapourMaterial.reset();
    EnvironmentManager::SetAshAssets(nullptr);
}

// ---------------------------------------------------------------------------------------------------------------
// Fallen leaves: one template and one instance for every controller.

namespace {
// The state behind all leaves controllers: count is the number begun and not yet ended, and
// loading marks a request that has not been answered. The instance is made from the template in
// the load callback, and UnloadLeaves lets go of both together.
struct Leaves {
    int count = 0;
    bool loading = false;
    std::shared_ptr<Platform::SceneObject> template_;
    std::shared_ptr<Platform::SceneObject> instance;
};
Leaves& SharedLeaves() {
    static Leaves leaves;
    return leaves;
}
// A process reset replaces the whole state, so the count, the loading flag and both references
// start empty again. Reaching the state through SharedLeaves keeps this independent of the order
// of static initialisation.
[[maybe_unused]] const bool kLeavesReset = Platform::ProcessReset::Register(
    Platform::ProcessReset::Layer::TimeOfDay, "FallenLeavesController", [] { SharedLeaves() = {}; });

// Gives null while there is no live instance or no renderer on it. The object itself is tried
// before its children.
std::shared_ptr<Platform::Material> LeavesMaterial() {
    auto& leaves = SharedLeaves();
    if (!Platform::IsAlive(leaves.instance))
        return nullptr;
    auto renderer = leaves.instance->GetComponent<Platform::MeshRenderer>();
    if (!renderer)
        renderer = leaves.instance->GetComponentInChildren<Platform::MeshRenderer>(true);
    return renderer ? renderer->GetSharedMaterial() : nullptr;
}

// The template is handed back while it is still held, since the unload call takes it as an
// argument. Without a model only that call is skipped; both references are still given up.
void UnloadLeaves() {
    auto& leaves = SharedLeaves();
    if (auto model = EnvironmentManager::Model())
        model->UnloadObject(FallenLeavesController::kTemplatePath, leaves.template_);
    leaves.template_.reset();
    DestroyWeatherObject(leaves.instance);
}
} // namespace

int FallenLeavesController::BegunCount() {
    return SharedLeaves().count;
}

namespace {
// Asks the loader for the shared template unless it is held or on its way.
void LoadLeavesTemplate() {
    auto& leaves = SharedLeaves();
    if (leaves.template_ || leaves.loading)
        return;
    // Without a model the loading flag stays false, so a later Apply can ask again.
    auto model = EnvironmentManager::Model();
    if (!model)
        return;
    // Set before the request, because a callback that ran inside LoadObject would clear the flag
    // first; setting it afterwards would leave it true and block later loads.
    leaves.loading = true;
    model->LoadObject(FallenLeavesController::kTemplatePath, [](std::shared_ptr<Platform::Object> loaded) {
        auto& shared = SharedLeaves();
        shared.loading = false;
        auto made = std::dynamic_pointer_cast<Platform::SceneObject>(loaded);
        // The flag is already cleared here, so after a failed load the next Apply without a
        // material makes a new request.
        if (!made)
            return;
        shared.template_ = std::move(made);
        // Every leaves controller ended while the load was out: give the template straight back.
        if (shared.count == 0) {
            // The template has just been stored, so UnloadLeaves finds it and can hand it back; no
            // instance has been made yet.
            UnloadLeaves();
            return;
        }
        shared.instance = InstantiateWeatherObject(shared.template_, FallenLeavesController::kObjectName);
        if (shared.instance)
            shared.instance->SetActive(true);
    });
}
} // namespace

void FallenLeavesController::Begin() {
    // Counted before loading, since a callback that answered at once would otherwise find a count
    // of 0 and unload the template.
    ++SharedLeaves().count;
    LoadLeavesTemplate();
}

void FallenLeavesController::Apply(const std::vector<std::shared_ptr<VolumeComponent>>& components) {
    // Searched for on each apply until the instance exists, then held by this controller until its
    // End.
    if (!_material)
        _material = LeavesMaterial();
    if (!_material) {
        // A template that did not load (or answered nothing) is asked for again.
        LoadLeavesTemplate();
        return;
    }
    const auto* leaves = components.empty() ? nullptr : dynamic_cast<const FallenLeavesComponent*>(components[0].get());
    if (!leaves) {
        Platform::Log::Error(kWrongComponent);
        return;
    }
    const auto& id = Id();
    // Some values go to properties with other names: progress to _FloatingProcess, landSpeed to
    // _FallingSpeed and landDir to _WaveDir.
    U::SetShaderFloat(id.floatingProcess, leaves->progress.value()->Value(), _progress, _material.get());
    U::SetShaderColor(id.mainCol, leaves->color.value(), _color, _material.get());
    U::SetShaderFloat(id.scale, leaves->size.value(), _size, _material.get());
    U::SetShaderFloat(id.fallingSpeed, leaves->landSpeed.value(), _speed, _material.get());
    U::SetShaderVector(id.waveDir, leaves->landDir.value(), _dir, _material.get());
}

void FallenLeavesController::End() {
    auto& leaves = SharedLeaves();
    // A process reset can zero the count while a controller is still begun, and the End that
    // follows must not take it below zero.
    if (leaves.count > 0)
        --leaves.count;
    _material.reset();
    // With two controllers begun, the first End goes from 2 to 1 and keeps the template, and the
    // second reaches 0 and unloads it. If the load is still out there is no template yet, and the
    // callback gives it back instead.
    if (leaves.template_ && leaves.count == 0)
        UnloadLeaves();
}

} // namespace Elvora
