/*
 * Simulates and draws the rain splashes with their flowers, and draws the lightning mesh, as two
 * render passes fed by static state that other code fills in. AddRenderPasses decides per frame
 * which passes run and hands the splash pass its camera and assets. That pass then resizes its
 * pool, ages the live splashes, spawns new ones and draws them instanced, in that order. Splash
 * objects are recycled between a free list and a ring ordered by age, and together these hold
 * exactly as many as the current capacity.
 */
#include "time-of-day/weather/RainFeature.h"

#include <cmath>
#include <type_traits>

#include "platform/engine/Random.h"
#include "platform/engine/Time.h"
#include "platform/process/ProcessReset.h"
#include "platform/render/CommandBuffer.h"
#include "platform/render/Graphics.h"
#include "platform/render/Shader.h"
#include "time-of-day/environment/EnvironmentManager.h"

namespace Elvora {

using Platform::Matrix4x4;
using Platform::Quaternion;
using Platform::Vector3;
using Platform::Vector4;

bool RainFeature::LightningActive = false;
std::shared_ptr<Platform::Mesh> RainFeature::lightningMesh;
Matrix4x4 RainFeature::LightningMatrix = Matrix4x4::Identity();
std::shared_ptr<Platform::Material> RainFeature::LightningMat;

// Built on the first call, so the data can be written before a feature or pass exists. Callers get
// a reference to the one shared instance, and the passes read it afresh on each execution.
RainSplashData& RainFeature::rainSplashData() {
    static RainSplashData data;
    return data;
}

namespace {
// The constant exists only for its initializer, which registers the reset during static
// initialization. The reset covers the static state; the pools belong to the pass objects and are
// not touched by it.
[[maybe_unused]] const bool kResetRegistered =
    Platform::ProcessReset::Register(Platform::ProcessReset::Layer::TimeOfDay, "RainFeature", [] {
        RainFeature::rainSplashData() = {};
        RainFeature::LightningActive = false;
        RainFeature::lightningMesh.reset();
        RainFeature::LightningMatrix = Matrix4x4::Identity();
        RainFeature::LightningMat.reset();
    });

struct Ids {
    int v0 = Platform::Shader::PropertyToID("_V0");
    int t = Platform::Shader::PropertyToID("_T");
    int uvOffset = Platform::Shader::PropertyToID("_UVOffset");
    int originPos = Platform::Shader::PropertyToID("_OriginPos");
};
const Ids& PropertyIds() {
    static const Ids ids;
    return ids;
}

// One of the four quadrants of a two-by-two atlas.
Vector4 RandomAtlasOffset() {
    static constexpr Vector4 kQuadrants[4] = {{0, 0, 0, 0}, {0, 0.5f, 0, 0}, {0.5f, 0, 0, 0}, {0.5f, 0.5f, 0, 0}};
    // Relies on RangeInt leaving out its upper bound, as the table has indices 0 to 3 only.
    return kQuadrants[Platform::Random::RangeInt(0, 4)];
}

// Share of the life already spent: with a cycle of 2 and 0.5 left it is 0.75. A cycle of zero
// counts as fully spent, which avoids the division.
float AgeFraction(const RainSplashModel& m, float lifeCycleTime) {
    return lifeCycleTime != 0 ? (lifeCycleTime - m.leftTime) / lifeCycleTime : 1.0f;
}

// Turned about the vertical to face along (dx, dz), away from the camera; no direction keeps the identity.
Quaternion FacingAway(float dx, float dz) {
    if (dx == 0 && dz == 0)
        return Quaternion::Identity();
    // The x difference comes first because the angle is measured from +z towards +x: (0, 1) gives
    // 0 degrees and (1, 0) gives 90. The factor converts radians to degrees.
    return Quaternion::AngleAxis(std::atan2(dx, dz) * 57.29577951308232f, {0, 1, 0});
}
} // namespace

RainSplashPass::RainSplashPass(Platform::RenderPassEvent event)
    : m_splashBlock(std::make_shared<Platform::MaterialPropertyBlock>()),
      m_flowerBlock(std::make_shared<Platform::MaterialPropertyBlock>()) {
    renderPassEvent = event;
    (void)PropertyIds();
}

// Called before each enqueue, so changed settings or assets count from that frame on. Null meshes
// and materials are accepted here, since Draw tests them before use.
void RainSplashPass::Setup(const RainSplashSetting& settings, std::shared_ptr<Platform::Material> rainSplashMaterial,
                           std::shared_ptr<Platform::Material> flowerMaterial, std::shared_ptr<Platform::Mesh> mesh,
                           std::shared_ptr<Platform::Mesh> flowerMesh) {
    m_settings = settings;
    m_rainSplashMaterial = std::move(rainSplashMaterial);
    m_flowerMaterial = std::move(flowerMaterial);
    m_mesh = std::move(mesh);
    m_flowerMesh = std::move(flowerMesh);
}

// Needs at least one live splash: on an empty pool the count would go negative, and a ring of size
// 0 would make the modulo divide by zero. The vacated slot is left null and the head wraps, for
// example from 3 to 0 in a ring of 4.
std::unique_ptr<RainSplashModel> RainSplashPass::PopOldest() {
    auto model = std::move(m_useModels[static_cast<std::size_t>(m_head)]);
    m_head = (m_head + 1) % static_cast<int>(m_useModels.size());
    --m_liveCount;
    return model;
}

// Keeps free plus live equal to the capacity, which Spawn needs to find an empty ring slot.
// Shrinking from 10 to 3 with 4 free and 6 live drops the 4 free ones first, then the 3 oldest
// live ones, and leaves 3 live.
void RainSplashPass::Resize(int count) {
    if (count == m_lastCapacity)
        return;
    if (count > m_lastCapacity) {
        for (int i = m_lastCapacity; i < count; ++i)
            m_freeModels.push_back(std::make_unique<RainSplashModel>());
    } else {
        int drop = m_lastCapacity - count;
        while (drop > 0 && !m_freeModels.empty()) {
            m_freeModels.pop_back();
            --drop;
        }
        // The oldest live splashes go at once.
        for (; drop > 0 && m_liveCount > 0; --drop)
            PopOldest();
    }
    // The ring takes the new size, the live splashes kept in order from its start.
    std::vector<std::unique_ptr<RainSplashModel>> ring(static_cast<std::size_t>(count));
    // Copied because PopOldest lowers m_liveCount on each call; a loop bound to the member would
    // stop about halfway. The drops above ensure that live does not exceed count.
    const int live = m_liveCount;
    for (int i = 0; i < live; ++i)
        ring[static_cast<std::size_t>(i)] = PopOldest();
    m_useModels = std::move(ring);
    m_head = 0;
    m_liveCount = live;
    m_lastCapacity = count;
    // One array set of the pool's size serves every live count; it goes with the rain.
    const auto size = static_cast<std::size_t>(count);
    auto fit = [size](auto& v) {
        using V = std::remove_reference_t<decltype(v)>;
        if (size == 0) {
            // Swapping with an empty vector gives the memory back, whereas clear() would keep the
            // capacity.
            V().swap(v);
            return;
        }
        v.reserve(size); // exactly the pool's size, not a doubling
        v.resize(size);
    };
    fit(m_models.matrices);
    fit(m_models.samplePoses);
    fit(m_flowers.matrices);
    fit(m_flowers.samplePoses);
    fit(m_flowers.uvOffsets);
    fit(m_flowers.times);
}

// Expired splashes are only counted in the first loop and then taken from the head. This removes
// the right ones while older splashes have no more time left than newer ones, which holds as long
// as lifeCycleTime stays the same, since the same deltaTime is subtracted from each.
void RainSplashPass::Age(float deltaTime, float lifeCycleTime) {
    int expired = 0;
    for (int i = 0; i < m_liveCount; ++i) {
        auto& m = *m_useModels[(static_cast<std::size_t>(m_head + i)) % m_useModels.size()];
        m.leftTime -= deltaTime;
        if (m.leftTime <= 0)
            ++expired;
        // A flower starts once per splash, and only on large ones: with a cycle of 1 it begins
        // when less than 0.6 is left. The time left at that moment is stored so that Draw can work
        // out the flower's own age.
        if (!m.enableFlower && AgeFraction(m, lifeCycleTime) > 0.4f && m.scale > 0.8f) {
            m.enableFlower = true;
            m.flowerLeftTime = m.leftTime;
            m.uv = RandomAtlasOffset();
        }
    }
    for (; expired > 0 && m_liveCount > 0; --expired) {
        auto model = PopOldest();
        model->Reset();
        m_freeModels.push_back(std::move(model));
    }
    // Flowers are counted among the splashes that stay, so no flower instance is drawn from stale data.
    m_flowerCount = 0;
    for (int i = 0; i < m_liveCount; ++i)
        if (Live(i).enableFlower)
            ++m_flowerCount;
}

void RainSplashPass::Spawn(float lifeCycleTime) {
    const int free = static_cast<int>(m_freeModels.size());
    if (free == 0)
        return;
    // Spawning is spread over frames instead of filling the pool at once. With 6 free the range is
    // 1 to 2, the upper bound being excluded, and n never exceeds the free count, so back() below
    // always has an element.
    const int n = free <= 5 ? 1 : Platform::Random::RangeInt(1, free / 2);
    const auto& data = RainFeature::rainSplashData();
    auto transform = camera ? camera->GetTransform() : nullptr;
    for (int k = 0; k < n; ++k) {
        auto model = std::move(m_freeModels.back());
        m_freeModels.pop_back();
        model->leftTime = lifeCycleTime;
        const float x = Platform::Random::Range(-data.widthRange, data.widthRange);
        const float z = Platform::Random::Range(0, data.distanceRange);
        const Vector3 world = transform ? transform->TransformPoint({x, 0, z}) : Vector3{x, 0, z};
        // Only x and z of the transformed point are used, so splashes lie on the plane y = 0
        // whatever the camera's height. The fourth component is a random value that reaches the
        // shader with the position.
        model->pos = {world.x, 0, world.z, Platform::Random::Range(0.4f, 1.0f)};
        model->scale = Platform::Random::Range(0.4f, 1.0f);
        // The slot after the newest splash. It is empty because a free model was available, and
        // free plus live equals the ring size.
        const int tail = (m_head + m_liveCount) % static_cast<int>(m_useModels.size());
        m_useModels[static_cast<std::size_t>(tail)] = std::move(model);
        ++m_liveCount;
    }
}

// Resizing comes first so that the ring and the arrays fit before they are indexed. Ageing
// precedes spawning, so models that expire now can be reused in this frame and new splashes start
// with their full life.
void RainSplashPass::Execute(Platform::ScriptableRenderContext& context, Platform::RenderingData& renderingData) {
    (void)renderingData;
    const auto& data = RainFeature::rainSplashData();
    Resize(data.count < 0                                   ? 0
           : data.count > Platform::Graphics::kMaxInstances ? Platform::Graphics::kMaxInstances
                                                            : data.count);
    Age(Platform::Time::DeltaTime(), data.lifeCycleTime);
    Spawn(data.lifeCycleTime);
    if (m_liveCount > 0)
        Draw(context);
}

void RainSplashPass::Draw(Platform::ScriptableRenderContext& context) {
    const auto& ids = PropertyIds();
    const auto& data = RainFeature::rainSplashData();
    static const std::string kName = kBufferName;
    auto cmd = Platform::CommandBufferPool::Get(kName);
    cmd->Clear();
    const int n = m_liveCount, m = m_flowerCount;
    auto& set = m_models;
    FlowerDataSet* flowers = m > 0 ? &m_flowers : nullptr;
    const Vector3 c = camera ? camera->GetTransform()->GetPosition() : Vector3{};
    int j = 0;
    for (int i = 0; i < n; ++i) {
        const auto& model = Live(i);
        const auto& p = model.pos;
        set.samplePoses[static_cast<std::size_t>(i)] = p;
        const float a = AgeFraction(model, data.lifeCycleTime);
        // Growth is fast at first and then levels off: with a scaleFactor of 1, an age of 0 gives
        // 0, 0.5 gives 0.75 and 1 gives 1. A model scale of 0.8 at half age then makes s 1.2 and
        // its flower 2.4.
        const float g = (1 - (a - 1) * (a - 1)) * m_settings.scaleFactor;
        const Quaternion rotation = FacingAway(p.x - c.x, p.z - c.z);
        const float s = g * 2 * model.scale;
        set.matrices[static_cast<std::size_t>(i)] = Matrix4x4::TRS({p.x, p.y, p.z}, rotation, {s, s, s});
        // Flowers are packed from index 0 with their own counter, because the draw call reads the
        // first m entries without gaps. The bound j < m keeps the writes within the number counted
        // by Age.
        if (model.enableFlower && flowers && j < m) {
            const auto at = static_cast<std::size_t>(j);
            flowers->matrices[at] = Matrix4x4::TRS({p.x, p.y, p.z}, rotation, {2 * s, 2 * s, 2 * s});
            flowers->samplePoses[at] = p;
            // Time since the flower began: started with 0.6 left and now at 0.45, it gives 0.15.
            flowers->times[at] = model.flowerLeftTime - model.leftTime;
            flowers->uvOffsets[at] = model.uv;
            ++j;
        }
    }
    m_splashBlock->Clear();
    m_splashBlock->SetVectorArray(ids.originPos, set.samplePoses.data(), n);
    if (m_mesh && m_rainSplashMaterial)
        Platform::Graphics::DrawMeshInstanced(m_mesh, 0, m_rainSplashMaterial, set.matrices.data(), n, m_splashBlock,
                                              Platform::ShadowCastingMode::Off, false, 0, camera,
                                              Platform::LightProbeUsage::Off);
    if (flowers) {
        m_flowerBlock->Clear();
        m_flowerBlock->SetFloatArray(ids.t, flowers->times.data(), m);
        m_flowerBlock->SetVectorArray(ids.originPos, flowers->samplePoses.data(), m);
        m_flowerBlock->SetVectorArray(ids.uvOffset, flowers->uvOffsets.data(), m);
        // Set on the material and not in the block, since one value serves all flowers of the
        // draw.
        if (m_flowerMaterial)
            m_flowerMaterial->SetFloat(ids.v0, data.initialVelocity);
        if (m_flowerMesh && m_flowerMaterial)
            Platform::Graphics::DrawMeshInstanced(m_flowerMesh, 0, m_flowerMaterial, flowers->matrices.data(), m,
                                                  m_flowerBlock, Platform::ShadowCastingMode::Off, false, 0, camera,
                                                  Platform::LightProbeUsage::Off);
    }
    context.ExecuteCommandBuffer(*cmd);
    Platform::CommandBufferPool::Release(cmd);
}

// Counts capacity and not size, so it reports the memory the arrays hold, not the part used by
// live splashes.
std::size_t RainSplashPass::ArraySetBytes() const {
    return (m_models.matrices.capacity() + m_flowers.matrices.capacity()) * sizeof(Matrix4x4) +
           (m_models.samplePoses.capacity() + m_flowers.samplePoses.capacity() + m_flowers.uvOffsets.capacity()) *
               sizeof(Vector4) +
           m_flowers.times.capacity() * sizeof(float);
}

void LightningPass::Execute(Platform::ScriptableRenderContext& context, Platform::RenderingData& /*renderingData*/) {
    auto cmd = Platform::CommandBufferPool::Get(kSamplerName);
    cmd->Clear();
    cmd->BeginSample(kSamplerName);
    // Mesh and material are read at execution, not when the pass was enqueued; if either is gone
    // by then, the sample is still opened and closed as a pair.
    if (RainFeature::lightningMesh && RainFeature::LightningMat)
        cmd->DrawMesh(RainFeature::lightningMesh, RainFeature::LightningMatrix, *RainFeature::LightningMat, 0, -1);
    cmd->EndSample(kSamplerName);
    context.ExecuteCommandBuffer(*cmd);
    Platform::CommandBufferPool::Release(cmd);
}

void RainFeature::AddRenderPasses(Platform::ScriptableRenderer& renderer, Platform::RenderingData& renderingData) {
    if (rainSplashData().enable) {
        // Created on first need and then kept, because the pass owns the splash pool, which has to
        // last from frame to frame.
        if (!m_splashPass)
            m_splashPass = std::make_shared<RainSplashPass>(Platform::RenderPassEvent::BeforeRenderingTransparents);
        if (auto rain = EnvironmentManager::GetRainAssets()) {
            m_splashPass->camera = renderingData.cameraData.camera;
            m_splashPass->Setup(settings, rain->rainSplash, rain->rainFlower, rain->rainSplashMesh,
                                rain->rainFlowerMesh);
            renderer.EnqueuePass(m_splashPass);
        }
    }
    // Independent of the rain: lightning is enqueued even when splashes are disabled or the rain
    // record is absent.
    if (LightningActive) {
        if (!m_lightningPass)
            m_lightningPass = std::make_shared<LightningPass>(Platform::RenderPassEvent::BeforeRenderingTransparents);
        renderer.EnqueuePass(m_lightningPass);
    }
}

} // namespace Elvora
