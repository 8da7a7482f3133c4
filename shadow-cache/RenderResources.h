// shadow-cache/RenderResources.h
//
// What the shadow cache gives the receiving shaders: render targets, global shader values and global keywords,
// plus its one material.
// RTManager — makes, binds, resizes and releases the cached maps of the current layout (ShadowCacheShell::
// IsSeparateRT): an atlas "_OnScreenRT" bound to "_ShadowMapArray" with one off-screen map per dynamic cascade, or
// a static atlas "_StaticShadowRT" on "_StaticShadowmap" beside a dynamic strip "_DynamicShadowRT" (or the cleared
// 1 x 1 placeholder) on "_DynamicShadowmap". A failed Init keeps what it made and stays uninitialised, so the next
// Init makes only what is missing. Owns every target it makes.
// ShaderID — the property ids of the global values, taken once.
// ShaderVariableManager — computes and publishes the per-cascade values (radii, intensities, fade, sample
// distance, map size) and keeps the bias pairs and receiver matrices the passes send. Values stay published after
// OnDisable.
// KeywordManager — switches the keywords, closing a keyword's group before turning it on.
// MaterialManager — owns the blit-to-corner material (none when the settings' first shader is missing).
// Threads: main thread only; a command-list form takes effect when the list runs.
#pragma once
#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Matrix4x4.h"
#include "platform/render/CommandBuffer.h"
#include "platform/render/Material.h"
#include "platform/render/RenderTexture.h"
#include "shadow-cache/MemoryManager.h"
#include "shadow-cache/Singleton.h"
#include "shadow-cache/Utility.h"

namespace ShadowCache {

// A forward declaration is enough, since this header only passes pointers; the source file
// includes the full type to call its members.
class ShadowObject_Base;

// Two guards work together here: m_inited stops a repeated Init as a whole, while InitRT skips
// each target whose pointer is already set. Code that replaces targets has to deal with both.
class RTManager : public Singleton<RTManager> {
public:
    using RT = std::shared_ptr<Platform::RenderTexture>;
    // Depth precision that InitRT requests for every target, the 1 x 1 placeholder included.
    static constexpr int DEPTH_BIT = 16;
    // Also the length of the off-screen vector and of OffScreenRTNames. Raising it without adding
    // names would read past the end of that table.
    static constexpr int kMaxCascade = 6;
    static constexpr const char* kOnScreenRTName = "_OnScreenRT";
    static constexpr const char* kStaticRTName = "_StaticShadowRT";
    static constexpr const char* kDynamicRTName = "_DynamicShadowRT";
    static constexpr const char* kDynamicRT1x1Name = "_DynamicShadowRT_1x1";
    static constexpr const char* kFlushBufferName = "Flush Dynamic 1x1 RT";
    // Indexed by the zero-based cascade, while the names count from one: index 0 is
    // "_OffScreenCascade1RT".
    static inline const std::array<const char*, 6> OffScreenRTNames = {"_OffScreenCascade1RT", "_OffScreenCascade2RT",
                                                                       "_OffScreenCascade3RT", "_OffScreenCascade4RT",
                                                                       "_OffScreenCascade5RT", "_OffScreenCascade6RT"};

    // The size comes first here but second in CalculateStaticShadowRTSize. Both are plain ints, so
    // swapped arguments compile.
    bool Init(int rtSize, int cascadeType);
    // Fills the caller's slot in place. After a failure the slot holds null, so a later call tries
    // again.
    bool InitRT(RT& rt, const std::string& name, int width, int height, int sliceNum = 1,
                Platform::RenderTextureFormat format = Platform::RenderTextureFormat::Shadowmap);
    bool InitOffScreenRTs(int width, int height, Platform::RenderTextureFormat format);
    bool InitDynamicShadowRT(int dynamicCascadeNum, int size);
    void FlushWhiteRT();
    // The three binders change only global shader state and keep no record of the target, so they
    // must be called again whenever a target is replaced.
    static void SetStaticRTToShader(const RT& rt);
    static void SetDynamicRTToShader(const RT& rt);
    static void SetOnScreenRTToShader(const RT& rt);

    static std::array<int, 2> CalculateStaticShadowRTSize(int cascadeType, int size);
    // The combined atlas uses the same grid as the static one, so both layouts give a cascade type
    // the same map size.
    static std::array<int, 2> CalculateOnScreenRTSize(int cascadeType, int size) {
        return CalculateStaticShadowRTSize(cascadeType, size);
    }
    static std::array<int, 2> CalculateOffScreenRTSize(int size) { return {size, size}; }
    // One row of square tiles: 3 cascades at 1024 give 3072 by 1024.
    static std::array<int, 2> CalculateDynamicShadowRTSize(int count, int size) { return {count * size, size}; }

    // Returns a reference to the member, so a caller that keeps the reference sees later releases
    // and rebuilds. Copy the pointer to share ownership of the current target.
    const RT& GetOnScreenRT() const { return m_onScreenRT; }
    RT GetOffScreenRT(int cascadeIndex) const;
    const RT& GetStaticShadowRT() const { return m_staticShadowRT; }
    const RT& GetDynamicShadowRT() const { return m_dynamicShadowRT; }
    const RT& GetDynamicShadowRT1x1() const { return m_dynamicShadowRT1x1; }
    bool IsInited() const { return m_inited; }

    void OnCascadeTypeChanged(int cascadeType);
    void OnRTSizeChanged(int sizeEnum);
    // Unlike the two handlers above, this changes only the dynamic targets and leaves m_inited as
    // it is.
    void OnDynamicCascadeNumChanged(int dynamicCascadeNum);
    void ReleaseAllRT();
    void ReleaseOnScreenRT();
    void ReleaseOffScreenRT();
    void OnDisable() override;

private:
    // Set only when Init made the maps its layout needs; cleared by OnDisable and by the size and
    // type handlers.
    bool m_inited = false;
    RT m_onScreenRT;
    // Made on first use with one slot per possible cascade, so in the separate layout Init leaves
    // it null.
    std::shared_ptr<std::vector<RT>> m_offScreenRTs;
    RT m_staticShadowRT;
    RT m_dynamicShadowRT;
    RT m_dynamicShadowRT1x1;
};

// These ids are filled by static initialisers, so PropertyToID has to work before any manager is
// initialised. A shader must declare exactly the quoted text.
struct ShaderID {
    static int Id(const char* name);
    static inline const int _Matrix_VP = Id("_Matrix_VP");
    static inline const int _MatrixVPArray = Id("_MatrixVPArray");
    static inline const int _ShadowMapArray = Id("_ShadowMapArray");
    static inline const int _StaticShadowmap = Id("_StaticShadowmap");
    static inline const int _DynamicShadowmap = Id("_DynamicShadowmap");
    static inline const int _ShadowLightForwardDir = Id("_ShadowLightForwardDir");
    static inline const int _ShadowCacheBias = Id("_ShadowCacheBias");
    static inline const int _CascadeIndex = Id("_CascadeIndex");
    static inline const int _StaticCascadeCount = Id("_StaticCascadeCount");
    static inline const int _DynamicCascadeCount = Id("_DynamicCascadeCount");
    static inline const int _PerCascadeShadowIntensity = Id("_PerCascadeShadowIntensity");
    // The member and the shader property have different names here, as with _SampleDistance; the
    // quoted one counts.
    static inline const int _ShadowIntensity = Id("_ShadowCacheIntensity");
    static inline const int _UnsafeSqrRadius1_4 = Id("_UnsafeSqrRadius1_4");
    static inline const int _UnsafeSqrRadius5_8 = Id("_UnsafeSqrRadius5_8");
    static inline const int _SampleDistance = Id("_ShadowCacheSampleDistance");
    static inline const int _ShadowCacheShadowmapSize = Id("_ShadowCacheShadowmapSize");
    static inline const int _ShadowCachePlayerPos = Id("_ShadowCachePlayerPos");
    static inline const int _ShadowCacheFadeParam = Id("_ShadowCacheFadeParam");
};

class ShaderVariableManager : public Singleton<ShaderVariableManager> {
public:
    static constexpr const char* SHADOWCASTER_ZTEST = "G_ShadowCasterPassZTest";
    // Calls a function and reads no other static id, so it does not depend on the order in which
    // the statics are set up.
    static inline const int ShadowCasterZTestID = ShaderID::Id(SHADOWCASTER_ZTEST);
    // Length of both the matrix and the intensity array, one more than the six cascades.
    // UpdateShadowObjectParam fills slots 0 to 5, so intensity slot 6 stays zero until it is set
    // by index.
    static constexpr int kMatrixCount = 7;

    void Init(int cascadeType, int rtSize, float sampleDistance, float shadowIntensity);
    void UpdateShadowObjectParam(int cascadeType);
    void UpdateFadeParam(int cascadeType);
    // The argument type alone picks the overload: 4 is taken as a cascade type, 4.0f as a squared
    // radius.
    void UpdateFadeParam(float fadeSqrRadius);
    void UpdateSampleDistance(int cascadeType, int sizeEnum, float pcfSampleDistance);
    // This and the next method each take one int, so they need separate names where overloads
    // would clash. Each reads the values it is not given from the settings.
    void UpdateSampleDistanceForType(int cascadeType);
    void UpdateSampleDistanceForSize(int sizeEnum);
    void UpdateSampleDistance(float pcfSampleDistance);
    void UpdateShadowIntensity(float intensity);
    void UpdateShadowmapSize(int cascadeType, int size);
    void UpdateBias(int rtSize);
    void UpdateBias(int cascadeIndex, int rtSize, float radius, float depthBias, float normalBias);
    // Takes the radius from the cascade's shadow object and the map size from the settings;
    // without an object nothing is stored.
    void UpdateBias(int cascadeIndex, float depthBias, float normalBias);
    Platform::Vector2 GetBias(int index) const;
    void SetUnsafeSqrRadius(int index, float value);
    void SetShadowIntensity(int cascadeIndex, float intensity);
    void SetForwardPassMatrixVP(int cascadeIndex, const Platform::Matrix4x4& matrix);
    void SetForwardPassMatrixVpToShader(Platform::CommandBuffer* cmd);
    void UpdateRadius(const ShadowObject_Base* shadowObject);
    void OnCascadeTypeChanged(int cascadeType);
    void OnShadowIntensityChanged(int cascadeIndex, float intensity) { SetShadowIntensity(cascadeIndex, intensity); }
    static void SetActiveCascadeCount(int count);
    static void SetDynamicCascadeCount(int count);
    static void SetShadowcasterPassZTest(Platform::CommandBuffer* cmd, int ztest);
    // The depth test is a global value that stays until it is set again, so a pass that changes it
    // needs this call afterwards.
    static void ResetShadowcasterPassZTest(Platform::CommandBuffer* cmd) {
        SetShadowcasterPassZTest(cmd, Utility::kZTestLessEqual);
    }
    static void OnFeatureCreated() { SetShadowcasterPassZTest(nullptr, Utility::kZTestLessEqual); }
    void OnDisable() override;

    const Platform::Vector4& SampleDistance() const { return m_sampleDistance; }
    const Platform::Vector4& ShadowmapSize() const { return m_shadowCacheShadowmapSize; }

private:
    std::unique_ptr<std::vector<Platform::Matrix4x4>> m_forwardPassMatrixVPs;
    // Squared radii of cascades 0 to 3 in x to w. The next vector holds cascades 4 and 5 in x and
    // y, and its other lanes stay zero.
    Platform::Vector4 m_unsafeSqrRadius1_4{};
    Platform::Vector4 m_unsafeSqrRadius5_8{};
    std::unique_ptr<std::vector<float>> m_perCascadeShadowIntensity;
    // Depth bias in x and normal bias in y, already scaled by texel size. This class does not
    // publish them; they are read through GetBias.
    std::unique_ptr<std::vector<Platform::Vector2>> m_biasArray;
    Platform::Vector4 m_sampleDistance{};
    Platform::Vector4 m_fadeParam{};
    Platform::Vector4 m_shadowCacheShadowmapSize{};
};

// Pairs a keyword with the group it excludes. Entries of one group point to the same list object.
class KeywordInfo : public IRelease {
public:
    KeywordInfo(std::string text, std::shared_ptr<std::vector<std::string>> group)
        : keywordStr(std::move(text)), keywordList(std::move(group)) {}
    void Release() override {
        // Clearing empties the list for every entry that shares it, not just this one, so a group
        // can no longer be closed through its other members afterwards.
        if (keywordList)
            keywordList->clear();
        keywordList.reset();
    }
    std::string keywordStr;
    // Null for a keyword that belongs to no group.
    std::shared_ptr<std::vector<std::string>> keywordList;
};

class KeywordManager : public Singleton<KeywordManager> {
public:
    static constexpr const char* SHADOW_CACHE_WRITE = "SHADOW_CACHE_WRITE";
    static constexpr const char* SHADOW_CACHE_READ = "SHADOW_CACHE_READ";
    static constexpr const char* SOFT_PCF_4TAP = "SOFT_PCF_4TAP";
    static constexpr const char* SOFT_PCF_9TAP = "SOFT_PCF_9TAP";
    static constexpr const char* SOFT_PCF_ROTATED_POISSON = "SOFT_PCF_ROTATED_POISSON";
    static constexpr const char* SOFT_TENT3X3 = "SOFT_TENT3X3";
    static constexpr const char* SOFT_TENT5X5 = "SOFT_TENT5X5";
    static constexpr const char* SHADOW_CACHE_DEBUG = "SHADOW_CACHE_DEBUG";
    static constexpr const char* SHADOW_CACHE_SEPARATE_RT = "SHADOW_CACHE_SEPARATE_RT";
    static constexpr const char* _TWO_CASCADE = "_TWO_CASCADE";
    static constexpr const char* _FOUR_CASCADE = "_FOUR_CASCADE";
    static constexpr const char* _FIVE_CASCADE = "_FIVE_CASCADE";
    static constexpr const char* _SIX_CASCADE = "_SIX_CASCADE";

    bool Init();
    // A keyword without a table entry is ignored, so calls before Init have no effect.
    void SetKeywordState(EKeyword keyword, bool on, Platform::CommandBuffer* cmd = nullptr);
    static void CloseKeywordGroup(const std::vector<std::string>* list, Platform::CommandBuffer* cmd);
    void CloseKeywordGroup(EKeyword keyword, Platform::CommandBuffer* cmd);
    void SetSoftShadowKeyword(ESoftShadowType softShadowType) {
        SetSoftShadowKeyword(Utility::ConvertToEKeyword(softShadowType));
    }
    void SetSoftShadowKeyword(EKeyword keyword);
    void CloseAllKeyword();
    void OnDisable() override;

private:
    // Kept in filling order, which CloseAllKeyword walks.
    std::unique_ptr<std::vector<std::pair<EKeyword, std::shared_ptr<KeywordInfo>>>> m_kwInfoDic;
    // The table owns the result, which stays valid only until Init or OnDisable replaces or drops
    // the table.
    KeywordInfo* Find(EKeyword keyword) const;
};

class MaterialManager : public Singleton<MaterialManager> {
public:
    bool Init();
    // Can be null even after Init returned true, so test it before drawing.
    const std::shared_ptr<Platform::Material>& BlitToCornerMat() const { return m_blitToCornerSMMat; }
    void OnDisable() override;

private:
    std::shared_ptr<Platform::Material> m_blitToCornerSMMat;
};

} // namespace ShadowCache
