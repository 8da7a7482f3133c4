#include "tools/content-builder/GrassFiles.h"

#include <limits>
#include <stdexcept>

#include "foliage/grass/FoliageDataFormat.h"

namespace Vorex::Tools::ContentBuilder {

namespace {

[[noreturn]] void Bad(const std::string& field, const std::string& problem) {
    throw std::runtime_error("grass description: " + field + " " + problem);
}

std::int64_t Int(const nlohmann::json& object, const std::string& path, const char* key, std::int64_t low,
                 std::int64_t high) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_number_integer())
        Bad(path + key, "is missing or not an integer");
    const auto v = it->get<std::int64_t>();
    if (v < low || v > high)
        Bad(path + key, "is outside " + std::to_string(low) + ".." + std::to_string(high));
    return v;
}

const nlohmann::json& Object(const nlohmann::json& parent, const char* key) {
    const auto it = parent.find(key);
    if (it == parent.end() || !it->is_object())
        Bad(key, "is missing or not an object");
    return *it;
}

} // namespace

std::vector<PackageFile> EncodeGrassFiles(const nlohmann::json& d) {
    namespace DF = Foliage::DataFormat;
    if (!d.is_object())
        Bad("the description", "is not an object");
    const auto guid = d.find("guid");
    if (guid == d.end() || !guid->is_string() || guid->get<std::string>().empty() ||
        guid->get<std::string>().find_first_of("/\\.") != std::string::npos)
        Bad("guid", "is missing or not a plain name");
    const auto layers = d.find("layers");
    if (layers == d.end() || !layers->is_array() || layers->empty() || layers->size() > 32)
        Bad("layers", "is missing or does not hold 1..32 records");
    const int res = static_cast<int>(Int(d, "", "resolution", 1, 1024));
    constexpr std::int64_t kWord = std::numeric_limits<std::uint32_t>::max();
    const auto lightmap = static_cast<std::uint32_t>(Int(d, "", "lightmap", 0, kWord));
    const auto shadowMask = static_cast<std::uint32_t>(Int(d, "", "shadowMask", 0, kWord));

    const auto& h = Object(d, "heights");
    const std::int64_t base = Int(h, "heights.", "base", -32766, 32766);
    const std::int64_t perX = Int(h, "heights.", "perX", -32766, 32766);
    const std::int64_t perZ = Int(h, "heights.", "perZ", -32766, 32766);
    DF::BasicsBlock basics;
    for (int z = 0; z <= res; ++z)
        for (int x = 0; x <= res; ++x) {
            const std::int64_t v = base + perX * x + perZ * z;
            if (v < -32766 || v > 32766)
                Bad("heights",
                    "leave the int16 range at sample (" + std::to_string(x) + ", " + std::to_string(z) + ")");
            basics.heights.push_back(static_cast<std::int16_t>(v));
            basics.lightmaps.push_back(lightmap);
            basics.shadowMasks.push_back(shadowMask);
        }

    const auto& c = Object(d, "cells");
    const auto tile = Int(c, "cells.", "layerTile", 1, res);
    const auto countBase = Int(c, "cells.", "countBase", 0, 255);
    const auto countPerX = Int(c, "cells.", "countPerX", 0, 255);
    const auto countPerZ = Int(c, "cells.", "countPerZ", 0, 255);
    const auto cycle = Int(c, "cells.", "countCycle", 1, 256 - countBase);
    const auto scale = static_cast<std::uint16_t>(Int(c, "cells.", "scale", 0, 65535));
    const auto layerCount = static_cast<std::int64_t>(layers->size());
    DF::DetailBlock detail;
    for (int z = 0; z < res; ++z)
        for (int x = 0; x < res; ++x) {
            detail.bitLayers.push_back(1u << ((x / tile + z / tile) % layerCount));
            detail.dataOffsets.push_back(static_cast<std::uint32_t>(detail.counts.size()));
            detail.counts.push_back(static_cast<std::uint8_t>(countBase + (countPerX * x + countPerZ * z) % cycle));
            detail.scales.push_back(scale);
        }

    std::vector<PackageFile> files;
    files.push_back({std::string("grass/") + DF::kFilePrefix + guid->get<std::string>() + DF::kFileSuffix,
                     DF::WriteFoliageData({basics}, {detail}, false)});
    for (std::size_t i = 0; i < layers->size(); ++i) {
        const auto& record = (*layers)[i];
        const std::string field = "layers[" + std::to_string(i) + "]";
        const auto name = record.is_object() ? record.find("m_Name") : record.end();
        if (!record.is_object() || name == record.end() || !name->is_string() || name->get<std::string>().empty() ||
            name->get<std::string>().find_first_of("/\\") != std::string::npos)
            Bad(field + ".m_Name", "is missing or not a plain name");
        const std::string text = record.dump(2) + "\n";
        files.push_back(
            {"grass/" + name->get<std::string>() + ".json", std::vector<std::uint8_t>(text.begin(), text.end())});
    }
    return files;
}

} // namespace Vorex::Tools::ContentBuilder
