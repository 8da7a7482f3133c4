/*
 * Builds the shadow maps for one of two layouts, publishes the numbers receivers sample them with,
 * and switches the matching keywords and blit material. Sizes and counts come from
 * ConfigDataManager, and per-cascade radii, biases and intensities from ShadowObjectManager, so
 * both must hold current values before an Init or change handler runs. Textures and computed
 * values go into global shader state at once, except the bias pairs and receiver matrices, which
 * are stored until asked for. The managers do not notify one another: a new cascade type has to be
 * passed to RTManager and ShaderVariableManager separately.
 */
#include "shadow-cache/RenderResources.h"

#include <algorithm>

#include "platform/render/Shader.h"
#include "platform/render/ShaderGlobals.h"
#include "shadow-cache/ConfigData.h"
#include "shadow-cache/ShadowCacheShell.h"
#include "shadow-cache/ShadowObject.h"

namespace ShadowCache {
namespace {

using Platform::ShaderGlobals;

void BindGlobal(int id, const RTManager::RT& rt) {
    ShaderGlobals::SetTexture(id, rt);
}

} // namespace

// ---- RTManager ------------------------------------------------------------------------------------------------

bool RTManager::Init(int rtSize, int cascadeType) {
    // An initialised manager ignores both arguments, so a new size or cascade type takes effect
    // only through the change handlers, which clear this flag first.
    if (m_inited)
        return true;
    auto& config = ConfigDataManager::Instance();
    auto atlas = CalculateStaticShadowRTSize(cascadeType, rtSize);
    bool result = false;
    if (ShadowCacheShell::IsSeparateRT) {
        // The outcome is kept in a flag instead of returned at once, so the binding and the
        // dynamic half still run when the static atlas could not be made.
        bool staticMade = InitRT(m_staticShadowRT, kStaticRTName, atlas[0], atlas[1]);
        SetStaticRTToShader(m_staticShadowRT);
        // The placeholder is made and cleared even while dynamic shadows are on, because
        // OnDynamicCascadeNumChanged binds it when the count later falls below one.
        InitRT(m_dynamicShadowRT1x1, kDynamicRT1x1Name, 1, 1);
        FlushWhiteRT();
        if (config.DynamicShadowEnabled()) {
            bool dynamicMade = InitDynamicShadowRT(config.DynamicCascadeNum(), rtSize);
            SetDynamicRTToShader(m_dynamicShadowRT);
            result = staticMade && dynamicMade;
        } else {
            SetDynamicRTToShader(m_dynamicShadowRT1x1);
            result = staticMade;
        }
    } else {
        bool atlasMade = InitRT(m_onScreenRT, kOnScreenRTName, atlas[0], atlas[1]);
        SetOnScreenRTToShader(m_onScreenRT);
        // The short circuit skips the off-screen maps when the atlas failed. The flag then stays
        // false, so a later Init tries both again.
        if (config.DynamicShadowEnabled())
            result = atlasMade && InitOffScreenRTs(rtSize, rtSize, Platform::RenderTextureFormat::Shadowmap);
        else
            result = atlasMade;
    }
    m_inited = result;
    return result;
}

bool RTManager::InitRT(RT& rt, const std::string& name, int width, int height, int sliceNum,
                       Platform::RenderTextureFormat format) {
    // An existing target counts as success whatever its size or format, so a caller that needs
    // other dimensions must release the old one first.
    if (rt)
        return true;
    rt = Utility::CreateRT(name, width, height, DEPTH_BIT, format, sliceNum);
    return rt != nullptr;
}

bool RTManager::InitOffScreenRTs(int width, int height, Platform::RenderTextureFormat format) {
    // All six slots are allocated whatever the count, so that every valid cascade index can be
    // used on the vector; a slot without a map holds null.
    if (!m_offScreenRTs)
        m_offScreenRTs = std::make_shared<std::vector<RT>>(kMaxCascade);
    // A setting of 8 is cut to 6. A setting of 0 or less runs the loop zero times and reports
    // success.
    int count = std::min(ConfigDataManager::Instance().DynamicCascadeNum(), kMaxCascade);
    for (int i = 0; i < count; ++i)
        if (!InitRT((*m_offScreenRTs)[i], OffScreenRTNames[i], width, height, 1, format))
            return false;
    return true;
}

bool RTManager::InitDynamicShadowRT(int dynamicCascadeNum, int size) {
    auto strip = CalculateDynamicShadowRTSize(dynamicCascadeNum, size);
    return InitRT(m_dynamicShadowRT, kDynamicRTName, strip[0], strip[1]);
}

void RTManager::FlushWhiteRT() {
    if (!m_dynamicShadowRT1x1)
        return;
    // The commands are submitted here by Execute and do not wait for a frame's command list, so
    // the buffer can go back to the pool straight afterwards.
    auto cmd = Platform::CommandBufferPool::Get(kFlushBufferName);
    cmd->SetRenderTarget(Platform::RenderTargetIdentifier(std::shared_ptr<Platform::Texture2D>(m_dynamicShadowRT1x1)));
    // Only the depth flag is passed, so the colour has no effect. The depth written depends on the
    // graphics API: 0 on OpenGL ES, 1 elsewhere.
    cmd->ClearRenderTarget(Platform::ClearFlag::Depth, Platform::Color{0, 0, 0, 0},
                           Utility::IsOpenGLESAPI() ? 0.0f : 1.0f);
    cmd->Execute();
    Platform::CommandBufferPool::Release(cmd);
}

void RTManager::SetStaticRTToShader(const RT& rt) {
    BindGlobal(ShaderID::_StaticShadowmap, rt);
}
void RTManager::SetDynamicRTToShader(const RT& rt) {
    BindGlobal(ShaderID::_DynamicShadowmap, rt);
}
void RTManager::SetOnScreenRTToShader(const RT& rt) {
    BindGlobal(ShaderID::_ShadowMapArray, rt);
}

std::array<int, 2> RTManager::CalculateStaticShadowRTSize(int cascadeType, int size) {
    // The first grid entry scales the width and the second the height: a grid of 3 by 2 with a
    // size of 1024 would give 3072 by 2048.
    auto grid = Utility::AtlasGrid(cascadeType);
    return {size * grid[0], size * grid[1]};
}

RTManager::RT RTManager::GetOffScreenRT(int cascadeIndex) const {
    // Null stands for an index outside 0 to 5 as well as for a slot whose map has not been made,
    // so callers must test the result.
    if (!m_offScreenRTs || cascadeIndex < 0 || cascadeIndex >= kMaxCascade)
        return nullptr;
    return (*m_offScreenRTs)[cascadeIndex];
}

void RTManager::OnCascadeTypeChanged(int cascadeType) {
    // Both steps must come before Init. With the old targets in place InitRT would keep their
    // dimensions, and with the flag still set Init would return at once. Init then binds the new
    // atlas over the released one.
    ReleaseAllRT();
    m_inited = false;
    Init(ConfigDataManager::Instance().RTSize(), cascadeType);
}

void RTManager::OnRTSizeChanged(int sizeEnum) {
    // Needs the same order as OnCascadeTypeChanged. Here the size comes from the caller and the
    // cascade type from the settings.
    ReleaseAllRT();
    m_inited = false;
    Init(sizeEnum, ConfigDataManager::Instance().CascadeType());
}

void RTManager::OnDynamicCascadeNumChanged(int dynamicCascadeNum) {
    int size = ConfigDataManager::Instance().RTSize();
    if (ShadowCacheShell::IsSeparateRT) {
        // The strip is count times size wide, so another count needs another target: going from 2
        // to 3 cascades at 1024 widens it from 2048 to 3072. The static atlas does not depend on
        // the count and stays.
        MemoryManager::ReleaseRT_Ref(m_dynamicShadowRT);
        if (dynamicCascadeNum < 1) {
            // With no strip left, the global is pointed at the placeholder from Init instead of
            // the released map.
            SetDynamicRTToShader(m_dynamicShadowRT1x1);
        } else {
            InitDynamicShadowRT(dynamicCascadeNum, size);
            SetDynamicRTToShader(m_dynamicShadowRT);
        }
        return;
    }
    if (!m_offScreenRTs)
        m_offScreenRTs = std::make_shared<std::vector<RT>>(kMaxCascade);
    // Off-screen maps are square and independent of the count, so those below it survive and only
    // the difference is made or released. Dropping from 4 to 2 keeps slots 0 and 1 and releases
    // the rest.
    int keep = std::clamp(dynamicCascadeNum, 0, kMaxCascade);
    for (int i = 0; i < keep; ++i)
        InitRT((*m_offScreenRTs)[i], OffScreenRTNames[i], size, size);
    for (int i = keep; i < kMaxCascade; ++i)
        MemoryManager::ReleaseRT_Ref((*m_offScreenRTs)[i]);
}

void RTManager::ReleaseOnScreenRT() {
    MemoryManager::ReleaseRT_Ref(m_onScreenRT);
}

void RTManager::ReleaseOffScreenRT() {
    MemoryManager::ReleaseRTArray_Ref(m_offScreenRTs);
}

void RTManager::ReleaseAllRT() {
    ReleaseOnScreenRT();
    ReleaseOffScreenRT();
    MemoryManager::ReleaseRT_Ref(m_staticShadowRT);
    MemoryManager::ReleaseRT_Ref(m_dynamicShadowRT);
    MemoryManager::ReleaseRT_Ref(m_dynamicShadowRT1x1);
}

void RTManager::OnDisable() {
    Singleton<RTManager>::OnDisable();
    ReleaseAllRT();
    // Without this a later Init would return true at once and build nothing.
    m_inited = false;
}

// ---- ShaderID -------------------------------------------------------------------------------------------------

int ShaderID::Id(const char* name) {
    return Platform::Shader::PropertyToID(name);
}

// ---- ShaderVariableManager ------------------------------------------------------------------------------------

void ShaderVariableManager::Init(int cascadeType, int rtSize, float sampleDistance, float shadowIntensity) {
    // The arrays must exist before the updates below, since UpdateBias returns without storing
    // anything while m_biasArray is null.
    m_forwardPassMatrixVPs = std::make_unique<std::vector<Platform::Matrix4x4>>(kMatrixCount, Platform::Matrix4x4{});
    m_biasArray = std::make_unique<std::vector<Platform::Vector2>>(RTManager::kMaxCascade);
    m_perCascadeShadowIntensity = std::make_unique<std::vector<float>>(kMatrixCount, 0.0f);
    m_unsafeSqrRadius1_4 = m_unsafeSqrRadius5_8 = m_sampleDistance = m_fadeParam = m_shadowCacheShadowmapSize = {};
    UpdateShadowObjectParam(cascadeType);
    UpdateFadeParam(cascadeType);
    UpdateSampleDistance(cascadeType, rtSize, sampleDistance);
    UpdateShadowIntensity(shadowIntensity);
    UpdateShadowmapSize(cascadeType, rtSize);
    UpdateBias(rtSize);
}

void ShaderVariableManager::UpdateShadowObjectParam(int cascadeType) {
    auto& objects = ShadowObjectManager::Instance();
    float previous = 0;
    for (int i = 0; i < RTManager::kMaxCascade; ++i) {
        const ShadowObject_Base* object = objects.GetShadowObject(i);
        // A missing object leaves its published values and the running radius untouched, so the
        // next inactive cascade is scaled from the last object that exists.
        if (!object)
            continue;
        bool active = i < cascadeType;
        // An inactive cascade's radius is pushed far out so receivers never pick it.
        SetUnsafeSqrRadius(i, active ? object->UnSafeSqrRadius() : 8.0f * previous);
        // Takes the object's own squared radius and not the value just published, so the factor of
        // 8 does not build up. With two active cascades and squared radii of 4, 16, 36 and 64,
        // indices 2 and 3 publish 8 * 16 = 128 and 8 * 36 = 288.
        previous = object->UnSafeSqrRadius();
        SetShadowIntensity(i, active ? object->ShadowIntensity() : 0.0f);
    }
}

void ShaderVariableManager::UpdateFadeParam(int cascadeType) {
    // The cascade type doubles as the number of active cascades, so one less is the index of the
    // last active one. Without an object there, the earlier fade stays.
    if (const ShadowObject_Base* object = ShadowObjectManager::Instance().GetShadowObject(cascadeType - 1))
        UpdateFadeParam(object->UnSafeSqrRadius());
}

void ShaderVariableManager::UpdateFadeParam(float fadeSqrRadius) {
    // Both limits are squared distances. A squared radius of 100 gives 90 and 100, which in plain
    // distance is about 9.49 to 10, roughly the outer 5 percent of the radius.
    m_fadeParam.x = 0.9f * fadeSqrRadius;
    m_fadeParam.y = fadeSqrRadius;
    ShaderGlobals::SetVector(ShaderID::_ShadowCacheFadeParam, m_fadeParam);
}

void ShaderVariableManager::UpdateSampleDistance(int cascadeType, int sizeEnum, float pcfSampleDistance) {
    bool single = cascadeType == static_cast<int>(ECascadeType::_1Cascade);
    int tileSize = Utility::CalculatePerCasacadeShadowmapSize(cascadeType, sizeEnum);
    float factor = single ? 1.0f : 0.5f;
    // A tile of 1000 texels and a filter distance of 2 give 0.002 with one cascade and 0.001 with
    // several. A tile size of zero gives 0 instead of a division by zero.
    float d = tileSize > 0 ? factor * ((1.0f / static_cast<float>(tileSize)) * pcfSampleDistance) : 0.0f;
    Platform::Vector4 s = Utility::CalculateCascadeRadiusScaleFactor();
    // The first lane takes the base distance unscaled; the other three multiply it by their
    // cascade's radius factor.
    m_sampleDistance = {d, d * s.y, d * s.z, d * s.w};
    ShaderGlobals::SetVector(ShaderID::_SampleDistance, m_sampleDistance);
}

void ShaderVariableManager::UpdateSampleDistanceForType(int cascadeType) {
    auto& config = ConfigDataManager::Instance();
    UpdateSampleDistance(cascadeType, config.RTSize(), config.PCFSampleDistance());
}
void ShaderVariableManager::UpdateSampleDistanceForSize(int sizeEnum) {
    auto& config = ConfigDataManager::Instance();
    UpdateSampleDistance(config.CascadeType(), sizeEnum, config.PCFSampleDistance());
}
void ShaderVariableManager::UpdateSampleDistance(float pcfSampleDistance) {
    auto& config = ConfigDataManager::Instance();
    UpdateSampleDistance(config.CascadeType(), config.RTSize(), pcfSampleDistance);
}

void ShaderVariableManager::UpdateShadowIntensity(float intensity) {
    ShaderGlobals::SetFloat(ShaderID::_ShadowIntensity, Utility::ReverseShadowIntensity(intensity));
}

void ShaderVariableManager::UpdateShadowmapSize(int cascadeType, int size) {
    auto wh = RTManager::CalculateStaticShadowRTSize(cascadeType, size);
    float w = static_cast<float>(wh[0]);
    float h = static_cast<float>(wh[1]);
    // The first two lanes hold the size of one texel and the last two the atlas size: 2048 by 1024
    // gives about 0.00049, 0.00098, 2048 and 1024.
    m_shadowCacheShadowmapSize = {1.0f / w, 1.0f / h, w, h};
    ShaderGlobals::SetVector(ShaderID::_ShadowCacheShadowmapSize, m_shadowCacheShadowmapSize);
}

void ShaderVariableManager::UpdateBias(int rtSize) {
    auto& objects = ShadowObjectManager::Instance();
    for (int i = 0; i < RTManager::kMaxCascade; ++i)
        if (const ShadowObject_Base* object = objects.GetShadowObject(i))
            UpdateBias(i, rtSize, object->Radius(), object->DepthBias(), object->NormalBias());
}

void ShaderVariableManager::UpdateBias(int cascadeIndex, int rtSize, float radius, float depthBias, float normalBias) {
    if (!m_biasArray || cascadeIndex < 0 || cascadeIndex >= RTManager::kMaxCascade || rtSize <= 0)
        return;
    // The width of one texel when the map spans the cascade's diameter: a radius of 10 at size
    // 1000 gives 0.02. A depth bias of 1 is then stored as 0.02, or as 0.05 with a soft filter.
    // The filter type is read now, so stored pairs follow a change of it only when this runs
    // again.
    float texel = 2.0f * radius / static_cast<float>(rtSize);
    Platform::Vector2 bias{texel * depthBias, texel * normalBias};
    // Soft filters sample wider, so they need a wider bias against acne.
    if (ConfigDataManager::Instance().SoftShadow() != static_cast<int>(ESoftShadowType::None)) {
        bias.x *= 2.5f;
        bias.y *= 2.5f;
    }
    (*m_biasArray)[cascadeIndex] = bias;
}

void ShaderVariableManager::UpdateBias(int cascadeIndex, float depthBias, float normalBias) {
    if (const ShadowObject_Base* object = ShadowObjectManager::Instance().GetShadowObject(cascadeIndex))
        UpdateBias(cascadeIndex, ConfigDataManager::Instance().RTSize(), object->Radius(), depthBias, normalBias);
}

Platform::Vector2 ShaderVariableManager::GetBias(int index) const {
    // Yields a zero pair for a bad index, before Init and after OnDisable.
    if (!m_biasArray || index < 0 || index >= RTManager::kMaxCascade)
        return {};
    return (*m_biasArray)[index];
}

void ShaderVariableManager::SetUnsafeSqrRadius(int index, float value) {
    if (index >= 0 && index < 4) {
        // Global vectors are sent whole, so the stored lanes keep the other cascades' radii when
        // one changes. Indices 0 to 3 land here, 4 and 5 in the second vector, and others are
        // ignored.
        float* lanes[4] = {&m_unsafeSqrRadius1_4.x, &m_unsafeSqrRadius1_4.y, &m_unsafeSqrRadius1_4.z,
                           &m_unsafeSqrRadius1_4.w};
        *lanes[index] = value;
        ShaderGlobals::SetVector(ShaderID::_UnsafeSqrRadius1_4, m_unsafeSqrRadius1_4);
    } else if (index == 4 || index == 5) {
        (index == 4 ? m_unsafeSqrRadius5_8.x : m_unsafeSqrRadius5_8.y) = value;
        ShaderGlobals::SetVector(ShaderID::_UnsafeSqrRadius5_8, m_unsafeSqrRadius5_8);
    }
}

void ShaderVariableManager::SetShadowIntensity(int cascadeIndex, float intensity) {
    // Made on demand, so an intensity can be set before Init and after OnDisable.
    if (!m_perCascadeShadowIntensity)
        m_perCascadeShadowIntensity = std::make_unique<std::vector<float>>(kMatrixCount, 0.0f);
    if (cascadeIndex >= 0 && cascadeIndex < kMatrixCount)
        (*m_perCascadeShadowIntensity)[cascadeIndex] = Utility::ReverseShadowIntensity(intensity);
    // The whole array is sent on each call, even when the index was out of range and nothing was
    // stored.
    ShaderGlobals::SetFloatArray(ShaderID::_PerCascadeShadowIntensity, *m_perCascadeShadowIntensity);
}

void ShaderVariableManager::SetForwardPassMatrixVP(int cascadeIndex, const Platform::Matrix4x4& matrix) {
    if (m_forwardPassMatrixVPs && cascadeIndex >= 0 && cascadeIndex < kMatrixCount)
        (*m_forwardPassMatrixVPs)[cascadeIndex] = matrix;
}

void ShaderVariableManager::SetForwardPassMatrixVpToShader(Platform::CommandBuffer* cmd) {
    // Matrices reach the shader only through this call, all seven together, so each
    // SetForwardPassMatrixVP must come before it to take part.
    if (!m_forwardPassMatrixVPs)
        return;
    if (cmd)
        cmd->SetGlobalMatrixArray(ShaderID::_MatrixVPArray, *m_forwardPassMatrixVPs);
    else
        ShaderGlobals::SetMatrixArray(ShaderID::_MatrixVPArray, *m_forwardPassMatrixVPs);
}

void ShaderVariableManager::UpdateRadius(const ShadowObject_Base* shadowObject) {
    if (!shadowObject)
        return;
    SetUnsafeSqrRadius(static_cast<int>(shadowObject->CascadeIndex()), shadowObject->UnSafeSqrRadius());
    // The fade follows the last active cascade alone: with a cascade type of 4, only a new radius
    // at index 3 moves it.
    if (ConfigDataManager::Instance().CascadeType() == static_cast<int>(shadowObject->CascadeIndex()) + 1)
        UpdateFadeParam(shadowObject->UnSafeSqrRadius());
}

void ShaderVariableManager::OnCascadeTypeChanged(int cascadeType) {
    UpdateShadowObjectParam(cascadeType);
    UpdateFadeParam(cascadeType);
    UpdateSampleDistanceForType(cascadeType);
}

void ShaderVariableManager::SetActiveCascadeCount(int count) {
    ShaderGlobals::SetInt(ShaderID::_StaticCascadeCount, count);
}

void ShaderVariableManager::SetDynamicCascadeCount(int count) {
    // The shader sees at least 1, even for a count of zero or less.
    ShaderGlobals::SetInt(ShaderID::_DynamicCascadeCount, count >= 2 ? count : 1);
}

void ShaderVariableManager::SetShadowcasterPassZTest(Platform::CommandBuffer* cmd, int ztest) {
    if (cmd)
        cmd->SetGlobalInt(ShadowCasterZTestID, ztest);
    else
        ShaderGlobals::SetInt(ShadowCasterZTestID, ztest);
}

void ShaderVariableManager::OnDisable() {
    Singleton<ShaderVariableManager>::OnDisable();
    // The other methods tolerate the freed arrays: bias and matrix writes are dropped, and
    // SetShadowIntensity makes its array again.
    m_forwardPassMatrixVPs.reset();
    m_biasArray.reset();
    m_perCascadeShadowIntensity.reset();
}

// ---- KeywordManager -------------------------------------------------------------------------------------------

bool KeywordManager::Init() {
    // One list object is shared by the soft entries, so closing the group through any of them
    // turns off the whole group.
    auto soft = std::make_shared<std::vector<std::string>>(
        std::vector<std::string>{SOFT_PCF_4TAP, SOFT_PCF_9TAP, SOFT_PCF_ROTATED_POISSON, SOFT_TENT3X3, SOFT_TENT5X5});
    m_kwInfoDic = std::make_unique<std::vector<std::pair<EKeyword, std::shared_ptr<KeywordInfo>>>>();
    auto add = [this](EKeyword keyword, const char* text, std::shared_ptr<std::vector<std::string>> group) {
        m_kwInfoDic->emplace_back(keyword, std::make_shared<KeywordInfo>(text, std::move(group)));
    };
    add(EKeyword::Soft_PCF_4Tap, SOFT_PCF_4TAP, soft);
    add(EKeyword::Soft_PCF_9Tap, SOFT_PCF_9TAP, soft);
    add(EKeyword::Soft_PCF_RotatedPoisson, SOFT_PCF_ROTATED_POISSON, soft);
    add(EKeyword::Soft_TENT_3X3, SOFT_TENT3X3, soft);
    // The entries from here on have no group, so turning one on leaves other keywords alone.
    add(EKeyword::SHADOW_CACHE_READ, SHADOW_CACHE_READ, nullptr);
    add(EKeyword::SHADOW_CACHE_WRITE, SHADOW_CACHE_WRITE, nullptr);
    add(EKeyword::SHADOW_CACHE_DEBUG, SHADOW_CACHE_DEBUG, nullptr);
    add(EKeyword::SHADOW_CACHE_SEPARATE_RT, SHADOW_CACHE_SEPARATE_RT, nullptr);
    return true;
}

KeywordInfo* KeywordManager::Find(EKeyword keyword) const {
    if (!m_kwInfoDic)
        return nullptr;
    for (auto& [key, info] : *m_kwInfoDic)
        if (key == keyword)
            return info.get();
    return nullptr;
}

void KeywordManager::SetKeywordState(EKeyword keyword, bool on, Platform::CommandBuffer* cmd) {
    KeywordInfo* info = Find(keyword);
    if (!info)
        return;
    // The group contains the keyword itself, so it must be closed before the switch below; in the
    // other order the keyword would end up off. Turning a keyword off leaves the rest of its group
    // as it is.
    if (on)
        CloseKeywordGroup(info->keywordList.get(), cmd);
    Utility::SetKeywordState(info->keywordStr, on, cmd);
}

void KeywordManager::CloseKeywordGroup(const std::vector<std::string>* list, Platform::CommandBuffer* cmd) {
    if (!list)
        return;
    for (const auto& text : *list)
        Utility::SetKeywordState(text, false, cmd);
}

void KeywordManager::CloseKeywordGroup(EKeyword keyword, Platform::CommandBuffer* cmd) {
    if (KeywordInfo* info = Find(keyword); info && info->keywordList && !info->keywordList->empty())
        CloseKeywordGroup(info->keywordList.get(), cmd);
}

void KeywordManager::SetSoftShadowKeyword(EKeyword keyword) {
    // Nothing is turned on for Soft_None. The 4-tap entry merely leads to the shared group, which
    // is then closed.
    if (keyword == EKeyword::Soft_None)
        CloseKeywordGroup(EKeyword::Soft_PCF_4Tap, nullptr);
    else
        SetKeywordState(keyword, true, nullptr);
}

void KeywordManager::CloseAllKeyword() {
    if (!m_kwInfoDic)
        return;
    for (auto& [key, info] : *m_kwInfoDic)
        if (info)
            Utility::SetKeywordState(info->keywordStr, false, nullptr);
}

void KeywordManager::OnDisable() {
    Singleton<KeywordManager>::OnDisable();
    // Must run while the table still exists, because the keyword names to turn off are read from
    // it.
    CloseAllKeyword();
    if (m_kwInfoDic)
        for (auto& entry : *m_kwInfoDic)
            MemoryManager::Release_IRel(entry.second);
    m_kwInfoDic.reset();
}

// ---- MaterialManager ------------------------------------------------------------------------------------------

bool MaterialManager::Init() {
    const std::vector<std::string>* shaders = ConfigDataManager::Instance().Shaders();
    // False only when the settings have no shader list. An empty list or a shader that is not
    // found still returns true, without making a material.
    if (!shaders)
        return false;
    if (!shaders->empty())
        if (auto shader = Platform::Shader::Find((*shaders)[0]))
            m_blitToCornerSMMat = std::make_shared<Platform::Material>(shader);
    return true;
}

void MaterialManager::OnDisable() {
    Singleton<MaterialManager>::OnDisable();
    MemoryManager::ReleaseMaterial(m_blitToCornerSMMat);
    m_blitToCornerSMMat.reset();
}

} // namespace ShadowCache
