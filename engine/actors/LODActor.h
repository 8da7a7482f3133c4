// engine/actors/LODActor.h
//
// LODActor — an actor whose asset has levels of detail. On the worker it picks the shown level from the
// perspective-corrected squared distance of its reference point (LODModule), cross-fades between the old and the
// new level over _FadeTimeScale seconds (both shown meanwhile), starts a switch only once the assets of both are
// ready, and retains the assets of the levels whose load window holds the distance measured from the player (or
// camera), releasing the others; a shown level is never released by distance. At most 8 levels.
// LODModule — the layer's level metric: |p - camera|² x (2h / bias)², h the tangent of half the vertical field
// of view of the last culling update; k levels with a metric at or beyond their switch distance select level k
// (mask 1 << k, the bit past the last level meaning nothing shown).
// LODCullRecord — the culling post-pass's hot copy of one level actor, kept by the actor manager in contiguous
// blocks (LODCullRecords, by member within each block of four) beside the actor's render entity's IsVisible(): the
// reference point and two metric windows [low, high) within which the actor's post-pass would change nothing in its
// present state (the camera metric's for the level choice, read only while the entity is shown; the player's for the
// level assets). Any change of that state outside the pass empties the windows, so the next pass runs the actor's own
// work and takes a new record. The blocks keep the windows as squared distances at the pass's metric scale, exactly
// equivalent (a new scale drops every record). A cross-fade under way keeps its record too: it holds at any camera
// metric and is marked fading, and the pass adds each step to the fade time kept beside the mark (the actor's own sum)
// for as long as that keeps it below 1; the actor takes the time back before its own pass or when its record drops.
// Threads: worker only.
#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/actors/Actor.h"

namespace ElvoraEngine {

struct LODValue {
    bool isVisible = false;
    std::uint8_t indexMask = 0;
    float distance = 0;
    float loadDistance = 0;
    float unloadDistance = 0;
};

// One culling update's inputs to the level passes, read once per update rather than once per actor.
struct LODPass {
    Platform::Vector3 cameraPos;
    Platform::Vector3 computePos;
    float deltaTime = 0;
    float scale = 0;         // LODModule::ScreenPercentScale() of the update
    float animationStep = 0; // deltaTime / _FadeTimeScale
    // The inputs of this moment for the given positions and time step.
    static LODPass Make(Platform::Vector3 cameraPos, Platform::Vector3 computePos, float deltaTime);
};

struct LODCullRecord {
    Platform::Vector3 reference;
    float selectLow, selectHigh;
    float assetLow, assetHigh;
    bool fading = false; // a cross-fade runs, its time in [0, 1)
    float fadeTime = 0;  // the actor's fade time while fading

    // Whether the post-pass leaves the actor as it is at these metrics.
    bool Holds(float cameraMetric, float computeMetric, bool shown) const {
        const bool assets = (computeMetric >= assetLow) & (computeMetric < assetHigh);
        const bool select = (cameraMetric >= selectLow) & (cameraMetric < selectHigh);
        return assets & (select | !shown);
    }
    // Whether a shown fading actor's cross-fade, at `fadeTime`, only adds `step` to it (the sum in `next`).
    static bool FadeGoesOn(float fadeTime, float step, float& next) {
        next = fadeTime + step;
        return step > 0 && !(next >= 1);
    }
    // A record that never holds.
    static LODCullRecord Dropped(Platform::Vector3 reference) {
        constexpr float inf = std::numeric_limits<float>::infinity();
        return {reference, inf, -inf, inf, -inf};
    }
};

// The records of a pass list, four to a block and by member within it (the four x, then the four y, ...), so that
// a pass reads them four at a time from one stream; the fading marks one bit each, and a fading record's fade time
// (stepped here, not in the scattered actor, until the actor's own pass or a drop takes it back) one float. The windows
// are kept as squared distances for the scale of the records (SetScale): d >= LODModule::SquaredBound(w, scale) exactly
// when the metric of d is at or past w, so a pass compares squared distances without the metric's two multiplies. A new
// scale drops every record.
class LODCullRecords {
public:
    enum Member : std::size_t { kX, kY, kZ, kSelectLow, kSelectHigh, kAssetLow, kAssetHigh, kMembers };
    static constexpr std::size_t kBlock = 4 * kMembers; // floats per block

    std::size_t Size() const { return m_Size; }
    // The block holding record i: member m of record i + j (i a multiple of four) at [m * 4 + j].
    const float* Block(std::size_t i) const { return m_Blocks.data() + i / 4 * kBlock; }
    float Get(std::size_t i, Member member) const { return m_Blocks[At(i, member)]; }
    // Whether record i holds at these squared distances from the camera and the player.
    bool Holds(std::size_t i, float cameraSquared, float computeSquared, bool shown) const {
        // Bitwise on 0/1 values, so the four compares need no branch.
        const unsigned assets = static_cast<unsigned>(computeSquared >= Get(i, kAssetLow)) &
                                static_cast<unsigned>(computeSquared < Get(i, kAssetHigh));
        const unsigned select = static_cast<unsigned>(cameraSquared >= Get(i, kSelectLow)) &
                                static_cast<unsigned>(cameraSquared < Get(i, kSelectHigh));
        return (assets & (select | static_cast<unsigned>(!shown))) != 0;
    }
    // Bit i % 64 of word i / 64: record i is fading.
    const std::uint64_t* Fading() const { return m_Fading.data(); }
    bool IsFading(std::size_t i) const { return (m_Fading[i >> 6] >> (i & 63)) & 1; }
    float& FadeTime(std::size_t i) { return m_FadeTimes[i]; }
    float FadeTime(std::size_t i) const { return m_FadeTimes[i]; }
    float Scale() const { return m_Scale; }
    // Takes the metric scale of a pass; a different one (bit for bit) drops every record.
    void SetScale(float scale);
    void Push(const LODCullRecord& record) {
        Grow();
        Set(m_Size++, record);
    }
    // A record that never holds, at the reference point.
    void PushDropped(Platform::Vector3 reference) {
        Grow();
        const float at[] = {reference.x, reference.y, reference.z};
        for (std::size_t m = kX; m <= kZ; ++m)
            m_Blocks[At(m_Size, static_cast<Member>(m))] = at[m];
        Drop(m_Size++);
    }
    void Set(std::size_t i, const LODCullRecord& record);
    void Drop(std::size_t i);
    // The last record takes the place of the one at `at`.
    void MoveLastTo(std::size_t at) {
        const std::size_t last = m_Size - 1;
        for (std::size_t m = 0; m < kMembers; ++m)
            m_Blocks[At(at, static_cast<Member>(m))] = m_Blocks[At(last, static_cast<Member>(m))];
        SetFading(at, IsFading(last));
        SetFading(last, false);
        m_FadeTimes[at] = m_FadeTimes[last];
        m_FadeTimes.pop_back();
        m_Size = last;
        if (m_Size % 4 == 0)
            m_Blocks.resize(m_Size / 4 * kBlock);
        if (m_Size % 64 == 0)
            m_Fading.pop_back();
    }
    void Clear() {
        m_Blocks.clear();
        m_Fading.clear();
        m_FadeTimes.clear();
        m_Size = 0;
    }

private:
    static std::size_t At(std::size_t i, Member member) { return i / 4 * kBlock + member * 4 + i % 4; }
    void Grow() {
        if (m_Size % 4 == 0)
            m_Blocks.resize(m_Blocks.size() + kBlock, 0);
        if (m_Size % 64 == 0)
            m_Fading.push_back(0);
        m_FadeTimes.push_back(0);
    }
    void SetFading(std::size_t i, bool fading) {
        const std::uint64_t bit = std::uint64_t{1} << (i & 63);
        m_Fading[i >> 6] = fading ? m_Fading[i >> 6] | bit : m_Fading[i >> 6] & ~bit;
    }

    std::vector<float> m_Blocks;
    std::vector<std::uint64_t> m_Fading;
    std::vector<float> m_FadeTimes;
    std::size_t m_Size = 0;
    float m_Scale = 0;         // no pass yet: every record drops
    float m_InfinityBound = 0; // the bound of an open window's end at m_Scale (the longest search)
};

enum class AnimatedFade : std::int32_t { kNode = 0, kFade = 1 };

class LODModule {
public:
    static float CalculatePerspectiveDistance(Platform::Vector3 objectPos, Platform::Vector3 cameraPos, float lodBias);
    static float CalculateScreenPercent(Platform::Vector3 objectPos, Platform::Vector3 cameraPos);
    // The screen-percent metric in two steps, for loops over many objects: the scale (from the half angle and the
    // global level-of-detail bias, read once), then each object's metric with it (the same value
    // CalculateScreenPercent gives while neither changes).
    static float ScreenPercentScale();
    static float ScaledPerspectiveDistance(Platform::Vector3 objectPos, Platform::Vector3 cameraPos, float scale) {
        const Platform::Vector3 d = objectPos - cameraPos;
        return (d.x * d.x + d.y * d.y + d.z * d.z) * scale * scale;
    }
    // The smallest squared distance d whose metric (d * scale * scale, as above) is at or past `bound`, for a
    // positive finite scale: the metric never falls as d grows, so `metric >= bound` is `d >= SquaredBound(bound)`
    // bit for bit (-inf where every distance's metric is, NaN where none is).
    static float SquaredBound(float bound, float scale);
    // The level mask a metric selects (k levels at or past their switch distance: 1 << k), k in nIndex.
    static std::uint32_t IndexOfMetric(float metric, const std::vector<LODValue>& lodValues, int& nIndex) {
        int k = 0;
        for (const auto& value : lodValues)
            k += metric >= value.distance;
        nIndex = k;
        return 1u << k;
    }
    static std::uint32_t CalculateCurIndex(Platform::Vector3 objectPos, Platform::Vector3 cameraPos,
                                           const std::vector<LODValue>& lodValues, int& nIndex);
    // The tangent of half the vertical field of view the metric uses (set by each culling update).
    static inline std::atomic<float> s_HalfAngle{0.57735026f};
};

class LODActor : public Actor {
public:
    static constexpr float kNoFade = -std::numeric_limits<float>::max();

    LODActor(std::uint32_t guid, std::shared_ptr<Manifest> manifest);

    void OnAwake() override;
    void SetDirty() override;
    void OnPreLOD(Platform::Vector3 cameraPos, Platform::Vector3 computePos, float deltaTime) final;
    void OnPostLOD(Platform::Vector3 cameraPos, Platform::Vector3 computePos, float deltaTime) final;
    // The passes with the update's inputs taken once (what OnPreLOD and OnPostLOD do).
    void PreLOD(const LODPass& pass) {
        if (m_IsPreLOD)
            UpdateLOD(pass, false);
    }
    void PostLOD(const LODPass& pass);
    void OnAssetStandby(std::uint8_t lodIndex) override;
    void OnShadowAssetStandby() override;

    void InitLODValues(Platform::Vector3 referencePoint, std::vector<LODValue> values);
    // The level values for a world size and switch heights with the current biases.
    static std::vector<LODValue> MakeLODValues(float worldSize, const std::vector<float>& heights);

    void UpdateLOD(Platform::Vector3 cameraPos, Platform::Vector3 computePos, float deltaTime, bool bForce);
    void UpdateLOD(const LODPass& pass, bool bForce);
    void UpdateAssetDistance(Platform::Vector3 computePos);
    // Retains the levels whose load window holds the metric and releases the others (shown levels stay).
    void UpdateAssetMetric(float metric);
    bool IsAssetsReady(std::uint32_t nShowMask) const;
    void CheckRequestAssets(std::size_t lodIndex);
    void Retain(std::size_t lodIndex);
    void Release(std::size_t lodIndex);
    void SetLODVisible(std::uint32_t mask);
    void SetLODSwitchFadeState(std::size_t lodIndex, FadeState fadeState);
    std::uint32_t CalculateFadeAndIndex(Platform::Vector3 cameraPos, float deltaTime, bool& bForce);
    void CalculateAnimatedCrossFade(float animationStep, std::uint32_t lodMask, bool& bForce);

    // The culling record of the present state; the player's metric of this moment picks, for each level that is
    // not retained, the side of its load window the record keeps.
    LODCullRecord CullRecord(float computeMetric) const;
    // The manager's record (if any) no longer holds: the state it was taken from changed (the fade time comes back).
    void DropCullRecord();

    bool IsPreLOD() const { return m_IsPreLOD; }
    std::uint32_t ActivedLODMask() const { return m_ActivedLODMask; }
    AnimatedFade Fade() const { return m_Fade; }
    // The fade time, also while the manager's record steps it.
    float FadeTime() const;
    Platform::Vector3 WorldReferencePoint() const { return m_WorldReferencePoint; }
    const std::vector<LODValue>& LODValues() const { return m_LODValues; }
    std::uint8_t ReqLODMask() const { return m_ReqLODMask; }

    bool m_IsPreLOD = false;
    std::uint32_t m_ActivedLODMask = 0;
    AnimatedFade m_Fade = AnimatedFade::kNode;
    float m_FadeTime = kNoFade;
    Platform::Vector3 m_WorldReferencePoint{};
    std::vector<LODValue> m_LODValues;
    std::uint8_t m_ReqLODMask = 0;
    std::uint32_t m_RetainedMask = 0; // levels the entities were asked to retain and not asked to release since
    static constexpr std::size_t kNoCullRecord = static_cast<std::size_t>(-1);
    std::size_t m_CullRecord = kNoCullRecord; // the place of its record in the manager's post-pass (manager)

private:
    // The level group switches without a cross-fade (fade mode 0): the cross-fade and the record agree on it.
    bool FadesInstantly() const {
        return manifest && manifest->lodGroupValue && manifest->lodGroupValue->fadeMode == 0;
    }
};

} // namespace ElvoraEngine
