// quality-levels/PerformanceClassificationData.h
//
// The data of a performance data pack. PerformanceClassificationData is one level's entry: its shader level
// (an index 0..7 into the manager's shader-level list, 7 "PC" when made), a snapshot of the engine's quality
// values, the pipeline asset, the post-processing switches and the custom settings by name, in authored order.
// Its copy shares the snapshot, the pipeline reference and the settings, with dictionaries of its own.
// PerformanceClassificationDataPack is the asset: the entries by level name, in stored order, and the
// authoring-time preview choices. NamedList keeps a dictionary's authored order (application follows it).
//
// Stored form (record type kPackRecordType, JSON written by the content builder; RegisterPackRecordType makes
// bundles read it): {"leveledData": [{"key": "VeryLow", "value": {"shaderQuality": 1, "qualitySettingData": {...},
// "postProcessData": {"postProcessDict": [{"key": n, "value": {"name": n, "isActive": b}}]},
// "customSettingObjs": [{"key": "GrassSetting", "value": {"type": "GrassSetting", "name": ..., <fields>}}]}}]}.
// A null value is kept as a null entry (the pack is then not valid, and applying that level applies nothing).
// A bad shape (a member of the wrong type, a missing key, a setting type nobody registered, a shader level
// outside 0..7, a level key named twice) refuses the whole pack with a reason naming the field.
// Threads: main thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Object.h"
#include "platform/engine/QualitySettings.h"
#include "platform/render/PipelineShadows.h"
#include "platform/render/RenderPipeline.h"
#include "quality-levels/CustomSetting.h"
#include "quality-levels/PerformanceLevel.h"

namespace ArtCode::TATools {

// A dictionary of shared values in authored order; names compare exactly.
template <class V> class NamedList {
public:
    std::vector<std::pair<std::string, std::shared_ptr<V>>> entries;

    std::shared_ptr<V>* Find(const std::string& key) {
        for (auto& e : entries)
            if (e.first == key)
                return &e.second;
        return nullptr;
    }
    const std::shared_ptr<V>* Find(const std::string& key) const { return const_cast<NamedList*>(this)->Find(key); }
    bool Contains(const std::string& key) const { return Find(key) != nullptr; }
    // Replaces the value of a present key in place, else adds it last.
    void Set(const std::string& key, std::shared_ptr<V> value) {
        if (auto* have = Find(key))
            *have = std::move(value);
        else
            entries.emplace_back(key, std::move(value));
    }
    std::size_t size() const { return entries.size(); }
};

enum class TextureQuality : std::int32_t { FullRes = 0, HalfRes = 1, QuarterRes = 2, EighthRes = 3 };

// A snapshot of the engine's quality values.
struct QualitySettingData {
    TextureQuality textureQuality = TextureQuality::FullRes;
    Platform::AnisotropicFiltering anisotropicTextures = Platform::AnisotropicFiltering::Disable;
    bool realtimeReflectionProbes = false;
    bool billboardsFaceCameraPosition = false;
    float resolutionScalingFixedDPIFactor = 0;
    bool textureStreaming = false;
    Platform::ShadowmaskMode shadowmaskMode = Platform::ShadowmaskMode::Shadowmask;
    Platform::SkinWeights skinWeights = Platform::SkinWeights::OneBone;
    std::int32_t vSyncCount = 0;
    float lodBias = 0;
    std::int32_t maximumLodLevel = 0;
    std::int32_t particleRaycastBudget = 0;
    std::int32_t asyncUploadTimeSlice = 0;
    std::int32_t asyncUploadBufferSize = 0;
    bool asyncUploadPersistentBuffer = false;

    // Fills every field from the engine's current quality values.
    void Initialize();

    static constexpr auto Fields() {
        using Q = QualitySettingData;
        return std::make_tuple(
            PLATFORM_JSON_FIELD(Q, textureQuality), PLATFORM_JSON_FIELD(Q, anisotropicTextures),
            PLATFORM_JSON_FIELD(Q, realtimeReflectionProbes), PLATFORM_JSON_FIELD(Q, billboardsFaceCameraPosition),
            PLATFORM_JSON_FIELD(Q, resolutionScalingFixedDPIFactor), PLATFORM_JSON_FIELD(Q, textureStreaming),
            PLATFORM_JSON_FIELD(Q, shadowmaskMode), PLATFORM_JSON_FIELD(Q, skinWeights),
            PLATFORM_JSON_FIELD(Q, vSyncCount), PLATFORM_JSON_FIELD(Q, lodBias),
            PLATFORM_JSON_FIELD(Q, maximumLodLevel), PLATFORM_JSON_FIELD(Q, particleRaycastBudget),
            PLATFORM_JSON_FIELD(Q, asyncUploadTimeSlice), PLATFORM_JSON_FIELD(Q, asyncUploadBufferSize),
            PLATFORM_JSON_FIELD(Q, asyncUploadPersistentBuffer));
    }
};

struct UrpSettingData {
    std::shared_ptr<Platform::RenderPipelineAsset> renderPipeline;
    void Initialize() { renderPipeline = Platform::RenderPipelineSettings::CurrentPipeline(); }
};

struct PostProcessObject {
    PostProcessObject() = default;
    PostProcessObject(std::string name, bool isActive) : name(std::move(name)), isActive(isActive) {}
    std::string name;
    bool isActive = false;
    bool IsActive() const { return isActive; }
    void SetActive(bool on) { isActive = on; }

    static constexpr auto Fields() {
        return std::make_tuple(PLATFORM_JSON_FIELD(PostProcessObject, name),
                               PLATFORM_JSON_FIELD(PostProcessObject, isActive));
    }
};

struct PostProcessData {
    PostProcessData() = default;
    // A new dictionary holding the same objects.
    PostProcessData(const PostProcessData&) = default;
    NamedList<PostProcessObject> postProcessDict;
};

class PerformanceClassificationData {
public:
    // The number of shader levels minus one: "PC".
    static constexpr std::int32_t kDefaultShaderQuality = 7;

    PerformanceClassificationData();
    // Shares the snapshot, the pipeline reference and the settings; the dictionaries are new.
    PerformanceClassificationData(const PerformanceClassificationData& other);

    std::int32_t shaderQuality = kDefaultShaderQuality;
    std::shared_ptr<QualitySettingData> qualitySettingData;
    std::shared_ptr<UrpSettingData> urpSettingData;
    std::shared_ptr<PostProcessData> postProcessData;
    NamedList<CustomSetting> customSettingObjs;

    // Snapshot of the engine's quality values and the current pipeline.
    void Initialize();
};

struct PreviewSetting {
    TextureQuality textureQuality = TextureQuality::FullRes;
    PerformanceLevel shaderQuality = PerformanceLevel::VeryHigh;
    PerformanceLevel pipelineQuality = PerformanceLevel::VeryHigh;
    PerformanceLevel postProcessQuality = PerformanceLevel::VeryHigh;
    std::vector<std::pair<std::string, PerformanceLevel>> customSettingQualities;
};

class AdvancedUserSetting {};

class PerformanceClassificationDataPack : public Platform::ScriptableObject {
public:
    static constexpr const char* kPackRecordType = "PerformanceClassificationDataPack";

    explicit PerformanceClassificationDataPack(std::string name = "") : Platform::ScriptableObject(std::move(name)) {}

    NamedList<PerformanceClassificationData> leveledData;
    PreviewSetting previewSettings;

    // Adds a new entry under every level name (std::logic_error when one is present already: the pack must be
    // empty), then initialises every entry.
    void Initialize();

    // The pack stored in `json`; throws Platform::JsonException naming the field for a bad shape.
    static std::shared_ptr<PerformanceClassificationDataPack> FromJson(const std::string& assetName,
                                                                       std::string_view json);
    // Makes bundles read data assets of kPackRecordType (idempotent).
    static void RegisterPackRecordType();
};

} // namespace ArtCode::TATools
