// tools/content-builder/IndirectLightingWriter.h
//
// IndirectLightingWriter — writes a scene's day and night indirect-lighting record (the per-scene record the
// environment reads from "DayNightSystem/GI/<scene>"): one JSON object with the stored field names
// "dayDirLightmaps", "dayColorLightmaps", "nightDirLightmaps", "nightColorLightmaps" (texture names by lightmap
// index, "" for a missing map), "hdrDecodeValues" ([{x, y, z, w}...]), "dayCubemaps", "nightCubemaps" (cubemap
// names by probe index) and "terrainCellInfo" ({"offset": {x, y}, "sideLength": {x, y}, "columnNum",
// "specCubeIndexes": [byte...]}, one probe index per cell, row by row).
// Errors: std::runtime_error naming the path when the file cannot be written.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Vorex::Tools::ContentBuilder {

struct IndirectLightingSource {
    std::vector<std::string> dayDirLightmaps, dayColorLightmaps, nightDirLightmaps, nightColorLightmaps;
    std::vector<std::array<float, 4>> hdrDecodeValues;
    std::vector<std::string> dayCubemaps, nightCubemaps;
    std::array<float, 2> offset{}, sideLength{};
    std::int32_t columnNum = 50;
    std::vector<std::uint8_t> specCubeIndexes;
};

class IndirectLightingWriter {
public:
    static std::string ToJson(const IndirectLightingSource& source);
    static void WriteFile(const IndirectLightingSource& source, const std::string& path);
};

} // namespace Vorex::Tools::ContentBuilder
