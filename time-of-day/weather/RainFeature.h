// time-of-day/weather/RainFeature.h
//
// RainFeature — the weather's renderer feature: per camera it enqueues the rain splash pass while the splash data
// is enabled and the rain record is loaded, and the lightning pass while a single bolt is active, both before the
// transparent objects. Class-wide data is written by the rain and lightning controllers on the main thread in the
// same frame: rainSplashData (count 0..1023 and the spawn tuning) and the bolt's mesh, matrix and material.
// RainSplashPass simulates the splashes on the CPU from a pool sized to the splash count: a free stack and a queue
// of live splashes (oldest first; a smaller count drops free ones first, then the oldest live ones). Each
// execution ages the live splashes, lets a splash older than 0.4 of its life and larger than 0.8 flower, recycles
// the expired ones from the front and spawns from the free ones (one while five or fewer are free, else 1 to
// half of them less one, drawn from the engine's random sequence). It then draws every live splash in one
// instanced draw and every flowering one in a second from one splash and one flower array set sized to the pool
// (the draws and blocks take the first n entries), grown with the pool and freed when the rain stops, so steady
// rain allocates nothing and a rain ramp keeps one set, not one per count: the splash block carries
// "_OriginPos", the flower block "_T", "_OriginPos" and "_UVOffset" (each draw keeps its own block, since the
// recording back end keeps blocks by reference).
// LightningPass draws the bolt mesh with its matrix and material (all shader passes) in the list "Lightning
// Pass"; without a mesh or a material it executes the empty list.
// Threads: main thread only. The process reset clears the class-wide data.
#pragma once
#include <memory>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Matrix4x4.h"
#include "platform/render/Material.h"
#include "platform/render/MaterialPropertyBlock.h"
#include "platform/render/Mesh.h"
#include "platform/render/ScriptableRenderer.h"

namespace Elvora {

struct RainSplashData {
    bool enable = false;
    int count = 0;
    float lifeCycleTime = 0;
    float widthRange = 0;
    float distanceRange = 0;
    float initialVelocity = 0;
};

struct RainSplashSetting {
    float scaleFactor = 1;
};

struct RainSplashModel {
    float leftTime = 0;
    float flowerLeftTime = 0;
    Platform::Vector4 pos;
    float scale = 1;
    bool enableFlower = false;
    Platform::Vector4 uv;
    void Reset() { *this = RainSplashModel{}; }
};

class RainSplashPass : public Platform::ScriptableRenderPass {
public:
    static constexpr const char* kBufferName = "Weather_RainSpalsh";

    explicit RainSplashPass(Platform::RenderPassEvent event);
    void Setup(const RainSplashSetting& settings, std::shared_ptr<Platform::Material> rainSplashMaterial,
               std::shared_ptr<Platform::Material> flowerMaterial, std::shared_ptr<Platform::Mesh> mesh,
               std::shared_ptr<Platform::Mesh> flowerMesh);
    void Execute(Platform::ScriptableRenderContext& context, Platform::RenderingData& renderingData) override;

    struct ModelDataSet {
        std::vector<Platform::Matrix4x4> matrices;
        std::vector<Platform::Vector4> samplePoses;
    };
    struct FlowerDataSet {
        std::vector<Platform::Matrix4x4> matrices;
        std::vector<Platform::Vector4> samplePoses;
        std::vector<Platform::Vector4> uvOffsets;
        std::vector<float> times;
    };

    std::shared_ptr<Platform::Camera> camera;
    // For tests and the sample: the pool as it stands.
    int FreeCount() const { return static_cast<int>(m_freeModels.size()); }
    int LiveCount() const { return m_liveCount; }
    int FlowerCount() const { return m_flowerCount; }
    int Capacity() const { return m_lastCapacity; }
    // The live splash i (0: oldest).
    const RainSplashModel& Live(int i) const { return *m_useModels[(m_head + i) % m_useModels.size()]; }
    // Bytes held by the array sets.
    std::size_t ArraySetBytes() const;

private:
    void Resize(int count);
    void Age(float deltaTime, float lifeCycleTime);
    void Spawn(float lifeCycleTime);
    void Draw(Platform::ScriptableRenderContext& context);
    std::unique_ptr<RainSplashModel> PopOldest();

    std::shared_ptr<Platform::Material> m_rainSplashMaterial, m_flowerMaterial;
    std::shared_ptr<Platform::Mesh> m_mesh, m_flowerMesh;
    RainSplashSetting m_settings;
    std::vector<std::unique_ptr<RainSplashModel>> m_freeModels;
    // The live splashes as a ring of the pool's size: m_liveCount from m_head on.
    std::vector<std::unique_ptr<RainSplashModel>> m_useModels;
    int m_head = 0;
    int m_liveCount = 0;
    int m_flowerCount = 0;
    ModelDataSet m_models;
    FlowerDataSet m_flowers;
    int m_lastCapacity = 0;
    std::shared_ptr<Platform::MaterialPropertyBlock> m_splashBlock, m_flowerBlock;
};

class LightningPass : public Platform::ScriptableRenderPass {
public:
    static constexpr const char* kSamplerName = "Lightning Pass";
    explicit LightningPass(Platform::RenderPassEvent event) { renderPassEvent = event; }
    void Execute(Platform::ScriptableRenderContext& context, Platform::RenderingData& renderingData) override;
};

class RainFeature : public Platform::ScriptableRendererFeature {
public:
    static RainSplashData& rainSplashData();
    static bool LightningActive;
    static std::shared_ptr<Platform::Mesh> lightningMesh;
    static Platform::Matrix4x4 LightningMatrix;
    static std::shared_ptr<Platform::Material> LightningMat;

    RainSplashSetting settings;

    void Create() override {}
    void AddRenderPasses(Platform::ScriptableRenderer& renderer, Platform::RenderingData& renderingData) override;
    const std::shared_ptr<RainSplashPass>& splashPass() const { return m_splashPass; }
    const std::shared_ptr<LightningPass>& lightningPass() const { return m_lightningPass; }

private:
    std::shared_ptr<RainSplashPass> m_splashPass;
    std::shared_ptr<LightningPass> m_lightningPass;
};

} // namespace Elvora
