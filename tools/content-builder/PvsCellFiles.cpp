/*
 * Turns a JSON description into baked visibility files, in memory or on disk. EncodePvsFiles walks
 * the "files" array and hands each item to Encode, which fills the descriptor for the item's
 * "kind" and lets the PVS writers or PVSMD5 produce the bytes. WritePvsFiles builds on it and only
 * adds the output. The functions share no state, and the result follows the order of the
 * description.
 */
#include "tools/content-builder/PvsCellFiles.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "world/pvs/PVSFiles.h"
#include "world/pvs/PVSMD5.h"

namespace Vorex::Tools::ContentBuilder {

namespace {

// Odd, so multiplying by it modulo 2^64 gives each cell index a different first word in Generated.
constexpr std::uint64_t kGolden = 0x9E3779B97F4A7C15ull;

// Takes either a plain list of ids or the short form {"block", "count"}, which numbers ids upward
// from the block's upper 32 bits. Block 2 with count 3 gives 8589934592, 8589934593 and
// 8589934594.
std::vector<std::int64_t> ManifestIds(const nlohmann::json& spec) {
    std::vector<std::int64_t> ids;
    if (spec.is_object()) {
        const std::int64_t block = spec.value("block", 0);
        const int count = spec.at("count").get<int>();
        for (int i = 0; i < count; ++i)
            ids.push_back((block << 32) | i);
        return ids;
    }
    for (const auto& v : spec)
        ids.push_back(v.get<std::int64_t>());
    return ids;
}

PVS::CellDesc Cell(const nlohmann::json& c) {
    PVS::CellDesc d;
    const auto& centre = c.at("center");
    d.center = {centre.at(0).get<float>(), centre.at(1).get<float>(), centre.at(2).get<float>()};
    d.sizeY = c.at("sizeY").get<float>();
    if (c.contains("words"))
        for (const auto& w : c.at("words"))
            d.words.push_back(w.get<std::uint64_t>());
    d.visibilityId = c.value("visibilityId", -1);
    return d;
}

// Fills rows of "columns" cells along x, then moves up one level; "columns" must not be 0, since
// it divides the index. With 4 columns and size 100, cell 5 is column 1 of level 1, centred at
// (150, 15, 50). The words depend on the cell and word index alone, so equal input gives equal
// cells.
std::vector<PVS::CellDesc> Generated(const nlohmann::json& g) {
    std::vector<PVS::CellDesc> cells;
    const int count = g.at("count").get<int>(), words = g.at("words").get<int>(), cols = g.at("columns").get<int>();
    const double size = g.at("cellSize").get<double>();
    for (int i = 0; i < count; ++i) {
        PVS::CellDesc d;
        const int col = i % cols, level = i / cols;
        d.center = {static_cast<float>(col * size + size / 2), static_cast<float>(5 + 10 * level),
                    static_cast<float>(size / 2)};
        d.sizeY = 10;
        for (int j = 0; j < words; ++j)
            d.words.push_back(std::uint64_t(i) * kGolden + std::uint64_t(j));
        cells.push_back(std::move(d));
    }
    return cells;
}

std::vector<std::uint8_t> Encode(const nlohmann::json& f) {
    const std::string kind = f.at("kind").get<std::string>();
    if (kind == "grid") {
        PVS::GridBaseDesc d;
        d.xCount = f.at("xCount").get<int>();
        d.zCount = f.at("zCount").get<int>();
        d.cellSize = f.at("cellSize").get<float>();
        d.startX = f.at("startX").get<float>();
        d.startZ = f.at("startZ").get<float>();
        d.manifestIds = ManifestIds(f.at("manifestIds"));
        d.server = f.value("server", false);
        // Each inner array becomes one column group, and an empty one still adds an empty group,
        // so later groups keep their positions.
        for (const auto& group : f.at("columns")) {
            d.columns.emplace_back();
            for (const auto& c : group)
                d.columns.back().push_back(Cell(c));
        }
        return PVS::WriteGridBaseFile(d);
    }
    if (kind == "streaming") {
        PVS::StreamingBaseDesc d;
        d.xCount = f.at("xCount").get<int>();
        d.zCount = f.at("zCount").get<int>();
        d.xBlockCount = f.at("xBlockCount").get<int>();
        d.zBlockCount = f.at("zBlockCount").get<int>();
        d.blockCellSize = f.at("blockCellSize").get<int>();
        d.blockSize = f.at("blockSize").get<float>();
        d.cellSize = f.at("cellSize").get<float>();
        d.startX = f.at("startX").get<float>();
        d.startZ = f.at("startZ").get<float>();
        d.manifestIds = ManifestIds(f.at("manifestIds"));
        return PVS::WriteStreamingBaseFile(d);
    }
    if (kind == "block") {
        std::vector<PVS::CellDesc> cells;
        if (f.contains("generate"))
            cells = Generated(f.at("generate"));
        else
            for (const auto& c : f.at("cells"))
                cells.push_back(Cell(c));
        return PVS::WriteBlockFile(cells);
    }
    if (kind == "md5")
        return PVS::PVSMD5::Encode(f.at("md5").get<std::string>());
    throw std::runtime_error("pvs description: unknown kind " + kind);
}

} // namespace

std::vector<PvsFile> EncodePvsFiles(const nlohmann::json& description) {
    std::vector<PvsFile> files;
    // The JSON library's exceptions do not derive from std::runtime_error, so missing keys and
    // wrong types are rethrown as one. The unknown-kind error from Encode is not a JSON exception
    // and passes through unchanged.
    try {
        for (const auto& f : description.at("files"))
            files.push_back({f.at("name").get<std::string>(), Encode(f)});
    } catch (const nlohmann::json::exception& e) {
        throw std::runtime_error(std::string("pvs description: ") + e.what());
    }
    return files;
}

std::vector<std::string> WritePvsFiles(const nlohmann::json& description, const std::string& outDir) {
    std::filesystem::create_directories(outDir);
    std::vector<std::string> names;
    // The whole description is encoded before the first file is opened, so a malformed one writes
    // no files, though the folder already exists by then.
    for (const auto& f : EncodePvsFiles(description)) {
        std::ofstream out(std::filesystem::path(outDir) / f.name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(f.bytes.data()), static_cast<std::streamsize>(f.bytes.size()));
        if (!out)
            throw std::runtime_error("pvs: cannot write " + f.name);
        names.push_back(f.name);
    }
    return names;
}

} // namespace Vorex::Tools::ContentBuilder
