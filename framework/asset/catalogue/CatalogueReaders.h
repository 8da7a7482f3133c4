// framework/asset/catalogue/CatalogueReaders.h
//
// The catalogue buffers turned into the reader's tables, each buffer verified first (a catalogue may come from
// a hot update; generated accessors check no bounds). None when a buffer fails verification.
// Threads: pure functions.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "framework/asset/catalogue/AssetHashIndex.h"

namespace Vorex::Framework::Asset {

struct AssetMapTables {
    // Name hash of the lower-cased file name -> bundle; a later entry replaces an earlier one.
    AssetHashIndex hashToBundle;
    // Path -> bundle; none when the map has no path entries.
    std::optional<std::unordered_map<std::string, std::string>> pathToBundle;
    // Directory part of each path entry (as stored) -> the paths in it, in file order.
    std::unordered_map<std::string, std::vector<std::string>> folders;
    // Distinct bundle names seen.
    std::size_t bundleCount = 0;
};

class CatalogueReaders {
public:
    static std::optional<AssetMapTables> ReadAssetMap(std::span<const std::uint8_t> bytes);
    static std::optional<std::unordered_set<std::string>> ReadUnloadableList(std::span<const std::uint8_t> bytes);
    // The bundle-to-atlas list: each bundle with its atlases (none absent reads as no atlases).
    static std::optional<std::vector<std::pair<std::string, std::vector<std::string>>>>
    ReadBundle2Atlas(std::span<const std::uint8_t> bytes);
};

} // namespace Vorex::Framework::Asset
