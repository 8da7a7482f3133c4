// shadow-cache/ConfigData.h
//
// ConfigData — the shadow cache's settings record ("Setting/ShadowCacheConfig", stored as JSON with these field
// names, in this order, with these defaults), its per-cascade record ShadowInfo, and ConfigDataManager, the
// owner of the run-time working copy every other part reads. ConfigData::Init builds a working copy from an
// asset: PCFSampleDistance, isBeingUsed and Debug_EditorPreview are not copied, and DynamicCascadeNum is clamped
// to 0..6 and to at most CascadeType (logged once). Accessors answer fixed fallbacks without a working copy;
// a second Init keeps the first asset. Loading checks the record's shape: a missing file, bad text, a missing
// field, a field of the wrong type or an out-of-range value gives one error naming the file and the field, and
// nothing of that file is used.
// `shaders` holds shader names (entry 0 names the blit-to-corner shader; an empty name is an empty entry).
// Threads: main thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "platform/json/JsonFields.h"
#include "shadow-cache/Singleton.h"

namespace ShadowCache {

enum class ERTSize : std::int32_t { _512 = 512, _1024 = 1024, _2048 = 2048, _4096 = 4096 };
enum class ECascadeType : std::int32_t { _1Cascade = 1, _2Cascade = 2, _4Cascade = 4, _5Cascade = 5, _6Cascade = 6 };
enum class ESoftShadowType : std::int32_t {
    None = 0,
    PCF_4Tap = 1,
    PCF_9Tap = 2,
    PCF_Rotated_Poisson = 3,
    TENT_3X3 = 4,
    TENT_5X5 = 5,
};
enum class EShadowCacheQuality : std::int32_t { Off = 0, Low = 1, Medium = 2, High = 3, Ultra = 4 };
enum class ETerrainTileType : std::int32_t {
    Cascade1 = 0,
    Cascade2 = 1,
    Cascade3 = 2,
    Cascade4 = 3,
    Cascade5 = 4,
    Cascade6 = 5
};

struct ShadowConst {
    static constexpr int MAX_CASCADE_COUNT = 6;
};
struct CommonConst {
    static constexpr int BOUND_POINT_NUM = 8;
    static constexpr int OBB_AXIS_NUM = 3;
};

class ShadowInfo {
public:
    ETerrainTileType tileType = ETerrainTileType::Cascade1;
    float radius = 1;
    float interval = 1;
    float shadowIntensity = 1;
    float depthBias = 0;
    float normalBias = 0;
    bool isBeingUsed = false;

    ShadowInfo() = default;
    explicit ShadowInfo(ETerrainTileType type) : tileType(type) {}
    // Takes everything but isBeingUsed.
    static std::shared_ptr<ShadowInfo> From(const ShadowInfo& other);

    bool Equals(const ShadowInfo* other) const;
    bool NotEquals(const ShadowInfo* other) const { return !Equals(other); }
    bool CopyValue(const ShadowInfo* other);
    void Release() {}

    static constexpr auto Fields() {
        return std::make_tuple(PLATFORM_JSON_FIELD(ShadowInfo, tileType), PLATFORM_JSON_FIELD(ShadowInfo, radius),
                               PLATFORM_JSON_FIELD(ShadowInfo, interval),
                               PLATFORM_JSON_FIELD(ShadowInfo, shadowIntensity),
                               PLATFORM_JSON_FIELD(ShadowInfo, depthBias), PLATFORM_JSON_FIELD(ShadowInfo, normalBias),
                               PLATFORM_JSON_FIELD(ShadowInfo, isBeingUsed));
    }
};

class ConfigData {
public:
    ERTSize RT_Size = ERTSize::_1024;
    ECascadeType CascadeType = ECascadeType::_4Cascade;
    std::int32_t DynamicCascadeNum = 0;
    ESoftShadowType SoftShadowType = ESoftShadowType::None;
    std::int32_t staticLayermask = 0;
    std::int32_t dynamicLayermask = 0;
    float depthBias = 0;
    float normalBias = 0;
    float shadowIntensity = 0;
    float SunMoveDuration = 22;
    float PCFSampleDistance = 0.5f;
    bool isBeingUsed = false;
    std::shared_ptr<std::vector<std::string>> shaders;
    std::shared_ptr<ShadowInfo> Cascade1ShadowInfo = std::make_shared<ShadowInfo>(ETerrainTileType::Cascade1);
    std::shared_ptr<ShadowInfo> Cascade2ShadowInfo = std::make_shared<ShadowInfo>(ETerrainTileType::Cascade2);
    std::shared_ptr<ShadowInfo> Cascade3ShadowInfo = std::make_shared<ShadowInfo>(ETerrainTileType::Cascade3);
    std::shared_ptr<ShadowInfo> Cascade4ShadowInfo = std::make_shared<ShadowInfo>(ETerrainTileType::Cascade4);
    std::shared_ptr<ShadowInfo> Cascade5ShadowInfo = std::make_shared<ShadowInfo>(ETerrainTileType::Cascade5);
    std::shared_ptr<ShadowInfo> Cascade6ShadowInfo = std::make_shared<ShadowInfo>(ETerrainTileType::Cascade6);
    bool SimulateSunMove = false;
    std::int32_t GizmosTypeFlag = 0;
    std::int32_t LogLevelFlag = 0;
    bool Debug_GeneratePerFrame = false;
    bool Debug_PerCascadeShadowIntensity = false;
    bool Debug_EditorPreview = false;
    bool ShowAdvancedParam = false;
    bool ShowDebugParam = false;
    bool ShowDeveloperOptions = false;
    std::string LightName = "sun";

    static constexpr const char* kBlitToCornerShaderName = "ShadowCache/BlitToCorner";
    static constexpr const char* kDynamicCascadeNumClamped = "ShadowCacheConfig: DynamicCascadeNum clamped to ";

    bool Init(const ConfigData* configData);
    void InitShaders();
    std::shared_ptr<ShadowInfo> GetShadowInfo(int index) const;
    // Only an array of exactly 6 entries is taken; any other is refused (false, logged, nothing changed).
    bool SetAllCascadeSize(const std::vector<float>* cascadeSizeArray);
    void Release();

    static constexpr auto Fields() {
        return std::make_tuple(
            PLATFORM_JSON_FIELD(ConfigData, RT_Size), PLATFORM_JSON_FIELD(ConfigData, CascadeType),
            PLATFORM_JSON_FIELD(ConfigData, DynamicCascadeNum), PLATFORM_JSON_FIELD(ConfigData, SoftShadowType),
            PLATFORM_JSON_FIELD(ConfigData, staticLayermask), PLATFORM_JSON_FIELD(ConfigData, dynamicLayermask),
            PLATFORM_JSON_FIELD(ConfigData, depthBias), PLATFORM_JSON_FIELD(ConfigData, normalBias),
            PLATFORM_JSON_FIELD(ConfigData, shadowIntensity), PLATFORM_JSON_FIELD(ConfigData, SunMoveDuration),
            PLATFORM_JSON_FIELD(ConfigData, PCFSampleDistance), PLATFORM_JSON_FIELD(ConfigData, isBeingUsed),
            PLATFORM_JSON_FIELD(ConfigData, shaders), PLATFORM_JSON_FIELD(ConfigData, Cascade1ShadowInfo),
            PLATFORM_JSON_FIELD(ConfigData, Cascade2ShadowInfo), PLATFORM_JSON_FIELD(ConfigData, Cascade3ShadowInfo),
            PLATFORM_JSON_FIELD(ConfigData, Cascade4ShadowInfo), PLATFORM_JSON_FIELD(ConfigData, Cascade5ShadowInfo),
            PLATFORM_JSON_FIELD(ConfigData, Cascade6ShadowInfo), PLATFORM_JSON_FIELD(ConfigData, SimulateSunMove),
            PLATFORM_JSON_FIELD(ConfigData, GizmosTypeFlag), PLATFORM_JSON_FIELD(ConfigData, LogLevelFlag),
            PLATFORM_JSON_FIELD(ConfigData, Debug_GeneratePerFrame),
            PLATFORM_JSON_FIELD(ConfigData, Debug_PerCascadeShadowIntensity),
            PLATFORM_JSON_FIELD(ConfigData, Debug_EditorPreview), PLATFORM_JSON_FIELD(ConfigData, ShowAdvancedParam),
            PLATFORM_JSON_FIELD(ConfigData, ShowDebugParam), PLATFORM_JSON_FIELD(ConfigData, ShowDeveloperOptions),
            PLATFORM_JSON_FIELD(ConfigData, LightName));
    }
};

// The preset a quality level writes into a settings record (radii into the six cascade records and, when given,
// into `radii`): see the quality table of the shell. Off changes nothing.
void ApplyQualityPreset(EShadowCacheQuality quality, ConfigData& config, std::vector<float>* radii = nullptr);

class ConfigDataManager : public Singleton<ConfigDataManager> {
public:
    static constexpr const char* DATA_DIR = "Packages/com.vexa.shadow-cache/Example/";
    static constexpr const char* CONFIG_PATH = "Packages/com.vexa.shadow-cache/Example/ShadowCacheConfig.asset";
    static constexpr const char* RESOURCES_FOLDER_CONFIG_PATH = "Setting/ShadowCacheConfig";
    // Prefix of every load error: "ShadowCacheConfig load failed: <file>: <field>: <what>".
    static constexpr const char* kLoadFailed = "ShadowCacheConfig load failed: ";

    bool Init(const ConfigData* configData);
    // The asset from the built-in resources, or null (the error is logged and kept in LastLoadError()).
    std::shared_ptr<ConfigData> LoadConfigDataFromResources();
    // The record in `text` read from `file`, checked for shape; null with `error` set when it is not one.
    static std::shared_ptr<ConfigData> ReadConfigData(std::string_view text, std::string_view file, std::string& error);
    const std::string& LastLoadError() const { return m_lastLoadError; }
    static bool ConfigExist();

    const ConfigData* GetConfigData() const { return m_configData.get(); }
    ConfigData* GetConfigData() { return m_configData.get(); }
    const std::vector<std::string>* Shaders() const { return m_configData ? m_configData->shaders.get() : nullptr; }
    int RTSize() const { return m_configData ? static_cast<int>(m_configData->RT_Size) : 1024; }
    int CascadeType() const { return m_configData ? static_cast<int>(m_configData->CascadeType) : 1; }
    int DynamicCascadeNum() const { return m_configData ? m_configData->DynamicCascadeNum : 1; }
    bool DynamicShadowEnabled() const { return m_configData && m_configData->DynamicCascadeNum > 0; }
    int StaticLayermask() const { return m_configData ? m_configData->staticLayermask : 0; }
    int DynamicLayermask() const { return m_configData ? m_configData->dynamicLayermask : 0; }
    int SoftShadow() const { return m_configData ? static_cast<int>(m_configData->SoftShadowType) : 0; }
    float ShadowIntensity() const { return m_configData ? m_configData->shadowIntensity : 0; }
    bool SimulateSunMove() const { return m_configData && m_configData->SimulateSunMove; }
    float SunMoveDuration() const { return m_configData ? m_configData->SunMoveDuration : 0; }
    float PCFSampleDistance() const { return m_configData ? m_configData->PCFSampleDistance : 0.5f; }
    int GizmosTypeFlag() const { return m_configData ? m_configData->GizmosTypeFlag : 0; }
    bool Debug_GeneratePerFrame() const { return m_configData && m_configData->Debug_GeneratePerFrame; }
    bool Debug_UsePerCascadeShadowIntensity() const {
        return m_configData && m_configData->Debug_PerCascadeShadowIntensity;
    }
    bool Debug_EditorPreview() const { return m_configData && m_configData->Debug_EditorPreview; }
    bool IsLogGeneralEnable() const { return m_configData && (m_configData->LogLevelFlag & 1) != 0; }
    bool IsLogWarningEnable() const { return m_configData && (m_configData->LogLevelFlag & 2) != 0; }
    bool IsLogErrorEnable() const { return m_configData && (m_configData->LogLevelFlag & 4) != 0; }
    std::shared_ptr<ShadowInfo> GetShadowInfo(int index) const {
        return m_configData ? m_configData->GetShadowInfo(index) : nullptr;
    }

    void SetRTSize(int value);
    void SetCascadeType(int value);
    void SetDynamicCascadeNum(int value);
    void SetSoftShadow(int value);
    void SetShadowIntensity(float value);
    void SetDebug_GeneratePerFrame(bool value);

    void OnDisable() override;

private:
    std::unique_ptr<ConfigData> m_configData;
    bool m_inited = false;
    std::string m_lastLoadError;
};

} // namespace ShadowCache
