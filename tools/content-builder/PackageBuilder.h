// tools/content-builder/PackageBuilder.h
//
// PackageBuilder — writes a built-in package the way a release build lays it out: a zip archive like an
// installed application package, its content under "assets/"; optionally combined content files (packed
// files back to back, listed in the index "_vfileIndexV2.fb"), an install-time split archive for app-bundle
// builds, and a patch expansion file that holds content file 0 itself.
// Input is a folder description (PackageDescription: files by virtual path with their bytes and how each
// is stored, plus raw archive entries for anything outside "assets/") and where to write (PackageOptions).
// More kinds of built-in content (settings files, catalogues) are added as PackageFile or RawEntry items of
// the description by whoever produces them; the builder itself knows no file names but the index's.
// Errors: std::invalid_argument for a description that cannot be built (a packed path twice, a packed file
// over 4 GiB, split entries without a split archive), std::runtime_error from writing.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/content-builder/IndexWriter.h"

namespace Vorex::Tools::ContentBuilder {

enum class ArchivePart { Base, Split };

struct PackageFile {
    // Relative to the assets root; "\" is written as "/".
    std::string virtualPath;
    std::vector<std::uint8_t> bytes;
    // Packed into combined content file `contentFile` (and listed in the index), else a loose entry
    // "assets/" + virtualPath of archive `part`, deflated or stored as `deflate` says.
    bool packed = false;
    std::int32_t contentFile = 0;
    bool deflate = true;
    ArchivePart part = ArchivePart::Base;
};

struct ContentFileDescription {
    // Empty: "_vfileContent" + the content index.
    std::string name;
    // Release builds store content files, so that packed files are read with a seek.
    bool deflate = false;
    ArchivePart part = ArchivePart::Base;
};

// An archive entry written exactly as named (no "assets/" prefix, no checks).
struct RawEntry {
    std::string name;
    std::vector<std::uint8_t> bytes;
    bool deflate = true;
    ArchivePart part = ArchivePart::Base;
    // A folder entry (bytes ignored).
    bool directory = false;
};

struct PackageDescription {
    std::vector<PackageFile> files{};
    // By content index; content files used by `files` but not described here get the defaults.
    std::vector<ContentFileDescription> contentFiles{};
    std::vector<RawEntry> rawEntries{};
};

struct PackageOptions {
    // The base archive: the package (".apk") or a main expansion file (".obb").
    std::string basePath;
    // The install-time split archive; empty: none.
    std::string splitPath;
    // Content file 0 is written here as a plain file instead of into an archive; empty: none.
    std::string patchExpansionPath;
    // Writes "_vfileIndexV2.fb" (empty when nothing is packed) as a release build with combined content
    // files does.
    bool writeIndex = true;
    bool deflateIndex = true;
    ArchivePart indexPart = ArchivePart::Base;
    // Each packed file starts at a multiple of this many bytes of its content file (1: back to back).
    std::uint32_t packAlignment = 1;
};

struct PackageLayout {
    // Per content index, what the index lists.
    std::vector<IndexContentFile> contents;
    // The index as written; empty when none was.
    std::vector<std::uint8_t> index;
};

class PackageBuilder {
public:
    static PackageLayout Build(const PackageDescription& description, const PackageOptions& options);

    // Name of content file `index` when its description gives none.
    static std::string DefaultContentFileName(std::int32_t index);
};

} // namespace Vorex::Tools::ContentBuilder
