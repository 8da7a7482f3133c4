// time-of-day/weather/LightningControllers.h
//
// The controllers of the single lightning and of multiple lightnings (both apply last: Low, set in Init).
// LightningController runs one bolt per lightning period: the bolt curves run over the first singlelightningTime
// seconds of the bolt's life (time advances by the fixed simulation step per apply) and their values go to the
// lightning material; a new bolt takes a random mesh of the rain record and a random span from the source box to
// the target box, published to RainFeature for the lightning pass. MultiLightningsController starts a cycle of
// bolts whenever the UTC clock wraps the period (so equal clocks start together): 0 to min(boxes, maxNumber, 10)
// bolts, each instantiated from a template (every template used once before any repeats) at a random delay,
// between the children of two parent objects; it publishes the cumulus arrays (10 entries at most; boxes past
// the tenth are ignored with a warning). Both flash while a bolt is bright enough: the main light and
// "_RoleMainLightIntensity" take the flash intensity, "_FogMaxIntensity" the ratio to the intensity before the
// flash and the sky its flash exposure; leaving the flash, and End during one, restore what was there before.
// A zero duration or a zero remembered intensity is never divided by: that write (or the flash) is skipped.
// Threads: main thread only.
#pragma once
#include <array>
#include <memory>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Matrix4x4.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Shader.h"
#include "time-of-day/environment/ComponentControllerBase.h"

namespace Elvora {

// The flash both controllers share: entered with a flash intensity, left (or ended) restoring the values from
// before it.
class MultiLightningsComponent;

class LightningFlash {
public:
    void Enter(float mainLightIntensity);
    void Leave();
    bool begun() const { return _begun; }

private:
    bool _begun = false;
    float _mainLightBefore = 1, _roleBefore = 1;
};

// A random span from a point of the source bounds to one of the target bounds: translation to the target point,
// uniform scale of the span's length, rotation from `Rotation`. Boxes without a collider keep the bounds before.
struct BoltSpan {
    Platform::Bounds source, target;
    Platform::Vector3 targetPoint;
    Platform::Matrix4x4 matrix = Platform::Matrix4x4::Identity();
    enum class Spin { AboutVertical, Euler };
    void Place(const std::shared_ptr<Platform::SceneObject>& sourceBox,
               const std::shared_ptr<Platform::SceneObject>& targetBox, Spin spin);
    Platform::Quaternion rotation;
    float length = 0;
};

class LightningController : public ComponentControllerBase {
public:
    static constexpr const char* kWrongComponent = "LightningComponent is null";
    void Init() override;
    void Begin() override;
    void Apply(const std::vector<std::shared_ptr<VolumeComponent>>& components) override;
    void End() override;

    float curveTime() const { return _curveTime; }
    int meshIndex() const { return _meshIndex; }
    bool flashing() const { return _flash.begun(); }
    const Platform::Matrix4x4& modelMatrix() const { return _span.matrix; }

private:
    std::vector<std::shared_ptr<Platform::Mesh>> _meshes = std::vector<std::shared_ptr<Platform::Mesh>>(4);
    bool _meshesHeld = false;
    std::shared_ptr<Platform::Material> _material;
    BoltSpan _span;
    float _boltProgress = 0, _branchIn = 0, _branchBrightness = 0, _boltBrightness = 0;
    float _curveTime = 0, _updatePeriod = 0.02f;
    float _defaultMainLightIntensity = 1, _defaultSkyExposure = 1;
    int _meshIndex = 0;
    LightningFlash _flash;
    std::shared_ptr<Platform::Material> _skybox;
    Platform::Color _boltColor{0, 0, 0, 0}, _branchColor{0, 0, 0, 0};
    float _boltThickness = 0, _branchThickness = 0, _thicknessFactor = 0;
    float _cBoltBrightness = 0, _cBoltProgress = 0, _cBranchIn = 0, _cBranchBrightness = 0;
};

class MultiLightningsController : public ComponentControllerBase {
public:
    static constexpr const char* kWrongComponent = "multiLightningsComponent is null";
    static constexpr const char* kTooManyBoxes = "MultiLightnings: only the first 10 boxes are used";
    static constexpr int kMaxEntries = 10;
    // Read by the cumulus cloud material.
    static std::array<Platform::Vector4, kMaxEntries> sourcePos;
    static std::array<float, kMaxEntries> interactBrightnessArray;
    static std::array<float, kMaxEntries> randomSourcePosArray;
    static int CurrentMaxNum;

    void Init() override;
    void Begin() override;
    void Apply(const std::vector<std::shared_ptr<VolumeComponent>>& components) override;
    void End() override;

    const std::vector<std::shared_ptr<Platform::SceneObject>>& bolts() const { return _bolts; }
    const std::vector<int>& templateIndices() const { return _templateIndices; }
    const std::vector<int>& sourceIndices() const { return _sourceIndices; }
    int cycles() const { return _cycles; }
    bool flashing() const { return _flash.begun(); }

private:
    void DestroyAllBolts();
    void NewCycle(const MultiLightningsComponent& c);
    bool UpdateBoltMaterial(Platform::Material& material, float delay, const MultiLightningsComponent& c,
                            float& brightness);
    void Spawn(int templateIndex);
    void Collect(const std::shared_ptr<Platform::SceneObject>& parent,
                 std::vector<std::shared_ptr<Platform::SceneObject>>& into);

    std::shared_ptr<Platform::Shader> _shader;
    std::vector<std::shared_ptr<Platform::SceneObject>> _templates;
    std::vector<std::shared_ptr<Platform::SceneObject>> _bolts;
    std::vector<std::shared_ptr<Platform::Material>> _materials;
    std::vector<float> _delays;
    double _curveTime = 0, _lastCurveTime = 0;
    int _materialIndex = 0, _count = 0, _cycles = 0;
    std::vector<int> _templateIndices, _sourceIndices;
    BoltSpan _span;
    std::vector<std::shared_ptr<Platform::SceneObject>> _sourceBoxes, _targetBoxes;
    float _period = 0, _singleTime = 0.75f;
    float _defaultMainLightIntensity = 1, _defaultSkyExposure = 1;
    bool _changeMainLight = false;
    LightningFlash _flash;
    std::shared_ptr<Platform::Material> _skybox;
};

} // namespace Elvora
