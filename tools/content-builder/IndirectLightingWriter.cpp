#include "tools/content-builder/IndirectLightingWriter.h"

#include <fstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace Vorex::Tools::ContentBuilder {

std::string IndirectLightingWriter::ToJson(const IndirectLightingSource& s) {
    nlohmann::json hdr = nlohmann::json::array();
    for (const auto& v : s.hdrDecodeValues)
        hdr.push_back({{"x", v[0]}, {"y", v[1]}, {"z", v[2]}, {"w", v[3]}});
    const nlohmann::json record = {
        {"dayDirLightmaps", s.dayDirLightmaps},
        {"dayColorLightmaps", s.dayColorLightmaps},
        {"nightDirLightmaps", s.nightDirLightmaps},
        {"nightColorLightmaps", s.nightColorLightmaps},
        {"hdrDecodeValues", hdr},
        {"dayCubemaps", s.dayCubemaps},
        {"nightCubemaps", s.nightCubemaps},
        {"terrainCellInfo",
         {{"offset", {{"x", s.offset[0]}, {"y", s.offset[1]}}},
          {"sideLength", {{"x", s.sideLength[0]}, {"y", s.sideLength[1]}}},
          {"columnNum", s.columnNum},
          {"specCubeIndexes", s.specCubeIndexes}}},
    };
    return record.dump();
}

void IndirectLightingWriter::WriteFile(const IndirectLightingSource& source, const std::string& path) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << ToJson(source);
    if (!out)
        throw std::runtime_error("cannot write the indirect-lighting record " + path);
}

} // namespace Vorex::Tools::ContentBuilder
