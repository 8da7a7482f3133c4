// time-of-day/environment/lighting/IndirectLighting.h
//
// Day and night indirect lighting. A scene is baked twice; its IndirectLightingInfo (a stored record, one per
// scene, under "DayNightSystem/GI/<scene>") lists the day and night lightmaps (colour and direction, by lightmap
// index), the probe cubemaps' HDR-decode values, the day and night reflection cubemaps (by probe index) and the
// terrain's 50 x 50 cell grid with one probe index per cell (the probe count meaning "none").
// The record is JSON with the stored field names (IndirectLightingRecord); textures are named, an empty name
// is a missing map. Reading checks the whole shape first: a missing, truncated or badly shaped record logs
// kRefused naming the file and the field and gives none, so nothing of it is applied.
// IndirectLightingManager switches lightmaps, probe cubemaps and light probes between day and night;
// ReflectionProbeManager assigns static renderers and terrain cells to reflection probes (the renderers'
// shaders read one cubemap index, "_SpecCubeIndex") and finds a moving object's index by one grid lookup,
// -1 for a position whose column or row lies outside the grid.
// LightmapConfig keeps a scene's day and night lightmap entries as flat texture lists for serialisation.
// Threads: main thread only.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/json/JsonFields.h"
#include "platform/render/LightmapSettings.h"
#include "platform/render/MaterialPropertyBlock.h"
#include "platform/render/ReflectionProbe.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture2D.h"

namespace Elvora {

// The stored form.
struct IndirectLightingRecord {
    struct Vector2Record {
        float x = 0, y = 0;
        static constexpr auto Fields() {
            return std::make_tuple(PLATFORM_JSON_FIELD(Vector2Record, x), PLATFORM_JSON_FIELD(Vector2Record, y));
        }
    };
    struct Vector4Record {
        float x = 0, y = 0, z = 0, w = 0;
        static constexpr auto Fields() {
            return std::make_tuple(PLATFORM_JSON_FIELD(Vector4Record, x), PLATFORM_JSON_FIELD(Vector4Record, y),
                                   PLATFORM_JSON_FIELD(Vector4Record, z), PLATFORM_JSON_FIELD(Vector4Record, w));
        }
    };
    struct TerrainCellRecord {
        Vector2Record offset, sideLength;
        std::int32_t columnNum = 0;
        std::vector<std::uint8_t> specCubeIndexes;
        static constexpr auto Fields() {
            return std::make_tuple(PLATFORM_JSON_FIELD(TerrainCellRecord, offset),
                                   PLATFORM_JSON_FIELD(TerrainCellRecord, sideLength),
                                   PLATFORM_JSON_FIELD(TerrainCellRecord, columnNum),
                                   PLATFORM_JSON_FIELD(TerrainCellRecord, specCubeIndexes));
        }
    };
    std::vector<std::string> dayDirLightmaps, dayColorLightmaps, nightDirLightmaps, nightColorLightmaps;
    std::vector<Vector4Record> hdrDecodeValues;
    std::vector<std::string> dayCubemaps, nightCubemaps;
    TerrainCellRecord terrainCellInfo;
    static constexpr auto Fields() {
        using R = IndirectLightingRecord;
        return std::make_tuple(PLATFORM_JSON_FIELD(R, dayDirLightmaps), PLATFORM_JSON_FIELD(R, dayColorLightmaps),
                               PLATFORM_JSON_FIELD(R, nightDirLightmaps), PLATFORM_JSON_FIELD(R, nightColorLightmaps),
                               PLATFORM_JSON_FIELD(R, hdrDecodeValues), PLATFORM_JSON_FIELD(R, dayCubemaps),
                               PLATFORM_JSON_FIELD(R, nightCubemaps), PLATFORM_JSON_FIELD(R, terrainCellInfo));
    }
};

struct TerrainCellInfo {
    Platform::Vector2 offset;
    Platform::Vector2 sideLength;
    std::int32_t columnNum = 0;
    std::vector<std::uint8_t> specCubeIndexes;
};

class IndirectLightingInfo : public Platform::ScriptableObject {
public:
    // {0}: the file, {1}: what is wrong ("<file>: <field>: ...").
    static constexpr const char* kRefused = "Indirect lighting record refused: {0}";
    using Resolve = std::function<std::shared_ptr<Platform::Object>(const std::string& name)>;

    std::vector<std::shared_ptr<Platform::Object>> dayDirLightmaps, dayColorLightmaps, nightDirLightmaps,
        nightColorLightmaps;
    std::vector<Platform::Vector4> hdrDecodeValues;
    std::vector<std::shared_ptr<Platform::Object>> dayCubemaps, nightCubemaps;
    TerrainCellInfo terrainCellInfo;

    // The record of `text` (the content of `file`), its names resolved; none, with `error` set, when its shape is
    // not whole.
    static std::shared_ptr<IndirectLightingInfo> Read(std::string_view text, std::string_view file,
                                                      const Resolve& resolve, std::string& error);
    // The same from a file on disk; a refusal is logged (kRefused).
    static std::shared_ptr<IndirectLightingInfo> Load(const std::string& path, const Resolve& resolve);
};

class IndirectLightingManager {
public:
    static constexpr const char* assetDirPath = "DayNightSystem/GI/";
    // The game's resource load by path (may give none).
    using LoadResource = std::function<std::shared_ptr<Platform::Object>(const std::string& path)>;

    static IndirectLightingManager& Instance();
    void SetLoader(LoadResource load) { _load = std::move(load); }

    void InitData(const std::string& sceneName);
    // One entry per lightmap index of the longer list (day or night), a map past the end of the shorter list
    // missing; none without info or maps.
    std::optional<std::vector<Platform::LightmapData>> GetLightmapDatas(bool day) const;
    // Probe i takes cubemap i; a probe past the end of the list keeps its texture.
    void SetReflectionProbesBakeTexture(const std::vector<std::shared_ptr<Platform::ReflectionProbe>>& probes,
                                        bool day) const;
    // One asynchronous re-tetrahedralise per change of day or night.
    void ChangeLightProbes(bool day);

    std::shared_ptr<IndirectLightingInfo> _indirectInfo;
    std::shared_ptr<Platform::Object> _dayLightProbes, _nightLightProbes;
    bool _lastStateIsDay = true;

private:
    LoadResource _load;
};

class ReflectionProbeManager {
public:
    static constexpr int ROW_NUM = 50;
    static constexpr int COLUMN_NUM = 50;
    static constexpr const char* SpecCubeIndexName = "_SpecCubeIndex";
    static constexpr const char* kNoCubemapArrays =
        "It's not supports CubemapArray Textures, don't call this function!";
    static int SpecCubeIndexID();

    struct BlendEntry {
        std::shared_ptr<Platform::ReflectionProbe> probe;
        float weight = 0;
    };

    static ReflectionProbeManager& Instance();

    static bool IsSupportsCubemapArray() { return false; }
    void SetCubmapArrays(const std::shared_ptr<Platform::Object>& day, const std::shared_ptr<Platform::Object>& night);
    void SetTerrainCellInfo(std::shared_ptr<TerrainCellInfo> info) { terrainCellInfo = std::move(info); }
    void SetProbesInScene(std::vector<std::shared_ptr<Platform::ReflectionProbe>> probes) {
        probesInScene = std::move(probes);
    }
    void OnSceneLoaded() {}
    void OnSceneExit();
    static void SetProbesActive(const std::vector<std::shared_ptr<Platform::ReflectionProbe>>& probes, bool active);
    static void SetProbesHDR(const std::vector<Platform::Vector4>& hdrDecodeValues);
    void SetRenderersCubemapIndex(const std::vector<std::shared_ptr<Platform::Renderer>>& renderers, int cubemapIndex);
    // 0 without cell info; -1 when the column or the row lies outside the grid or the cell outside the array.
    int GetCubemapIndex(Platform::Vector3 position) const;

    // The terrain's 50 x 50 cells, each taking the probe of largest overlap (ties to the lower index).
    static void CaculateTerrainCellsInfo(const Platform::Bounds& bounds, TerrainCellInfo& cellInfo,
                                         const std::vector<std::shared_ptr<Platform::ReflectionProbe>>& probes);
    // One probe index per renderer over every probe the engine knows (the probe count: none); none without probes.
    static std::optional<std::vector<int>>
    GetStaticRenderersCubemapIndexes(const std::vector<std::shared_ptr<Platform::Renderer>>& renderers);
    static void CalculateWeight(std::vector<BlendEntry>& entries, const std::vector<Platform::Bounds>& boxes,
                                const Platform::Bounds& mesh);

    Platform::MaterialPropertyBlock block;
    std::vector<std::shared_ptr<Platform::ReflectionProbe>> probesInScene;
    std::shared_ptr<Platform::Object> dayCubemapArray, nightCubemapArray;
    std::shared_ptr<TerrainCellInfo> terrainCellInfo;
    bool enableCubeMap = true;

    static std::vector<BlendEntry> effectProbes;
    static std::vector<Platform::Bounds> boundsIntersect;
    static std::vector<int> containMeshProbeIndex;
};

class LightmapConfig : public Platform::Behaviour {
public:
    std::vector<Platform::LightmapData> DaytimeLightmapDataList, NightLightmapDataList;
    std::vector<std::shared_ptr<Platform::Object>> _daytimeTextures, _nightTextures;

    bool IsDirty() const { return _isDirty; }
    void SetDirty() { _isDirty = true; }
    void ResetDirty() { _isDirty = false; }
    // The flat lists from the entries: colour, direction and shadow mask per entry.
    void OnBeforeSerialize();
    // An entry per three textures of the flat lists (a short tail is dropped); marks the config dirty.
    void OnAfterDeserialize();

private:
    bool _isDirty = false;
};

} // namespace Elvora
