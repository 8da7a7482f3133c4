// tools/content-builder/SubpackageBuilder.h
//
// SubpackageBuilder — writes what a build delivers after install: chunk files made by concatenating resource
// files (bundles and other files), the required catalogue "SubpackageBundleInfo.txt" over the resources of the
// required tags, and for the optional tags the description "SubpackageOptionalTagDescInfo.txt" with one tag
// file "SubpackageOptionalTagInfo_{tag}.txt" each. A level's copies carry the "{level}_" prefix.
// Each tag's resources lie in chunk files of their own ("{chunkListName}_{n}.chunk"); a chunk is closed before it
// would pass `maxChunkSize`, which is kept well below the 4 GiB a catalogue record can reach. CRC-32 from zlib,
// stored signed. Names must be unique, non-empty and lie in exactly one kind of tag (required or optional):
// std::invalid_argument otherwise.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/content-builder/PackageBuilder.h"

namespace Vorex::Tools::ContentBuilder {

struct SubpackageResource {
    std::string name; // a bundle name, or a path relative to the writable package
    std::vector<std::uint8_t> bytes;
    bool isBundle = true;
    std::vector<std::string> tags; // required tags, or optional ones (never both)
};

struct SubpackageBuildDescription {
    std::vector<SubpackageResource> resources;
    std::vector<std::string> optionalTags; // the tags that go into tag files; every other tag is required
    std::string level;                     // empty: the default level
    std::string chunkListName = "chunklist";
    std::uint64_t maxChunkSize = std::uint64_t{1} << 30;
};

struct BuiltSubpackageFile {
    std::string name; // a chunk file name, or a settings file name ("SubpackageBundleInfo.txt", ...)
    std::vector<std::uint8_t> bytes;
};

struct BuiltSubpackage {
    std::vector<BuiltSubpackageFile> chunks;
    std::vector<BuiltSubpackageFile> catalogues; // under the settings folder
};

class SubpackageBuilder {
public:
    static constexpr const char* kChunkExtension = ".chunk";

    static BuiltSubpackage Build(const SubpackageBuildDescription& description);
    // The catalogues as built-in package files under "VorexSetting/".
    static std::vector<PackageFile> ToPackageFiles(const BuiltSubpackage& built);
    // Writes the chunk files into `folder` (created when missing).
    static void WriteChunks(const BuiltSubpackage& built, const std::string& folder);
    // The signed CRC-32 that the catalogues store.
    static std::int32_t Crc32(const std::vector<std::uint8_t>& bytes);
};

} // namespace Vorex::Tools::ContentBuilder
