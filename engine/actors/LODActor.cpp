/*
 * Chooses which level of detail an actor shows, cross-fades between levels and keeps the assets of
 * nearby levels retained. Everything is driven by one metric, the squared distance to the
 * reference point times the square of a scale, so it compares directly with the squared distances
 * in the level table. An update picks a level by the camera position, moves the fade on, tells the
 * scene and render entities, then retains or releases hidden levels by the compute position.
 * Culling records hold the ranges in which that update would change nothing, so whatever alters
 * the state behind a record drops it first.
 */
#include "engine/actors/LODActor.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "engine/actors/ActorManager.h"
#include "engine/core/Time.h"

namespace ElvoraEngine {

float LODModule::CalculatePerspectiveDistance(Platform::Vector3 objectPos, Platform::Vector3 cameraPos, float lodBias) {
    return ScaledPerspectiveDistance(objectPos, cameraPos, 2 * s_HalfAngle.load(std::memory_order_relaxed) / lodBias);
}

// The load bias divides the scale, so a bias of 2 halves it and quarters the metric, and finer
// levels stay selected farther out.
float LODModule::ScreenPercentScale() {
    return 2 * s_HalfAngle.load(std::memory_order_relaxed) / GlobalDefine::_LODBias.load(std::memory_order_relaxed);
}

float LODModule::CalculateScreenPercent(Platform::Vector3 objectPos, Platform::Vector3 cameraPos) {
    return ScaledPerspectiveDistance(objectPos, cameraPos, ScreenPercentScale());
}

std::uint32_t LODModule::CalculateCurIndex(Platform::Vector3 objectPos, Platform::Vector3 cameraPos,
                                           const std::vector<LODValue>& lodValues, int& nIndex) {
    return IndexOfMetric(CalculateScreenPercent(objectPos, cameraPos), lodValues, nIndex);
}

// Turns a bound on the metric into the same bound on the plain squared distance, so a window test
// needs no scaling. With scale 2, a bound of 400 gives 100, because 100 * 2 * 2 reaches 400 and
// the next smaller float must not. Rounding is settled by trying the multiplication itself, which
// makes the result exact and not merely close.
float LODModule::SquaredBound(float bound, float scale) {
    // NaN fails every comparison, so a window with such an end never holds.
    if (std::isnan(bound))
        return std::numeric_limits<float>::quiet_NaN();
    // No squared distance is negative, so a bound of zero or less is reached by all of them.
    if (bound <= 0)
        return -std::numeric_limits<float>::infinity();
    // The least non-negative float (as bits, ordered like the values) whose metric reaches the bound: the metric of
    // 0 does not, that of +inf does. The quotient is within a unit or two in the last place: walk from there, and
    // search the bits where it is not.
    const auto reaches = [bound, scale](std::uint32_t bits) {
        return std::bit_cast<float>(bits) * scale * scale >= bound;
    };
    constexpr std::uint32_t kInfinity = 0x7f800000;
    const float guess = bound / scale / scale;
    // An infinite, NaN or underflowed quotient is no starting point for the walk and goes straight
    // to the bit search.
    if (guess > 0 && guess <= std::numeric_limits<float>::max()) {
        constexpr int kSteps = 4;
        std::uint32_t bits = std::bit_cast<std::uint32_t>(guess);
        if (reaches(bits)) {
            // Stepping down cannot pass below the bits of zero: the metric of 0 is 0, which never
            // reaches a positive bound, so the loop returns there at the latest.
            for (int k = 0; k < kSteps; ++k, --bits)
                if (!reaches(bits - 1))
                    return std::bit_cast<float>(bits);
        } else {
            for (int k = 0; k < kSteps && bits < kInfinity; ++k)
                if (reaches(++bits))
                    return std::bit_cast<float>(bits);
        }
    }
    // Throughout the search `below` does not reach the bound and `above` does, so when they are
    // neighbours `above` is the answer. The range takes about 31 halvings.
    std::uint32_t below = 0, above = kInfinity;
    while (above - below > 1) {
        const std::uint32_t mid = below + (above - below) / 2;
        (reaches(mid) ? above : below) = mid;
    }
    return std::bit_cast<float>(above);
}

// The stored windows are squared distances at the old scale, so a new scale voids them all.
// Comparing bits lets a NaN scale equal itself, where a float comparison would drop every record
// on each call.
void LODCullRecords::SetScale(float scale) {
    if (std::bit_cast<std::uint32_t>(scale) == std::bit_cast<std::uint32_t>(m_Scale))
        return;
    m_Scale = scale;
    // An infinite end is common in records and its quotient is infinite too, which would mean a
    // full bit search each time, so its bound is found once per scale.
    m_InfinityBound = LODModule::SquaredBound(std::numeric_limits<float>::infinity(), scale);
    for (std::size_t i = 0; i < m_Size; ++i)
        Drop(i);
}

// Converts a record from metric units to squared distances. Windows are half open, and both ends
// use the least distance that reaches the bound, so membership is unchanged: at scale 2 the metric
// window [400, 900) becomes [100, 225).
void LODCullRecords::Set(std::size_t i, const LODCullRecord& record) {
    // Windows at a scale the bound does not serve never hold: the actor takes its own pass.
    const bool exact = m_Scale > 0 && m_Scale <= std::numeric_limits<float>::max();
    const auto bound = [&](float metric) {
        if (!exact)
            return std::numeric_limits<float>::quiet_NaN();
        return metric == std::numeric_limits<float>::infinity() ? m_InfinityBound
                                                                : LODModule::SquaredBound(metric, m_Scale);
    };
    const float values[kMembers] = {record.reference.x,      record.reference.y,       record.reference.z,
                                    bound(record.selectLow), bound(record.selectHigh), bound(record.assetLow),
                                    bound(record.assetHigh)};
    for (std::size_t m = 0; m < kMembers; ++m)
        m_Blocks[At(i, static_cast<Member>(m))] = values[m];
    SetFading(i, record.fading);
    m_FadeTimes[i] = record.fadeTime;
}

void LODCullRecords::Drop(std::size_t i) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    const float never[] = {inf, -inf, inf, -inf}; // no squared distance lies in [inf, -inf)
    for (std::size_t m = kSelectLow; m < kMembers; ++m)
        m_Blocks[At(i, static_cast<Member>(m))] = never[m - kSelectLow];
    // With the flag cleared, a later read of the fade time falls back to the actor's own copy. A
    // running sum must therefore be taken out before the drop, as ActorManager::DropCullRecord
    // does.
    SetFading(i, false);
}

LODPass LODPass::Make(Platform::Vector3 cameraPos, Platform::Vector3 computePos, float deltaTime) {
    return {cameraPos, computePos, deltaTime, LODModule::ScreenPercentScale(),
            deltaTime / GlobalDefine::_FadeTimeScale.load(std::memory_order_relaxed)};
}

LODActor::LODActor(std::uint32_t id, std::shared_ptr<Manifest> source) : Actor(id, std::move(source)) {
    m_LODActor = this;
}

// Level i is shown up to d = worldSize / heights[i] and its assets load from the previous level's
// distance less the bias, so neighbouring windows overlap. With size 10, heights 0.5 and 0.1, load
// bias 5 and unload bias 10, d is 20 and 100: level 0 gets switch 400 and window [0, 900), level 1
// gets switch 10000 and window [225, 12100). Levels from the ninth on get an empty mask and are
// never shown.
std::vector<LODValue> LODActor::MakeLODValues(float worldSize, const std::vector<float>& heights) {
    const float loadBias = GlobalDefine::LoadDitancesBias(), unloadBias = GlobalDefine::UnloadDitancesBias();
    std::vector<LODValue> values;
    float previous = 0;
    for (std::size_t i = 0; i < heights.size(); ++i) {
        const float d = worldSize / heights[i];
        const float load = std::max(previous - loadBias, 0.0f);
        values.push_back({false, static_cast<std::uint8_t>(i < 8 ? 1u << i : 0), d * d, load * load,
                          (d + unloadBias) * (d + unloadBias)});
        previous = d;
    }
    return values;
}

void LODActor::InitLODValues(Platform::Vector3 referencePoint, std::vector<LODValue> values) {
    DropCullRecord();
    m_WorldReferencePoint = referencePoint;
    m_LODValues = std::move(values);
    // The bit just past the last level stands for no level shown: two levels start with mask 4.
    m_ActivedLODMask = 1u << m_LODValues.size();
}

void LODActor::OnAwake() {
    Actor::OnAwake();
    // Decides which pass serves this actor; OnPreLOD and PostLOD test the flag in opposite ways,
    // so only one of them updates it.
    m_IsPreLOD = dynamic_cast<SceneLODEntity*>(sceneEntity.get()) != nullptr;
    UpdateAssetDistance(ActorManager::Instance().GetComputePos());
}

// Recomputes the asset windows from the current biases. The table stores squares, so the root is
// taken before a bias is applied; the switch distances stay, and assets follow at the next asset
// update.
void LODActor::SetDirty() {
    DropCullRecord();
    const float loadBias = GlobalDefine::LoadDitancesBias(), unloadBias = GlobalDefine::UnloadDitancesBias();
    for (std::size_t i = 0; i < m_LODValues.size(); ++i) {
        const float load = i == 0 ? 0 : std::max(std::sqrt(m_LODValues[i - 1].distance) - loadBias, 0.0f);
        m_LODValues[i].loadDistance = load * load;
        const float unload = std::sqrt(m_LODValues[i].distance) + unloadBias;
        m_LODValues[i].unloadDistance = unload * unload;
    }
}

void LODActor::OnPreLOD(Platform::Vector3 cameraPos, Platform::Vector3 computePos, float deltaTime) {
    if (m_IsPreLOD)
        UpdateLOD(LODPass::Make(cameraPos, computePos, deltaTime), false);
}

void LODActor::OnPostLOD(Platform::Vector3 cameraPos, Platform::Vector3 computePos, float deltaTime) {
    PostLOD(LODPass::Make(cameraPos, computePos, deltaTime));
}

void LODActor::PostLOD(const LODPass& pass) {
    if (m_IsPreLOD || !renderObject)
        return;
    // Out of view, the level and any fade stand still; only the assets keep following the compute
    // position.
    if (renderObject->IsVisible())
        UpdateLOD(pass, false);
    else
        UpdateAssetMetric(LODModule::ScaledPerspectiveDistance(m_WorldReferencePoint, pass.computePos, pass.scale));
}

void LODActor::UpdateLOD(Platform::Vector3 cameraPos, Platform::Vector3 computePos, float deltaTime, bool bForce) {
    UpdateLOD(LODPass::Make(cameraPos, computePos, deltaTime), bForce);
}

void LODActor::UpdateLOD(const LODPass& pass, bool bForce) {
    DropCullRecord();
    const float metric = LODModule::ScaledPerspectiveDistance(m_WorldReferencePoint, pass.cameraPos, pass.scale);
    if (m_IsVisible) {
        // Entities are told only when a fade starts or ends, or when forced. The steps between
        // change nothing but the time. An instant switch leaves m_Fade as it was, which is why the
        // cross-fade sets bForce through its reference.
        const AnimatedFade before = m_Fade;
        int index = 0;
        const std::uint32_t nShowMask = LODModule::IndexOfMetric(metric, m_LODValues, index);
        CalculateAnimatedCrossFade(pass.animationStep, nShowMask, bForce);
        if (bForce || m_Fade != before) {
            // A forced call can come before the selected level is ready. The entities then keep
            // what they show, and the return skips the asset step below as well.
            if (!IsAssetsReady(nShowMask)) {
                m_FadeTime = kNoFade;
                return;
            }
            for (std::size_t i = m_LODValues.size(); i-- > 0;) {
                auto& value = m_LODValues[i];
                const bool shown = (value.indexMask & m_ActivedLODMask) != 0;
                FadeState state = FadeState::kFadeNone;
                // During a fade the active mask holds both levels: going from mask 1 to mask 2 it
                // is 3, so level 0 fades out and level 1 fades in.
                if (m_Fade == AnimatedFade::kFade && shown)
                    state = value.indexMask != nShowMask ? FadeState::kFadeOut : FadeState::kFadeIn;
                SetLODSwitchFadeState(i, state);
                // This flag also shields the level's assets, since UpdateAssetMetric and
                // CullRecord skip visible levels.
                value.isVisible = shown;
            }
            SetLODVisible(m_ActivedLODMask);
        }
    }
    // The player is usually the camera: then the metric is the one just taken.
    const bool same = pass.computePos.x == pass.cameraPos.x && pass.computePos.y == pass.cameraPos.y &&
                      pass.computePos.z == pass.cameraPos.z;
    UpdateAssetMetric(same ? metric
                           : LODModule::ScaledPerspectiveDistance(m_WorldReferencePoint, pass.computePos, pass.scale));
}

std::uint32_t LODActor::CalculateFadeAndIndex(Platform::Vector3 cameraPos, float deltaTime, bool& bForce) {
    int index = 0;
    const std::uint32_t mask = LODModule::CalculateCurIndex(m_WorldReferencePoint, cameraPos, m_LODValues, index);
    CalculateAnimatedCrossFade(deltaTime / GlobalDefine::_FadeTimeScale.load(std::memory_order_relaxed), mask, bForce);
    return mask;
}

// Moves the active mask towards lodMask. A switch begins only once the old and the new level are
// both ready, and until then the old one stays. The call that starts a fade sets the time to 0
// without adding a step, and a level picked during the fade is taken over when the time reaches 1.
void LODActor::CalculateAnimatedCrossFade(float animationStep, std::uint32_t lodMask, bool& bForce) {
    DropCullRecord();
    if (!(animationStep > 0) || lodMask == m_ActivedLODMask) {
        m_Fade = AnimatedFade::kNode;
        return;
    }
    if (FadesInstantly()) {
        if (IsAssetsReady(lodMask | m_ActivedLODMask)) {
            m_ActivedLODMask = lodMask;
            m_Fade = AnimatedFade::kNode;
            m_FadeTime = 1;
            bForce = true;
        }
        return;
    }
    if (m_Fade == AnimatedFade::kNode) {
        if (IsAssetsReady(lodMask | m_ActivedLODMask)) {
            m_Fade = AnimatedFade::kFade;
            m_FadeTime = 0;
            m_ActivedLODMask |= lodMask;
        }
        return;
    }
    m_FadeTime += animationStep;
    if (m_FadeTime >= 1) {
        m_ActivedLODMask = lodMask;
        m_Fade = AnimatedFade::kNode;
    }
}

// Levels outside the mask, and entities that do not exist, do not hold it back; the bit for no
// level matches nothing and so counts as ready.
bool LODActor::IsAssetsReady(std::uint32_t nShowMask) const {
    for (std::size_t i = 0; i < m_LODValues.size(); ++i) {
        if ((m_LODValues[i].indexMask & nShowMask & 0xFFu) == 0)
            continue;
        if (sceneEntity && !sceneEntity->IsReady(i))
            return false;
        if (renderObject && !renderObject->IsReady(i))
            return false;
    }
    return true;
}

void LODActor::UpdateAssetDistance(Platform::Vector3 computePos) {
    UpdateAssetMetric(LODModule::CalculateScreenPercent(m_WorldReferencePoint, computePos));
}

// Retains each hidden level whose window contains the metric and releases the others. With windows
// [0, 900) and [225, 12100), a metric of 625 retains both levels, so the next one can load before
// the switch.
void LODActor::UpdateAssetMetric(float metric) {
    DropCullRecord();
    for (std::size_t i = 0; i < m_LODValues.size(); ++i) {
        const auto& value = m_LODValues[i];
        if (value.isVisible)
            continue;
        const bool retain = value.loadDistance <= metric && metric < value.unloadDistance;
        // Mostly the level is already where it should be: only the request bit is written, as Retain and Release
        // would.
        if (i < 8) {
            const std::uint32_t bit = 1u << i;
            if (retain == ((m_RetainedMask & bit) != 0)) {
                m_ReqLODMask = static_cast<std::uint8_t>(retain ? m_ReqLODMask | bit : m_ReqLODMask & ~bit);
                continue;
            }
        }
        if (retain)
            Retain(i);
        else
            Release(i);
    }
}

void LODActor::Retain(std::size_t lodIndex) {
    DropCullRecord();
    // The request bit is set even for a level already retained, because CheckRequestAssets clears
    // it after each answer.
    if (lodIndex < 8)
        m_ReqLODMask = static_cast<std::uint8_t>(m_ReqLODMask | (1u << lodIndex));
    // The entities retain at most once per level: asking again would only walk to them to find that out.
    if (lodIndex < 32 && (m_RetainedMask & (1u << lodIndex)))
        return;
    if (lodIndex < 32)
        m_RetainedMask |= 1u << lodIndex;
    if (sceneEntity)
        sceneEntity->RetainLOD(lodIndex);
    if (renderObject)
        renderObject->RetainLOD(lodIndex);
}

void LODActor::Release(std::size_t lodIndex) {
    DropCullRecord();
    if (lodIndex < 8)
        m_ReqLODMask = static_cast<std::uint8_t>(m_ReqLODMask & ~(1u << lodIndex));
    if (lodIndex < 32 && !(m_RetainedMask & (1u << lodIndex)))
        return;
    if (lodIndex < 32)
        m_RetainedMask &= ~(1u << lodIndex);
    if (sceneEntity)
        sceneEntity->ReleaseLOD(lodIndex);
    if (renderObject)
        renderObject->ReleaseLOD(lodIndex);
}

// Builds, in metric units, the ranges in which this actor's post-pass would change nothing. It
// reads m_FadeTime directly, so no live fading record may still hold the newer sum. A hidden actor
// keeps the unlimited selection window, as only its assets can change.
LODCullRecord LODActor::CullRecord(float computeMetric) const {
    constexpr float inf = std::numeric_limits<float>::infinity();
    LODCullRecord record{m_WorldReferencePoint, -inf, inf, -inf, inf};
    const std::size_t count = m_LODValues.size();
    if (!renderObject)
        return record; // the post-pass does nothing for it
    // Must come before the sorting, whose array has eight places.
    if (count > 8)
        return LODCullRecord::Dropped(m_WorldReferencePoint);
    // The level choice keeps the shown level while the metric selects it (and no fade runs): the number of switch
    // distances at or below the metric grows with it, so the metrics selecting level k lie between the k-th and
    // (k+1)-th smallest distance.
    // A cross-fade under way (in the fading mode) only sums its steps until the time reaches 1, whatever the
    // metric picks meanwhile.
    const bool instant = FadesInstantly();
    if (m_IsVisible && m_Fade == AnimatedFade::kFade && !instant && m_FadeTime >= 0 && m_FadeTime < 1) {
        record.fading = true;
        record.fadeTime = m_FadeTime;
    } else if (m_IsVisible) {
        float sorted[8];
        // A step of zero during a fade resets m_Fade but leaves two bits active. No single window
        // describes that, so the record gets an empty one below and the actor runs its own pass.
        bool ordered = m_Fade == AnimatedFade::kNode && std::has_single_bit(m_ActivedLODMask);
        for (std::size_t i = 0; i < count; ++i) {
            sorted[i] = m_LODValues[i].distance;
            ordered = ordered && !std::isnan(sorted[i]);
        }
        const auto shown = static_cast<std::size_t>(std::countr_zero(m_ActivedLODMask));
        if (ordered && shown <= count) {
            for (std::size_t i = 1; i < count; ++i) // at most eight: insertion
                for (std::size_t j = i; j > 0 && sorted[j] < sorted[j - 1]; --j)
                    std::swap(sorted[j], sorted[j - 1]);
            // With switch distances 400 and 10000, active mask 2 gives [400, 10000), and mask 4,
            // no level shown, gives [10000, inf).
            record.selectLow = shown > 0 ? sorted[shown - 1] : -inf;
            record.selectHigh = shown < count ? sorted[shown] : inf;
        } else {
            record.selectLow = inf;
            record.selectHigh = -inf;
        }
    }
    // The assets stay while each level that is not shown keeps its retain and request bits: a retained one while
    // the metric is in its load window, another while the metric stays on the side of the window it is on.
    for (std::size_t i = 0; i < count; ++i) {
        const auto& value = m_LODValues[i];
        if (value.isVisible)
            continue;
        // Bits compared in the masks: GCC 12 at -O2 got `bool != bool` of two shifted-out bits wrong here.
        const std::uint32_t bit = 1u << i;
        // Differing bits mean the next pass would still write the request bit, so nothing may be
        // skipped yet.
        if (((m_RetainedMask ^ m_ReqLODMask) & bit) != 0)
            return LODCullRecord::Dropped(m_WorldReferencePoint);
        if ((m_RetainedMask & bit) != 0) {
            record.assetLow = std::max(record.assetLow, value.loadDistance);
            record.assetHigh = std::min(record.assetHigh, value.unloadDistance);
        } else if (computeMetric < value.loadDistance) {
            record.assetHigh = std::min(record.assetHigh, value.loadDistance);
        } else if (computeMetric >= value.unloadDistance) {
            record.assetLow = std::max(record.assetLow, value.unloadDistance);
        } else {
            // Inside its window but not retained: the next pass would retain this level.
            return LODCullRecord::Dropped(m_WorldReferencePoint);
        }
    }
    return record;
}

// Must run before the state behind the record changes. The manager writes a running fade's time
// back into m_FadeTime; the index is kept, and a repeated drop leaves the time alone.
void LODActor::DropCullRecord() {
    if (m_CullRecord != kNoCullRecord)
        ActorManager::Instance().DropCullRecord(m_CullRecord, m_FadeTime);
}

float LODActor::FadeTime() const {
    return m_CullRecord != kNoCullRecord ? ActorManager::Instance().CullRecordFadeTime(m_CullRecord, m_FadeTime)
                                         : m_FadeTime;
}

void LODActor::OnAssetStandby(std::uint8_t lodIndex) {
    Actor::OnAssetStandby(lodIndex);
    CheckRequestAssets(lodIndex);
}

void LODActor::OnShadowAssetStandby() {
    Actor::OnShadowAssetStandby();
    // The call names no level, so every level with a request pending is checked.
    for (std::size_t i = 0; i < m_LODValues.size(); ++i)
        CheckRequestAssets(i);
}

void LODActor::CheckRequestAssets(std::size_t lodIndex) {
    if (lodIndex >= 8 || !(m_ReqLODMask & (1u << lodIndex)) || !IsAssetsReady(1u << lodIndex))
        return;
    // Cleared before the update, because UpdateLOD may set the bit again for a level that is
    // hidden and in its window; clearing afterwards would lose that request.
    m_ReqLODMask = static_cast<std::uint8_t>(m_ReqLODMask & ~(1u << lodIndex));
    auto& manager = ActorManager::Instance();
    // Uses the positions of the last culling update, as the worker does not read the camera.
    // Forcing it makes the entities take the newly ready level even when the fade state has not
    // changed.
    UpdateLOD(manager.CameraPos(), manager.GetComputePos(), Time::DeltaTime(), true);
}

void LODActor::SetLODVisible(std::uint32_t mask) {
    if (sceneEntity)
        sceneEntity->SetLODVisible(mask);
    if (renderObject)
        renderObject->SetLODVisible(mask);
}

void LODActor::SetLODSwitchFadeState(std::size_t lodIndex, FadeState fadeState) {
    if (sceneEntity)
        sceneEntity->SetLODSwitchFadeState(lodIndex, fadeState);
    if (renderObject)
        renderObject->SetLODSwitchFadeState(lodIndex, fadeState);
}

} // namespace ElvoraEngine
