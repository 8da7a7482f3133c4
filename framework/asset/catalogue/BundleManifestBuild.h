// framework/asset/catalogue/BundleManifestBuild.h
//
// The build side of the bundle manifest: assembles "vorexBundleManifest.txt" from a build's bundle list.
// Entries are written in ascending order of the UTF-8 bytes of their names, the order the runtime's lookup
// binary-searches, and the dependency indices are computed after that sort.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Vorex::Framework::Asset {

class AssetBundleManifestAssemble;

struct BundleManifestSourceEntry {
    std::string name;
    // The text form of the bundle's 128-bit content hash (Platform::Hash128::ToString).
    std::string hash;
    std::vector<std::string> dependencies;
};

class BundleManifestBuild {
public:
    static constexpr const char* kCrcMissing = "crc for bundle {0} doesn't exist";
    static constexpr const char* kUnknownDependency = "bundle {0} depends on {1}, which the build does not list";

    // The finished buffer. With `ifHash` off every Hash is the empty text; without `crcMap` every Crc is 0.
    // Raises VorexAssetException for a bundle that `crcMap` lacks or a dependency that the list lacks.
    static std::vector<std::uint8_t> Build(std::vector<BundleManifestSourceEntry> bundles, bool ifHash,
                                           const std::map<std::string, std::uint32_t>* crcMap);
    // The same from the merged source of several build folders. Its names come in UTF-16 order; the buffer holds
    // them in the UTF-8 byte order above all the same (the two differ for names with characters from U+E000 up
    // beside ones outside the basic plane, and the lookup needs the byte order).
    static std::vector<std::uint8_t> Build(const AssetBundleManifestAssemble& manifest, bool ifHash,
                                           const std::map<std::string, std::uint32_t>* crcMap);
};

} // namespace Vorex::Framework::Asset
