// time-of-day/weather/FloatingMesh.h
//
// CreateFloatingMesh builds, on request (RenMesh), a mesh of many small particles in a cube around its object:
// after one zero-area "void" quad stretching the bounds 88 units along x (so culling keeps the expanded
// particles), one quad per particle whose four vertices share one random point; the vertex shader expands them
// from the colour corner codes (rain coding, or corners turned by a random angle) and seeds each with the second
// UV. A particle's first UV is (n.x, n.y) / (n.x + n.y + n.z) of n = normalised p x up, and (0, 0) where that
// sum is 0. RenderFloatingMesh shows such a mesh around the main camera and drives its animation timers in the
// material each frame; a zero total count is not divided by (its inverse is not written).
// Threads: main thread only.
#pragma once
#include <memory>
#include <string>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Math.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

namespace Elvora {

class CreateFloatingMesh : public Platform::Behaviour {
public:
    static constexpr const char* kNoMaterial = "Not Set Material For Floating Creatures";
    static constexpr float kVoidStretch = 88;

    float _cubeRange = 10;
    float _cubeNumber = 20;
    std::shared_ptr<Platform::Mesh> _meshCreated;
    bool _createForRain = false;
    bool _createTrigger = false;
    std::shared_ptr<Platform::Material> _renMat;
    std::string createAssetName = "导出mesh的名字";
    bool createAsset = false;

    void RenMesh();
    std::shared_ptr<Platform::Mesh> CreateMesh() const;
    static Platform::Vector3 GetRandomPos(Platform::Vector3 center, float range);
};

class RenderFloatingMesh : public Platform::Behaviour {
public:
    float _cubeRange = 10;
    std::shared_ptr<Platform::Mesh> _meshCreated;
    std::shared_ptr<Platform::Material> _renMat;
    float waveChangePeriod = 0;
    float _selfTimer = 999;
    float speed = 1;
    bool playOnce = false;
    bool replay = false;
    float _AnimatePeriod = 2;
    float _AnimateTimer = 0;
    float _DelayTime = 1;
    float totalPlayTime = 1;
    float _TotalCountX = 1;
    float _TotalCountY = 1;

    void Start() override;
    void Update() override;
    void ResetMat();
};

} // namespace Elvora
