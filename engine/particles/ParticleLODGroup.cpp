/*
 * Chooses a detail level for a particle effect from its distance to the camera and writes that
 * level's settings into its emitters. Enabled groups are listed in one shared state object, which
 * also owns the burst scratch array and the pools. OnEnable lists the group and makes sure a tick
 * exists; the tick queues a copy of the list and calls UpdateParticleLODGroup for a few groups per
 * pass. Control then runs through CalculateCurrentIndex, ApplyLODLevel and ApplyEntry. Nothing is
 * locked, so calls must stay on one thread.
 */
#include "engine/particles/ParticleLODGroup.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/engine/QualitySettings.h"
#include "platform/engine/Transform.h"
#include "platform/log/Log.h"
#include "platform/process/ProcessReset.h"

namespace Elvora {

using namespace Platform;

namespace {

// Groups and the tick are held weakly, so this state does not keep a destroyed effect alive;
// readers must lock a pointer and handle null.
struct Shared {
    std::vector<std::weak_ptr<ParticleLODGroup>> enabled;
    std::array<ParticleBurst, ParticleLODGroup::kPulseSlots> pulses{};
    std::weak_ptr<ParticleLODGroupTick> tick;
    ParticleLODGroup::ParticlePulseArrayPool pulsePool;
    ParticleLODGroup::ParticleDictionaryPool mapPool;
};

Shared& S() {
    static Shared shared;
    return shared;
}

// Registration is a side effect of initialising this constant. The three switches live outside
// Shared, so replacing Shared does not reset them.
[[maybe_unused]] const bool kResetRegistered =
    ProcessReset::Register(ProcessReset::Layer::Engine, "ParticleLODGroup", [] {
        S() = Shared();
        ParticleLODGroup::sDisableLod = false;
        ParticleLODGroup::sEditable = false;
        ParticleLODGroup::sEditLODLevel = -1;
    });

// Inside one tick pass the camera does not move: its position is read once for every group sharing it.
struct TickCamera {
    bool inTick = false;
    const Transform* camera = nullptr;
    Vector3 position{};
};
TickCamera g_tickCamera;

Vector3 CameraPosition(const std::shared_ptr<Transform>& camera) {
    if (!camera)
        return {};
    auto& cache = g_tickCamera;
    if (cache.inTick && cache.camera == camera.get())
        return cache.position;
    const Vector3 position = camera->GetPosition();
    if (cache.inTick) {
        cache.camera = camera.get();
        cache.position = position;
    }
    return position;
}

// True when m is 1 within the float comparison the engine uses.
bool ApproximatelyOne(float m) {
    const float tolerance = std::max(0.000001f * std::max(std::fabs(m), 1.0f), std::numeric_limits<float>::min() * 8);
    return std::fabs(1 - m) < tolerance;
}

} // namespace

// The pulse counts are cloned, but the particle system is shared with the source. Indent and
// m_RefTransform keep their defaults, and the constructor sets m_IsParticle to true.
std::shared_ptr<EffectLODItemData> EffectLODItemData::DeepCopy() const {
    auto copy = std::make_shared<EffectLODItemData>(m_Enabled);
    copy->m_RefParticleSystem = m_RefParticleSystem;
    copy->m_RateOverTimeMultiplier = m_RateOverTimeMultiplier;
    copy->m_DefaultRateOverTime = m_DefaultRateOverTime;
    if (m_DefaultPulseCounts)
        copy->m_DefaultPulseCounts = std::make_shared<PulseCounts>(*m_DefaultPulseCounts);
    copy->m_DefaultMaxParticle = m_DefaultMaxParticle;
    return copy;
}

std::shared_ptr<EffectLODData> EffectLODData::DeepCopy() const {
    auto copy = std::make_shared<EffectLODData>();
    copy->m_LODDistance = m_LODDistance;
    copy->m_ScreenRelativeTransitionHeight = m_ScreenRelativeTransitionHeight;
    // Copies the list of pointers, so both levels refer to the same entries and a change to an
    // entry shows in both.
    copy->m_EffectLODItemDataList = m_EffectLODItemDataList;
    return copy;
}

// ---- pools ----

ParticleLODGroup::ParticlePulseArrayPool& ParticleLODGroup::ParticlePulseArrayPool::Instance() {
    return S().pulsePool;
}

// A reused array keeps the values it was returned with, so the caller has to fill it. m_TotalCount
// counts arrays waiting in the cache, not those handed out.
std::shared_ptr<PulseCounts> ParticleLODGroup::ParticlePulseArrayPool::Allocation(int capacity) {
    if (capacity < 1)
        return nullptr;
    auto& queue = m_ParticlePulseArrayCache[static_cast<std::size_t>(capacity)];
    if (queue.empty())
        return std::make_shared<PulseCounts>(static_cast<std::size_t>(capacity));
    auto array = std::move(queue.front());
    queue.pop_front();
    --m_TotalCount;
    return array;
}

void ParticleLODGroup::ParticlePulseArrayPool::Deallocation(std::shared_ptr<PulseCounts> obj) {
    if (!obj)
        return;
    m_ParticlePulseArrayCache[obj->size()].push_back(std::move(obj));
    // The cap covers all lengths together: the 1024th cached array empties the whole cache, itself
    // included.
    if (++m_TotalCount >= MAX_CACHE_CAPACITY) {
        m_ParticlePulseArrayCache.clear();
        m_TotalCount = 0;
    }
}

ParticleLODGroup::ParticleDictionaryPool& ParticleLODGroup::ParticleDictionaryPool::Instance() {
    return S().mapPool;
}

std::shared_ptr<ParticleLODGroup::ParticleMap> ParticleLODGroup::ParticleDictionaryPool::Allocation(int capacity) {
    if (!m_ParticleDataCache.empty()) {
        auto map = std::move(m_ParticleDataCache.front());
        m_ParticleDataCache.pop_front();
        map->clear();
        return map;
    }
    auto map = std::make_shared<ParticleMap>();
    map->reserve(static_cast<std::size_t>(std::max(0, capacity)));
    return map;
}

void ParticleLODGroup::ParticleDictionaryPool::Deallocation(std::shared_ptr<ParticleMap> obj) {
    if (!obj)
        return;
    // Clearing here drops the references to emitters at once instead of holding them while the map
    // waits in the cache.
    obj->clear();
    m_ParticleDataCache.push_back(std::move(obj));
    if (m_ParticleDataCache.size() > MAX_CACHE_CAPACITY - 1)
        m_ParticleDataCache.clear();
}

// ---- group ----

const std::vector<std::weak_ptr<ParticleLODGroup>>& ParticleLODGroup::EnabledGroups() {
    return S().enabled;
}

void ParticleLODGroup::SetParticleLevel(int particleLevel) {
    for (const auto& weak : S().enabled) {
        if (auto group = weak.lock()) {
            group->m_ParticleLevel = particleLevel;
            group->ApplyLODLevel(group->m_CurLODLevel);
        }
    }
}

float ParticleLODGroup::CalculateFOVHalfAngle(float fieldOfView) {
    return std::tan(fieldOfView * 0.017453292f * 0.5f);
}

// Stays squared to save a square root. At 3 units, 90 degrees and bias 1 the scale is 2 and the
// result 9 x 4 = 36; bias 2 gives 9, so detailed levels reach further out.
float ParticleLODGroup::CalculatePerspectiveDistance(Vector3 objectPos, Vector3 cameraPos, float fieldOfView,
                                                     float bias) {
    const Vector3 d = objectPos - cameraPos;
    const float scale = 2 * CalculateFOVHalfAngle(fieldOfView) / bias;
    return (d.x * d.x + d.y * d.y + d.z * d.z) * scale * scale;
}

bool ParticleLODGroup::ApplyDataToParticleSystem(const EffectLODItemData* itemData, ParticleSystem* ps) {
    if (!itemData || !ps)
        return false;
    ps->emission().rateOverTime = itemData->m_DefaultRateOverTime;
    ps->emission().rateOverTimeMultiplier = itemData->m_RateOverTimeMultiplier;
    return true;
}

// The flags go first because the evaluation reads them: with LOD disabled CalculateCurrentIndex
// gives 0, which differs from the initial -1 and gets applied.
void ParticleLODGroup::Awake() {
    m_IsMainPlayer = true;
    m_DisableSelfLod = true;
    UpdateParticleLODGroup(true);
}

void ParticleLODGroup::OnEnable() {
    auto self = std::static_pointer_cast<ParticleLODGroup>(shared_from_this());
    auto& enabled = S().enabled;
    if (std::none_of(enabled.begin(), enabled.end(), [&](const auto& w) { return w.lock() == self; }))
        enabled.push_back(self);
    m_inEnabledSet = true;
    ParticleLODGroupTick::Instance();
}

// The tick's queue may still hold this group, so the flag, not the list, stops a pending update.
void ParticleLODGroup::OnDisable() {
    m_inEnabledSet = false;
    std::erase_if(S().enabled, [this](const auto& w) {
        auto p = w.lock();
        return !p || p.get() == this;
    });
}

void ParticleLODGroup::OnDestroy() {
    // Moving the pointer leaves the entry's own one null, so an entry shared by two levels returns
    // its array to the pool once.
    for (const auto& level : m_LODDataList)
        if (level)
            for (const auto& item : level->m_EffectLODItemDataList)
                if (item)
                    ParticlePulseArrayPool::Instance().Deallocation(std::move(item->m_DefaultPulseCounts));
}

void ParticleLODGroup::ForceLOD(int lodLevel) {
    m_CalculateLodOff = true;
    const int n = static_cast<int>(m_LODDataList.size());
    // With three levels 7 becomes 2 and -4 becomes 0, so no request can cull an effect that has
    // levels.
    const int level = n < 1 ? CULLED_LEVEL : std::clamp(lodLevel, 0, n - 1);
    if (level != m_CurLODLevel)
        ApplyLODLevel(level);
}

void ParticleLODGroup::SetRenderVisible(bool vis) {
    // Set before ApplyLODLevel, which returns early while the flag is false. Hiding leaves
    // m_CurLODLevel alone, so showing can apply it.
    m_RenderVisible = vis;
    if (!vis)
        DeactivateAll();
    else
        ApplyLODLevel(m_CurLODLevel);
}

void ParticleLODGroup::SetAlwaysSimulate() {
    auto owner = GetSceneObject();
    if (!owner)
        return;
    for (const auto& ps : owner->GetComponentsInChildren<ParticleSystem>(false))
        ps->SetCullingMode(ParticleSystemCullingMode::AlwaysSimulate);
}

int ParticleLODGroup::CalculateCurrentIndex() {
    if (!IsAlive(m_CurCamera)) {
        m_CurCamera = Camera::Main();
        m_cameraTransform = m_CurCamera ? m_CurCamera->GetTransform() : nullptr;
    }
    if (!m_CurCamera)
        return 0;
    // Tested before the forced level, so disabling LOD overrides ForceLOD.
    if (sDisableLod || m_DisableSelfLod)
        return 0;
    if (m_CalculateLodOff)
        return m_CurLODLevel;
    const int n = static_cast<int>(m_LODDataList.size());
    if (n < 1)
        return CULLED_LEVEL;
    if (!m_selfTransform)
        m_selfTransform = GetTransform();
    // The field of view and bias rarely change between groups: the tangent is taken again only when they do.
    static float lastFov = -1, lastBias = 0, lastScale = 0;
    const float fov = m_CurCamera->FieldOfView();
    const float bias = QualitySettings::lodBias();
    if (fov != lastFov || bias != lastBias) {
        lastFov = fov;
        lastBias = bias;
        lastScale = 2 * CalculateFOVHalfAngle(fov) / bias;
    }
    const Vector3 delta =
        (m_selfTransform ? m_selfTransform->GetPosition() : Vector3{}) - CameraPosition(m_cameraTransform);
    const float d = (delta.x * delta.x + delta.y * delta.y + delta.z * delta.z) * lastScale * lastScale;
    int result = CULLED_LEVEL;
    for (int i = 0; i < n; ++i) {
        const auto& level = m_LODDataList[static_cast<std::size_t>(i)];
        // The first match wins, so levels must be ordered by rising distance. With limits 16, 64
        // and 144 and a scale of 2, an effect 3 units away has d = 36 and gets level 1; d = 64
        // still does.
        if (level && d <= level->m_LODDistance) {
            result = i;
            break;
        }
    }
    // Culling (-1) is unaffected, and an effect with a single level keeps 0.
    if (n >= 2 && !m_IsMainPlayer && result == 0)
        result = 1;
    return result;
}

void ParticleLODGroup::UpdateParticleLODGroup(bool isForce) {
    if (!m_RenderVisible)
        return;
    const int level = CalculateCurrentIndex();
    // With m_CalculateLodOff set, the two levels differ only when LOD is disabled or there is no
    // camera; an unforced update then leaves the held level alone unless it is culled.
    if (level != m_CurLODLevel && (m_CurLODLevel < 0 || isForce || !m_CalculateLodOff))
        ApplyLODLevel(level);
}

void ParticleLODGroup::DeactivateAll() {
    for (const auto& object : m_AllEffectObjects)
        if (IsAlive(object))
            object->SetActive(false);
}

void ParticleLODGroup::ApplyLODLevel(int newLodLevel, bool, bool) {
    // Recorded before the early returns, so a hidden group, or one whose list is still empty,
    // keeps its level for later.
    m_CurLODLevel = newLodLevel;
    if (!m_RenderVisible)
        return;
    // Has to precede the range check, which would drop -1 without switching anything off.
    if (newLodLevel == CULLED_LEVEL) {
        DeactivateAll();
        return;
    }
    if (newLodLevel < 0 || newLodLevel >= static_cast<int>(m_LODDataList.size()))
        return;
    const auto& level = m_LODDataList[static_cast<std::size_t>(newLodLevel)];
    if (!level)
        return;
    for (const auto& item : level->m_EffectLODItemDataList)
        if (item && item->m_RefParticleSystem)
            ApplyEntry(*item);
}

// Scaling starts from the authored defaults, not from the emitter's present values, so repeated
// level changes do not compound: 20 at 0.5 is 10 each time.
void ParticleLODGroup::ApplyEntry(const EffectLODItemData& item) {
    if (item.m_IsParticle) {
        auto& ps = *item.m_RefParticleSystem;
        auto& emission = ps.emission();
        auto& pulses = S().pulses;
        const int n = emission.GetBursts(pulses.data(), kPulseSlots);
        const float m = item.m_RateOverTimeMultiplier;
        const PulseCounts* defaults = item.m_DefaultPulseCounts.get();
        auto defaultAt = [&](int i) -> const MinMaxCurve* {
            return defaults && i < static_cast<int>(defaults->size()) ? &(*defaults)[static_cast<std::size_t>(i)]
                                                                      : nullptr;
        };
        // Tests the emitter's present rate, not the authored one, so an emitter now running on a
        // curve goes to the restoring branch.
        if (!ApproximatelyOne(m) && emission.rateOverTime.mode == ParticleSystemCurveMode::Constant) {
            emission.rateOverTime = MinMaxCurve(item.m_DefaultRateOverTime.constant * m);
            // 9 at 0.5 gives 4, 1 at 0.5 is raised from 0 to 1, and an authored 0 stays 0.
            ps.SetMaxParticles(item.m_DefaultMaxParticle == 0
                                   ? 0
                                   : std::max(1, static_cast<int>(std::floor(m * item.m_DefaultMaxParticle))));
            for (int i = 0; i < n; ++i) {
                auto& count = pulses[static_cast<std::size_t>(i)].count;
                const MinMaxCurve* def = defaultAt(i);
                if (count.mode != ParticleSystemCurveMode::Constant || !def)
                    continue;
                // A scaled burst keeps a count of at least one: 3 at 0.2 is 0.6 and becomes 1. An
                // authored 0 stays 0.
                count.constant = def->constant == 0 ? 0 : std::max(def->constant * m, 1.0f);
            }
        } else {
            emission.rateOverTime = item.m_DefaultRateOverTime;
            for (int i = 0; i < n; ++i)
                if (const MinMaxCurve* def = defaultAt(i))
                    pulses[static_cast<std::size_t>(i)].count = *def;
            ps.SetMaxParticles(item.m_DefaultMaxParticle);
        }
        emission.SetBursts(pulses.data(), n);
    }
    // Runs for entries that are not particles too, and after the emission is set, so an object
    // switched on already has its new values.
    if (IsAlive(item.m_RefTransform))
        item.m_RefTransform->SetActive(item.m_Enabled);
}

void ParticleLODGroup::GenerateLodData(const void*, bool reset) {
    if (reset)
        m_LODDataList.clear();
}

// ---- tick ----

std::shared_ptr<ParticleLODGroupTick> ParticleLODGroupTick::Existing() {
    auto tick = S().tick.lock();
    return IsAlive(tick) ? tick : nullptr;
}

std::shared_ptr<ParticleLODGroupTick> ParticleLODGroupTick::Instance() {
    if (auto tick = Existing())
        return tick;
    auto object = SceneObject::Create(PARTICLE_TICK_TITLE);
    object->SetHideFlags(HideFlags::DontSave);
    Object::DontDestroyOnLoad(object);
    auto tick = object->AddComponent<ParticleLODGroupTick>();
    S().tick = tick;
    return tick;
}

void ParticleLODGroupTick::Tick() {
    auto& enabled = S().enabled;
    if (enabled.empty()) {
        // Forgotten first, so a group enabled before the object is gone gets a fresh tick from
        // Instance().
        S().tick.reset();
        Object::Destroy(GetSceneObject());
    }
    // The queue is a copy, so groups can be enabled or disabled during a pass without disturbing
    // it; a newly enabled one waits for the next refill.
    if (QueueSize() == 0) {
        m_fxQueue.clear();
        m_head = 0;
        m_fxQueue.insert(m_fxQueue.end(), enabled.begin(), enabled.end());
    }
    g_tickCamera = {true, nullptr, {}};
    // The destructor ends the pass on every way out, so no later call sees a stale camera
    // position.
    struct EndPass {
        ~EndPass() { g_tickCamera = {}; }
    } endPass;
    // Expired or disabled groups use up a step too. A short remainder is not topped up: 25 groups
    // take passes of 10, 10 and 5.
    for (int i = 0; i < UPDATE_COUNT && m_head < m_fxQueue.size(); ++i) {
        auto group = m_fxQueue[m_head++].lock();
        if (group && group->m_inEnabledSet && !group->IsDestroyed())
            group->UpdateParticleLODGroup(true);
    }
}

void ParticleTest::OnEnable() {
    group = GetComponent<ParticleLODGroup>();
    Log::Info("111");
}

} // namespace Elvora
