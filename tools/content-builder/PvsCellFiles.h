// tools/content-builder/PvsCellFiles.h
//
// PvsCellFiles — writes baked visibility files (grid base, streaming base, block files, server grids, MD5 records)
// from a JSON description, through the runtime's own format writer, so the sample world and the tests carry cell
// files the client reads. The description's form is the one tools' independent writer reads
// (world/pvs/tests/pvs_writer.py documents it); both give the same bytes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace Vorex::Tools::ContentBuilder {

struct PvsFile {
    std::string name;
    std::vector<std::uint8_t> bytes;
};

// Every file the description names, in order. Throws std::runtime_error on a malformed description.
std::vector<PvsFile> EncodePvsFiles(const nlohmann::json& description);
// Writes them into `outDir` (made when missing); returns their names.
std::vector<std::string> WritePvsFiles(const nlohmann::json& description, const std::string& outDir);

} // namespace Vorex::Tools::ContentBuilder
