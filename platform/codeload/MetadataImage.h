// platform/codeload/MetadataImage.h
//
// MetadataImage — the supplementary metadata of an ahead-of-time module as the content builder writes it and the
// hot-update runtime accepts it. Little-endian:
//
//   "VXAM"  u32 formatVersion (1)  u32 nameLength  name (UTF-8)  u32 sectionCount (at most kMaxSections)
//   then per section: u32 kind  u32 length  length bytes;  nothing after the last section
//
// CheckShape looks at the shape only (header, counts, lengths against the bytes there are); what a section
// means is the runtime's. A format: the builder writes with Write, the runtime checks with CheckShape.
// Threads: no shared state.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace Platform::CodeLoad {

// The runtime's answer to a metadata image; its values are those the code loading logs.
enum class LoadImageErrorCode : std::int32_t {
    OK = 0,
    BAD_IMAGE_FORMAT = 1,         // not a metadata image: wrong magic or shorter than its header
    UNSUPPORT_FORMAT_VERSION = 2, // a format version this runtime does not read
    INVALID_METADATA = 3,         // counts or lengths that run past the bytes, or bytes after the last section
    HOMOLOGOUS_ONLY_SUPPORT_AOT_ASSEMBLY = 4, // a name that is empty
};

// How supplementary metadata completes an ahead-of-time module.
enum class HomologousImageMode : std::int32_t { Consistent = 0, SuperSet = 1 };

struct MetadataSection {
    std::uint32_t kind = 0;
    std::vector<std::uint8_t> bytes;
};

struct MetadataImage {
    static constexpr char kMagic[4] = {'V', 'X', 'A', 'M'};
    static constexpr std::uint32_t kFormatVersion = 1;
    static constexpr std::uint32_t kMaxSections = 4096;

    std::string assemblyName;
    std::vector<MetadataSection> sections;

    std::vector<std::uint8_t> Write() const;
    // On OK, `out` (when given) holds the image read.
    static LoadImageErrorCode CheckShape(std::span<const std::uint8_t> bytes, MetadataImage* out = nullptr);
};

} // namespace Platform::CodeLoad
