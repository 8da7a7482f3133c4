// engine/particles/ParticleLODGroup.h
//
// ParticleLODGroup — one per particle effect: picks a level of detail from the effect's perspective distance to
// the main camera (squared distance times (2 tan(fov / 2) / lodBias)^2, compared with each level's squared
// m_LODDistance; beyond all levels, or with no levels, -1 culls the whole effect) and applies the level's
// authored entries: objects switched on or off, and each emitter's rate over time, burst counts and particle
// limit scaled by the entry's multiplier (a multiplier of about 1, or a rate that is not a constant, restores
// the authored values). Only the main player's effects use level 0 when there are two levels or more. A
// forced level (ForceLOD, clamped to the levels there are) holds until StopForceLOD; the global switch and the
// group's own switch make every evaluation level 0. While hidden, level changes are remembered and applied
// when shown. A new group is the main player's with its own LOD off, evaluated at once (level 0).
// ParticleLODGroupTick — the scene object "ParticleTick" (not saved, kept across scene loads) that exists while
// a group is enabled and re-evaluates the enabled groups round-robin, at most 10 per frame.
// Applying a level allocates nothing: one shared 10-slot burst array serves every emitter.
// Pools: pulse-count arrays by length (cache dropped at 1024) and object-to-emitter maps (dropped above 127).
// Threads: main thread only.
#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/ParticleSystem.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/Camera.h"

namespace Elvora {

enum class ParticleLevel : int { High = 0, Medium = 1, Low = 2, Max = 3 };

using PulseCounts = std::vector<Platform::MinMaxCurve>;

struct EffectLODItemData {
    EffectLODItemData() = default;
    explicit EffectLODItemData(bool enabled)
        : m_Enabled(enabled), m_IsParticle(true), m_RateOverTimeMultiplier(1), m_DefaultRateOverTime(-1.0f) {}
    std::shared_ptr<EffectLODItemData> DeepCopy() const;

    std::uint8_t Indent = 0;
    bool m_Enabled = false;
    bool m_IsParticle = false;
    int m_DefaultMaxParticle = 0;
    float m_RateOverTimeMultiplier = 0;
    std::shared_ptr<Platform::SceneObject> m_RefTransform;
    std::shared_ptr<Platform::ParticleSystem> m_RefParticleSystem;
    Platform::MinMaxCurve m_DefaultRateOverTime;
    std::shared_ptr<PulseCounts> m_DefaultPulseCounts;
};

struct EffectLODData {
    std::vector<std::shared_ptr<EffectLODItemData>> m_EffectLODItemDataList;
    float m_LODDistance = 0;
    float m_ScreenRelativeTransitionHeight = 0;
    std::shared_ptr<EffectLODData> DeepCopy() const;
    bool CheckEmpty() const { return m_EffectLODItemDataList.empty(); }
    void OnBeforeSerialize() {}
    void OnAfterDeserialize() {}
};

class ParticleLODGroup : public Platform::Behaviour {
public:
    static constexpr int CULLED_LEVEL = -1;
    static constexpr int kPulseSlots = 10;

    class ParticlePulseArrayPool {
    public:
        static constexpr int MAX_CACHE_CAPACITY = 1024;
        static ParticlePulseArrayPool& Instance();
        std::shared_ptr<PulseCounts> Allocation(int capacity);
        void Deallocation(std::shared_ptr<PulseCounts> obj);
        int m_TotalCount = 0;
        std::map<std::size_t, std::deque<std::shared_ptr<PulseCounts>>> m_ParticlePulseArrayCache;
    };

    using ParticleMap = std::unordered_map<const Platform::SceneObject*, std::shared_ptr<Platform::ParticleSystem>>;
    class ParticleDictionaryPool {
    public:
        static constexpr int MAX_CACHE_CAPACITY = 128;
        static ParticleDictionaryPool& Instance();
        std::shared_ptr<ParticleMap> Allocation(int capacity);
        void Deallocation(std::shared_ptr<ParticleMap> obj);
        std::deque<std::shared_ptr<ParticleMap>> m_ParticleDataCache;
    };

    static void SetParticleLevel(int particleLevel);
    static void SetDisableLod(bool disableLod) { sDisableLod = disableLod; }
    static float CalculateFOVHalfAngle(float fieldOfView);
    static float CalculatePerspectiveDistance(Platform::Vector3 objectPos, Platform::Vector3 cameraPos,
                                              float fieldOfView, float bias);
    static bool ApplyDataToParticleSystem(const EffectLODItemData* itemData, Platform::ParticleSystem* ps);
    // The enabled groups, in the order they were enabled.
    static const std::vector<std::weak_ptr<ParticleLODGroup>>& EnabledGroups();

    void SetSelfDisableLod(bool disableLod) { m_DisableSelfLod = disableLod; }
    void SetMainPlayer(bool isMainPlayer) { m_IsMainPlayer = isMainPlayer; }
    void ForceLOD(int lodLevel);
    void StopForceLOD() { m_CalculateLodOff = false; }
    void SetRenderVisible(bool vis);
    void SetAlwaysSimulate();
    void UpdateParticleLODGroup(bool isForce);
    void ApplyLODLevel(int newLodLevel, bool replay = false, bool preview = false);
    int CalculateCurrentIndex();
    void GenerateLodData(const void* setting, bool reset);
    void InitLODData(bool) {}
    int CurLodLevel() const { return m_CurLODLevel; }
    bool IsDefaultDataStored() const { return m_IsDefaultDataStored; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    bool m_LimitGroupSize = false;
    float m_CustomGroupSize = 20;
    bool m_DontForceCullingModePause = false;
    std::vector<std::shared_ptr<EffectLODData>> m_LODDataList;
    float LODGroupSize = -1;
    Platform::Vector3 m_WorldReferencePoint{0, 0, 0};
    std::vector<std::shared_ptr<Platform::SceneObject>> m_AllEffectObjects;
    bool m_IsExported = false;
    bool m_CalculateLodOff = false;
    bool m_RenderVisible = true;
    bool m_DisableSelfLod = false;
    bool m_IsDefaultDataStored = false;
    int m_CurLODLevel = CULLED_LEVEL;
    int m_ParticleLevel = 0;
    bool m_IsMainPlayer = false;
    std::shared_ptr<Platform::Camera> m_CurCamera;
    Platform::Vector3 boundsSize{0, 0, 0};

    static inline bool sDisableLod = false;
    static inline bool sEditable = false;
    static inline int sEditLODLevel = -1;

private:
    void ApplyEntry(const EffectLODItemData& item);
    void DeactivateAll();
    // Kept from the first evaluation: the tick reads both positions for every group it visits.
    std::shared_ptr<Platform::Transform> m_selfTransform, m_cameraTransform;
    // Between OnEnable and OnDisable: what the tick asks before it updates a queued group.
    bool m_inEnabledSet = false;
    friend class ParticleLODGroupTick;
};

class ParticleLODGroupTick : public Platform::Behaviour {
public:
    static constexpr int UPDATE_COUNT = 10;
    static constexpr const char* PARTICLE_TICK_TITLE = "ParticleTick";

    // The tick, made with its scene object on first use.
    static std::shared_ptr<ParticleLODGroupTick> Instance();
    // The tick when it exists, else null (nothing is made).
    static std::shared_ptr<ParticleLODGroupTick> Existing();
    void Trigger() {}
    void Update() override { Tick(); }
    // One frame's pass.
    void Tick();
    std::size_t QueueSize() const { return m_fxQueue.size() - m_head; }

private:
    // First in, first out: taken from m_head on; refilled in place so a steady frame allocates nothing.
    std::vector<std::weak_ptr<ParticleLODGroup>> m_fxQueue;
    std::size_t m_head = 0;
};

// The settings asset the editor generates level data from; nothing in the player reads it.
struct ParticleLODGroupSetting {
    int totalLODLevel = 0;
    std::vector<float> lodParticleRateOverTimeMultipliers;
    bool autoApplyToConnectPrefab = false;
    float maxLodGroupSize = 0;
};

// A test component: finds the group on its object when enabled (logging 111) and drives the global switches.
class ParticleTest : public Platform::Behaviour {
public:
    void OnEnable() override;
    void SetParticleLevel() { ParticleLODGroup::SetParticleLevel(level); }
    void SetDisableLod() { ParticleLODGroup::SetDisableLod(disable); }
    void GenerateLod() {}

    int level = 0;
    bool disable = false;
    std::shared_ptr<ParticleLODGroup> group;
};

} // namespace Elvora
