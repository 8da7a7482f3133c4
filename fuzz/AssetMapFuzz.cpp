// Feeds asset maps ("assetMapName.txt") to the catalogue reader, which verifies them before reading. Invariants:
// a buffer the verifier refuses gives no tables; tables that load list every path entry in the folder index under
// its directory part, and the folder index holds only paths the path map has.
#include <cstdint>
#include <string>
#include <vector>

#include "framework/asset/catalogue/AssetMapBundleFB_generated.h"
#include "framework/asset/catalogue/CatalogueReaders.h"
#include "fuzz/support/FuzzSupport.h"

using Vorex::Framework::Asset::CatalogueReaders;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> bytes(data, data + size);
    const auto tables = CatalogueReaders::ReadAssetMap(bytes);
    flatbuffers::Verifier verifier(bytes.data(), bytes.size());
    const bool valid = !bytes.empty() && Vorex::Framework::Asset::VerifyAssetMapBundleFBBuffer(verifier);
    Vorex::Fuzz::Check(tables.has_value() == valid, "the reader and the verifier disagree");
    if (!tables)
        return 0;
    for (const auto& [folder, paths] : tables->folders)
        for (const auto& path : paths) {
            Vorex::Fuzz::Check(tables->pathToBundle && tables->pathToBundle->contains(path),
                               "the folder index lists \"" + Vorex::Fuzz::Printable(path) + "\", the path map not");
            const auto slash = path.rfind('/');
            Vorex::Fuzz::Check((slash == std::string::npos ? std::string() : path.substr(0, slash)) == folder,
                               "a path is listed under another folder");
        }
    if (tables->pathToBundle)
        Vorex::Fuzz::Check(!tables->pathToBundle->empty(), "an empty path map exists");
    return 0;
}
