/*
 * Plays lightning in two ways: one bolt whose mesh, matrix and material are handed to RainFeature,
 * or a group of bolt objects spawned with a material each. Both controllers place bolts with
 * BoltSpan and brighten the main light through LightningFlash, which remembers what to restore.
 * Apply first evaluates the curves of the running bolts, which decides the flash, and then
 * advances the time and may start a new cycle. The single bolt counts fixed steps, while the group
 * reads the UTC clock. End undoes a running flash and drops what Begin or Apply had taken from the
 * assets.
 */
#include "time-of-day/weather/LightningControllers.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/engine/AnimationCurve.h"
#include "platform/engine/DeviceClock.h"
#include "platform/engine/MainThread.h"
#include "platform/engine/Physics.h"
#include "platform/engine/Random.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/log/Log.h"
#include "platform/process/ProcessReset.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Renderer.h"
#include "platform/render/ShaderGlobals.h"
#include "time-of-day/environment/ComponentControllerUtility.h"
#include "time-of-day/environment/EnvironmentManager.h"
#include "time-of-day/weather/LightningComponents.h"
#include "time-of-day/weather/RainFeature.h"

namespace Elvora {

using Platform::Quaternion;
using Platform::ShaderGlobals;
using Platform::Vector3;
using U = ComponentControllerUtility;

// The arrays use two kinds of index. sourcePos goes by source box, whereas interactBrightnessArray
// and randomSourcePosArray go by bolt. If bolt 0 starts at box 3, randomSourcePosArray[0] is 3 and
// its box position is sourcePos[3]. CurrentMaxNum counts boxes, not bolts.
std::array<Platform::Vector4, MultiLightningsController::kMaxEntries> MultiLightningsController::sourcePos{};
std::array<float, MultiLightningsController::kMaxEntries> MultiLightningsController::interactBrightnessArray{};
std::array<float, MultiLightningsController::kMaxEntries> MultiLightningsController::randomSourcePosArray{};
int MultiLightningsController::CurrentMaxNum = 0;

namespace {
// The statics outlive any controller, so a process reset has to clear them. The constant exists
// for the registration its initialiser performs.
[[maybe_unused]] const bool kResetRegistered =
    Platform::ProcessReset::Register(Platform::ProcessReset::Layer::TimeOfDay, "MultiLightningsController", [] {
        MultiLightningsController::sourcePos = {};
        MultiLightningsController::interactBrightnessArray = {};
        MultiLightningsController::randomSourcePosArray = {};
        MultiLightningsController::CurrentMaxNum = 0;
    });

struct Ids {
    int boltColor = Platform::Shader::PropertyToID("_BoltColor");
    int branchColor = Platform::Shader::PropertyToID("_BranchColor");
    int boltBrightnessScale = Platform::Shader::PropertyToID("_BoltBrightnessScale");
    int boltProgress = Platform::Shader::PropertyToID("_BoltProgress");
    int branchInProcess = Platform::Shader::PropertyToID("_BranchInProcess");
    int branchBrightnessScale = Platform::Shader::PropertyToID("_BranchBrightnessScale");
    int skyExposure = Platform::Shader::PropertyToID("_SkyExposure");
    int boltThicknessScale = Platform::Shader::PropertyToID("_BoltThicknessScale");
    int branchThicknessScale = Platform::Shader::PropertyToID("_BranchThicknessScale");
    int roleMainLightIntensity = Platform::Shader::PropertyToID("_RoleMainLightIntensity");
    int thicknessFactor = Platform::Shader::PropertyToID("_ThicknessFactor");
    int fogMaxIntensity = Platform::Shader::PropertyToID("_FogMaxIntensity");
    int fallBack = Platform::Shader::PropertyToID("_FallBack");
    int fallBackThickness = Platform::Shader::PropertyToID("_FallBackThickness");
};
// A function-local static puts off resolving the ids until the first use, instead of during static
// initialisation, when the shader system might not be ready.
const Ids& Id() {
    static const Ids ids;
    return ids;
}

// What a missing curve means is up to the caller: the single bolt passes its last value and so
// holds it, the group passes 0.
float Evaluate(const std::shared_ptr<Platform::AnimationCurve>& curve, float t, float previous) {
    return curve ? Platform::EvaluateCurve(*curve, t) : previous;
}

// The shortest rotation turning the up axis onto `d`.
Quaternion FromUpTo(Vector3 d) {
    const float length = d.Magnitude();
    if (length == 0)
        return Quaternion::Identity();
    const Vector3 n = d * (1 / length);
    // Close to straight down, 1 + n.y and the cross product both approach zero and the quaternion
    // could not be normalised. Any half turn about a horizontal axis will do, and x is used.
    if (n.y < -0.999999f)
        return Quaternion::AngleAxis(180, {1, 0, 0});
    // up x n = (n.z, 0, -n.x); half-angle form normalised.
    Quaternion q{n.z, 0, -n.x, 1 + n.y};
    // q.y is 0 by construction and left out. For d along +x, q is (0, 0, -1, 1) over the square
    // root of 2, a turn of -90 degrees about z.
    const float m = std::sqrt(q.x * q.x + q.z * q.z + q.w * q.w);
    return {q.x / m, 0, q.z / m, q.w / m};
}

Vector3 RandomPoint(const Platform::Bounds& b) {
    const Vector3 lo = b.Min(), hi = b.Max();
    const float x = Platform::Random::Range(lo.x, hi.x);
    const float y = Platform::Random::Range(lo.y, hi.y);
    const float z = Platform::Random::Range(lo.z, hi.z);
    return {x, y, z};
}

// Without a live box or a collider the bounds keep their earlier value, so Place still has
// something to draw from. The volume is axis-aligned at the object's position, and its rotation
// and scale do not enter.
void TakeBounds(const std::shared_ptr<Platform::SceneObject>& box, Platform::Bounds& bounds) {
    if (!Platform::IsAlive(box))
        return;
    auto collider = box->GetComponent<Platform::BoxCollider>();
    if (!collider)
        return;
    bounds.center = collider->center + box->GetTransform()->GetPosition();
    // size is the full edge and extents the half: a size of (4, 2, 4) gives (2, 1, 2).
    bounds.extents = collider->size * 0.5f;
}

void SetSkyExposure(const std::shared_ptr<Platform::Material>& skybox, float value) {
    if (skybox)
        skybox->SetFloat(Id().skyExposure, value);
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------

void LightningFlash::Enter(float intensity) {
    // With no main light nothing is recorded and _begun stays false, so a later Leave has nothing
    // to put back.
    auto light = EnvironmentManager::MainLight();
    if (!light)
        return;
    const auto& id = Id();
    // Enter is called on each Apply while the flash lasts. The values are saved on the first call
    // alone, because a second capture would record the flash's own intensity as the one to
    // restore.
    if (!_begun) {
        _mainLightBefore = light->Intensity();
        _roleBefore = ShaderGlobals::GetFloat(id.roleMainLightIntensity).value_or(0);
        _begun = true;
        ShaderGlobals::SetFloat(id.fogMaxIntensity, 1);
    }
    // Written on each call, so an intensity that changes during the flash is followed. Over an
    // earlier light of 1.5, an intensity of 3 sets the fog maximum to 2.
    light->SetIntensity(intensity);
    ShaderGlobals::SetFloat(id.roleMainLightIntensity, intensity);
    // A light that was dark before the flash gives no ratio: the fog keeps its value.
    if (_mainLightBefore != 0)
        ShaderGlobals::SetFloat(id.fogMaxIntensity, intensity / _mainLightBefore);
}

// Does nothing unless a flash has begun, so the controllers can call it on each Apply without
// overwriting a light that something else is changing.
void LightningFlash::Leave() {
    if (!_begun)
        return;
    _begun = false;
    auto light = EnvironmentManager::MainLight();
    if (!light)
        return;
    light->SetIntensity(_mainLightBefore);
    ShaderGlobals::SetFloat(Id().roleMainLightIntensity, _roleBefore);
    ShaderGlobals::SetFloat(Id().fogMaxIntensity, 1);
}

void BoltSpan::Place(const std::shared_ptr<Platform::SceneObject>& sourceBox,
                     const std::shared_ptr<Platform::SceneObject>& targetBox, Spin spin) {
    TakeBounds(sourceBox, source);
    TakeBounds(targetBox, target);
    const Vector3 from = RandomPoint(source);
    const Vector3 to = RandomPoint(target);
    // Points from the target up to the source: the bolt is anchored at the target point, and its
    // up axis is turned along d.
    const Vector3 d = from - to;
    length = d.Magnitude();
    if (spin == Spin::AboutVertical) {
        // The spin is applied last, about the world's vertical, so a leaning bolt keeps its lean
        // but gets a random heading. With d = (3, 4, 0) the length is 5, and the far end lies 4
        // above the target point and 3 to a random side.
        rotation = Quaternion::AngleAxis(Platform::Random::Range(0, 360), {0, 1, 0}) * FromUpTo(d);
    } else {
        const float x = Platform::Random::Range(0, 1);
        const float y = Platform::Random::Range(0, 360);
        const float z = Platform::Random::Range(0, 1);
        const Quaternion euler = Quaternion::AngleAxis(y, {0, 1, 0}) * Quaternion::AngleAxis(x, {1, 0, 0}) *
                                 Quaternion::AngleAxis(z, {0, 0, 1});
        // Here the spin is applied first, in the mesh's own space: a free turn about its axis and
        // a tilt of at most a degree each about x and z. The bolt therefore still points very
        // nearly at the source.
        rotation = FromUpTo(d) * euler;
    }
    targetPoint = to;
    matrix = Platform::Matrix4x4::TRS(to, rotation, {length, length, length});
}

// ---------------------------------------------------------------------------------------------------------------
// Single lightning

void LightningController::Init() {
    applyPriority = ApplyPriority::Low;
    if (auto light = EnvironmentManager::MainLight())
        _defaultMainLightIntensity = light->Intensity();
    // Taken once: Apply and End write the exposure to this material and do not ask RenderSettings
    // again.
    _skybox = Platform::RenderSettings::Skybox();
}

void LightningController::Begin() {
    if (auto rain = EnvironmentManager::GetRainAssets()) {
        _material = rain->lightningMaterial;
        _meshes = rain->lightningMeshs;
        _meshesHeld = true;
        RainFeature::LightningActive = true;
    }
    _flash = LightningFlash{};
}

void LightningController::Apply(const std::vector<std::shared_ptr<VolumeComponent>>& components) {
    // The time grows by one fixed step per Apply, not by the frame time. With a step of 0.02, a
    // period of 12 takes about 600 applications.
    _updatePeriod = Platform::Time::FixedDeltaTime();
    auto rain = EnvironmentManager::GetRainAssets();
    if (!rain)
        return;
    if (!_material)
        _material = rain->lightningMaterial;
    // A flag, not an empty list, tells whether the meshes were taken, so a record that has none is
    // not copied again on each Apply.
    if (!_meshesHeld) {
        _meshes = rain->lightningMeshs;
        _meshesHeld = true;
    }
    // The record may arrive after Begin: the pass is wanted from the first apply that has it.
    RainFeature::LightningActive = true;
    const auto* c = components.empty() ? nullptr : dynamic_cast<const LightningComponent*>(components[0].get());
    if (!c) {
        Platform::Log::Error(kWrongComponent);
        return;
    }
    const auto& id = Id();
    // Kept for End, which gets no component to read it from.
    _defaultSkyExposure = c->defaultSkyExposure.value();
    bool flash = false;
    // A bolt of no duration has no curve position: nothing is evaluated and it never flashes.
    if (c->singlelightningTime.value() != 0) {
        // Not clamped: at a bolt time of 0.5, t is 0.5 after 0.25 seconds and 12 after 6 seconds,
        // so how the curves continue past 1 matters for the rest of the period.
        const float t = _curveTime / c->singlelightningTime.value();
        _boltProgress = Evaluate(c->boltProcessCurve.value(), t, _boltProgress);
        _branchIn = Evaluate(c->branchInProcessCurve.value(), t, _branchIn);
        _branchBrightness = Evaluate(c->branchBrightnessScaleCurve.value(), t, _branchBrightness);
        _boltBrightness = Evaluate(c->boltBrightnessScaleCurve.value(), t, _boltBrightness);
        // The curves above are evaluated even without a material, because the flash depends on
        // their values.
        if (_material) {
            U::SetShaderFloat(id.boltBrightnessScale, _boltBrightness, _cBoltBrightness, _material.get());
            U::SetShaderFloat(id.boltProgress, _boltProgress, _cBoltProgress, _material.get());
            U::SetShaderFloat(id.branchInProcess, _branchIn, _cBranchIn, _material.get());
            U::SetShaderFloat(id.branchBrightnessScale, _branchBrightness, _cBranchBrightness, _material.get());
        }
        // Both conditions must hold: the bolt has all but reached its end, and it is brighter than
        // the component's threshold.
        flash = _boltProgress > 0.96f && _boltBrightness > c->beginLightingBoltBrightness.value();
    }
    if (flash)
        _flash.Enter(c->lightningMainLightIntensity.value());
    else
        _flash.Leave();
    SetSkyExposure(_skybox, flash ? c->lightningSkyExposure.value() : c->defaultSkyExposure.value());

    // The new mesh and path are chosen after the curves were evaluated, so the first evaluation at
    // time 0 happens in the next Apply.
    if (_curveTime >= c->lightningPeriod.value()) {
        _curveTime = 0;
        _meshIndex = Platform::Random::RangeInt(0, static_cast<int>(_meshes.size()));
        _span.Place(c->sourceBox.value(), c->targetBox.value(), BoltSpan::Spin::AboutVertical);
    } else {
        _curveTime += _updatePeriod;
    }
    if (_material) {
        U::SetShaderColor(id.boltColor, c->boltColor.value(), _boltColor, _material.get());
        U::SetShaderColor(id.branchColor, c->branchColor.value(), _branchColor, _material.get());
        U::SetShaderFloat(id.boltThicknessScale, c->boltThicknessScale.value(), _boltThickness, _material.get());
        U::SetShaderFloat(id.branchThicknessScale, c->branchThicknessScale.value(), _branchThickness, _material.get());
        U::SetShaderFloat(id.thicknessFactor, c->thicknessFactor.value(), _thicknessFactor, _material.get());
    }
    const auto index = static_cast<std::size_t>(_meshIndex);
    // Also covers an empty mesh list and an index drawn from a longer one. In those cases
    // RainFeature keeps the mesh, matrix and material it had.
    if (_material && index < _meshes.size() && _meshes[index]) {
        RainFeature::lightningMesh = _meshes[index];
        RainFeature::LightningMatrix = _span.matrix;
        RainFeature::LightningMat = _material;
    }
}

void LightningController::End() {
    // Ending during a flash gives the light, the globals and the sky back their values from before it.
    const bool wasFlashing = _flash.begun();
    // Clears the flag that begun() reports, which is why wasFlashing is read beforehand.
    _flash.Leave();
    if (wasFlashing)
        SetSkyExposure(_skybox, _defaultSkyExposure);
    _material.reset();
    _meshes.clear();
    _meshesHeld = false;
    RainFeature::LightningActive = false;
}

// ---------------------------------------------------------------------------------------------------------------
// Multiple lightnings

void MultiLightningsController::Init() {
    // With the last time at 0, the first clock reading cannot be lower than it, so no bolts appear
    // until the clock first wraps round the period.
    _curveTime = _lastCurveTime = 0;
    applyPriority = ApplyPriority::Low;
    _materialIndex = 0;
    if (auto light = EnvironmentManager::MainLight())
        _defaultMainLightIntensity = light->Intensity();
    _skybox = Platform::RenderSettings::Skybox();
    // The normal exposure comes from the skybox itself, not from a component parameter as with the
    // single bolt. It must be read before a flash changes it.
    if (_skybox)
        _defaultSkyExposure = _skybox->GetFloat(Id().skyExposure);
    _changeMainLight = false;
}

void MultiLightningsController::Begin() {
    if (auto assets = EnvironmentManager::GetMultiLightningsAssets()) {
        _shader = assets->lightningShader;
        _templates = assets->LightningList;
    }
}

void MultiLightningsController::End() {
    const bool wasFlashing = _flash.begun();
    _flash.Leave();
    if (wasFlashing)
        SetSkyExposure(_skybox, _defaultSkyExposure);
    DestroyAllBolts();
    _sourceBoxes.clear();
    _targetBoxes.clear();
    _delays.clear();
    _templateIndices.clear();
    _sourceIndices.clear();
    _templates.clear();
}

// Objects are destroyed on the main thread only; on another thread the references are just
// dropped. The materials need their own pass because Spawn creates one per bolt. Both lists are
// emptied together, since entry k of one belongs to entry k of the other.
void MultiLightningsController::DestroyAllBolts() {
    const bool main = Platform::IsMainThread();
    for (auto& bolt : _bolts)
        if (Platform::IsAlive(bolt) && main)
            Platform::Object::DestroyImmediate(bolt);
    for (auto& material : _materials)
        if (material && main)
            Platform::Object::DestroyImmediate(material);
    _bolts.clear();
    _materials.clear();
}

// Walks depth first, each child before its own children, and skips an inactive child with its
// whole subtree. The order matters because source and target boxes are paired by position:
// children A (with child A1) and B give A, A1, B. The parent itself is not added and must not be
// null.
void MultiLightningsController::Collect(const std::shared_ptr<Platform::SceneObject>& parent,
                                        std::vector<std::shared_ptr<Platform::SceneObject>>& into) {
    auto transform = parent->GetTransform();
    for (int i = 0; i < transform->ChildCount(); ++i) {
        auto child = transform->GetChild(i);
        auto object = child ? child->GetSceneObject() : nullptr;
        if (!object || !object->ActiveInHierarchy())
            continue;
        into.push_back(object);
        Collect(object, into);
    }
}

// Returns whether this bolt is bright enough to flash, and hands its brightness back for the
// shared array.
bool MultiLightningsController::UpdateBoltMaterial(Platform::Material& material, float delay,
                                                   const MultiLightningsComponent& c, float& brightness) {
    const auto& id = Id();
    _singleTime = c.singleLightningTime.value();
    // A bolt of no duration has no curve position: its material is left alone and it never flashes.
    if (_singleTime == 0) {
        brightness = 0;
        return false;
    }
    // Negative until the bolt's delay has passed: with a bolt time of 4 and a delay of 1.5, a
    // cycle time of 1 gives -0.125 and 3.5 gives 0.5.
    const float t = static_cast<float>((_curveTime - delay) / _singleTime);
    const float progress = Evaluate(c.boltProcessCurve.value(), t, 0);
    const float fallBack = Evaluate(c.fallBackCurve.value(), t, 0);
    const float branch = Evaluate(c.branchBrightnessScaleCurve.value(), t, 0);
    brightness = Evaluate(c.boltBrightnessScaleCurve.value(), t, 0);
    // Written without a change-only cache, as each bolt has its own material and these are
    // replaced every cycle.
    material.SetFloat(id.boltProgress, progress);
    material.SetFloat(id.boltBrightnessScale, brightness);
    material.SetFloat(id.branchBrightnessScale, branch);
    material.SetFloat(id.boltThicknessScale, c.boltThicknessScale.value());
    material.SetFloat(id.branchThicknessScale, c.branchThicknessScale.value());
    material.SetFloat(id.thicknessFactor, c.thicknessFactor.value());
    material.SetFloat(id.fallBack, fallBack);
    material.SetColor(id.boltColor, c.boltColor.value());
    material.SetColor(id.branchColor, c.branchColor.value());
    material.SetFloat(id.fallBackThickness, c.fallbackThicknessFactor.value());
    return brightness > c.beginLightningBrightness.value();
}

// Uses the span that Place has just filled, so Place must run first. If the template or the assets
// are missing it adds neither bolt nor material, which keeps the two lists paired.
void MultiLightningsController::Spawn(int templateIndex) {
    const auto& original = _templates[static_cast<std::size_t>(templateIndex)];
    auto assets = EnvironmentManager::Assets();
    if (!original || !assets)
        return;
    auto root = assets->GetWeatherResourcesRoot();
    auto bolt = Platform::Object::Instantiate(original, _span.targetPoint, _span.rotation, Vector3::One(),
                                              root->GetTransform());
    if (!bolt)
        return;
    // One material per bolt lets bolts with different delays show different progress at the same
    // moment.
    auto material = std::make_shared<Platform::Material>(_shader);
    if (auto renderer = bolt->GetComponent<Platform::Renderer>())
        renderer->SetSharedMaterial(material);
    bolt->GetTransform()->SetRotation(_span.rotation);
    bolt->GetTransform()->SetLocalScale({_span.length, _span.length, _span.length});
    // Keeps the generated objects out of saved scenes.
    bolt->SetHideFlags(Platform::HideFlags::DontSave);
    _bolts.push_back(std::move(bolt));
    _materials.push_back(std::move(material));
}

void MultiLightningsController::NewCycle(const MultiLightningsComponent& c) {
    _curveTime = 0;
    ++_cycles;
    DestroyAllBolts();
    const int boxes = static_cast<int>(_sourceBoxes.size());
    // At most one bolt per source box and per array entry; with no template there is nothing to spawn.
    const int most = std::min({boxes, c.maxNumber.value(), kMaxEntries});
    // The upper bound is exclusive, hence most + 1: three boxes with a minimum of 1 and a maximum
    // of 5 give one to three bolts.
    int n = _templates.empty() || most <= 0 ? 0 : Platform::Random::RangeInt(c.minNumber.value(), most + 1);
    // Needed when minNumber exceeds what is possible, such as 4 with three boxes, which ends as 3.
    // The inner max keeps the upper limit from falling below the lower one, which std::clamp does
    // not allow, if maxNumber is negative.
    n = std::clamp(n, 0, std::max(most, 0));
    _count = n;
    _delays.clear();
    _templateIndices.clear();
    _sourceIndices.clear();
    // The delay leaves room for the whole bolt within the cycle: a period of 6 and a bolt time of
    // 4 give delays up to 2, so the latest bolt ends at 6.
    for (int k = 0; k < n; ++k)
        _delays.push_back(Platform::Random::Range(0, _period - _singleTime));
    const int templates = static_cast<int>(_templates.size());
    // Draws again on a repeat, so count must not exceed range or the loop would not end. The calls
    // below keep to this: n is at most the number of boxes, and templates are picked this way no
    // further than there are templates.
    auto pickDistinct = [](std::vector<int>& into, int count, int range) {
        while (static_cast<int>(into.size()) < count) {
            const int i = Platform::Random::RangeInt(0, range);
            if (std::find(into.begin(), into.end(), i) == into.end())
                into.push_back(i);
        }
    };
    // With fewer templates than bolts, each template is used once before repeats are drawn: two
    // templates and five bolts give two distinct picks and three random ones.
    if (templates < n) {
        pickDistinct(_templateIndices, templates, templates);
        for (int k = templates; k < n; ++k)
            _templateIndices.push_back(Platform::Random::RangeInt(0, templates));
    } else {
        pickDistinct(_templateIndices, n, templates);
    }
    // Distinct boxes, so no two bolts of a cycle start from the same one.
    pickDistinct(_sourceIndices, n, boxes);
    for (int k = 0; k < n; ++k) {
        const auto s = static_cast<std::size_t>(_sourceIndices[static_cast<std::size_t>(k)]);
        _span.Place(_sourceBoxes[s], _targetBoxes[s], BoltSpan::Spin::Euler);
        Spawn(_templateIndices[static_cast<std::size_t>(k)]);
    }
}

void MultiLightningsController::Apply(const std::vector<std::shared_ptr<VolumeComponent>>& components) {
    // Collected afresh on each Apply, so boxes added, removed or switched off in the scene are
    // noticed.
    _sourceBoxes.clear();
    _targetBoxes.clear();
    auto assets = EnvironmentManager::GetMultiLightningsAssets();
    if (!assets)
        return;
    if (!_shader)
        _shader = assets->lightningShader;
    if (_templates.empty())
        _templates = assets->LightningList;
    const auto* c = components.empty() ? nullptr : dynamic_cast<const MultiLightningsComponent*>(components[0].get());
    if (!c) {
        Platform::Log::Error(kWrongComponent);
        return;
    }
    _period = c->lightningPeriod.value();
    auto startParent = c->startPosParent.value(), endParent = c->endPosParent.value();
    if (!Platform::IsAlive(startParent) || !Platform::IsAlive(endParent))
        return;
    Collect(startParent, _sourceBoxes);
    Collect(endParent, _targetBoxes);
    if (_sourceBoxes.empty() || _targetBoxes.empty())
        return;
    // Source i belongs to target i, so unequal counts leave no valid pairing and the bolts on show
    // are removed.
    if (_sourceBoxes.size() != _targetBoxes.size()) {
        DestroyAllBolts();
        return;
    }
    // Cutting both lists to the same length keeps the pairs intact and every later write to
    // sourcePos in range.
    if (_sourceBoxes.size() > static_cast<std::size_t>(kMaxEntries)) {
        Platform::Log::Warning(kTooManyBoxes);
        _sourceBoxes.resize(kMaxEntries);
        _targetBoxes.resize(kMaxEntries);
    }
    // Updates the bolts of the running cycle with the time from the previous Apply; the clock is
    // read further down. One bright bolt is enough to flash the light for the whole group.
    if (!_materials.empty()) {
        _materialIndex = 0;
        _changeMainLight = false;
        for (const auto& material : _materials) {
            if (_delays.empty())
                break;
            const auto at = static_cast<std::size_t>(_materialIndex);
            float brightness = 0;
            if (at < _delays.size() && UpdateBoltMaterial(*material, _delays[at], *c, brightness))
                _changeMainLight = true;
            if (at < interactBrightnessArray.size())
                interactBrightnessArray[at] = brightness;
            ++_materialIndex;
        }
        if (_changeMainLight) {
            // DontaffectWholeSky holds back the skybox exposure alone; the main light and the fog
            // still flash.
            _flash.Enter(c->lightningMainLightIntensity.value());
            if (!c->DontaffectWholeSky.value())
                SetSkyExposure(_skybox, c->lightningSkyExposure.value());
        } else if (EnvironmentManager::MainLight()) {
            _flash.Leave();
            if (!c->DontaffectWholeSky.value())
                SetSkyExposure(_skybox, _defaultSkyExposure);
        }
    }
    // The cycle follows the UTC clock, so clients whose clocks agree start together.
    if (_period > 0) {
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(Platform::DeviceClock::UtcNow().time_since_epoch())
                .count();
        // Computed in double because seconds since the epoch are too large for a float, whose
        // steps at that size are 128 seconds. With a period of 6, second 1000 falls at 4.
        const double clock = std::fmod(static_cast<double>(ms) / 1000.0, static_cast<double>(_period));
        _curveTime = clock;
        // A reading lower than the last one means the clock has wrapped: with a period of 6, going
        // from 5.98 to 0.01 starts a cycle. A device clock set back can do the same.
        if (clock < _lastCurveTime)
            NewCycle(*c);
        // Stores the clock reading and not _curveTime, which NewCycle may just have set to 0.
        _lastCurveTime = clock;
    }
    // Published even when the period is zero or less and no cycle runs. A box that is no longer
    // alive keeps its last position.
    for (std::size_t i = 0; i < _sourceBoxes.size(); ++i)
        if (Platform::IsAlive(_sourceBoxes[i])) {
            const Vector3 p = _sourceBoxes[i]->GetTransform()->GetPosition();
            sourcePos[i] = {p.x, p.y, p.z, 1};
        }
    for (std::size_t k = 0; k < _sourceIndices.size() && k < randomSourcePosArray.size(); ++k)
        randomSourcePosArray[k] = static_cast<float>(_sourceIndices[k]);
    CurrentMaxNum = static_cast<int>(_sourceBoxes.size());
}

} // namespace Elvora
