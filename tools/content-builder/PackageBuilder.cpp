#include "tools/content-builder/PackageBuilder.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <stdexcept>
#include <unordered_set>

#include "framework/core/filesystem/VFileFormat.h"
#include "platform/io/FileSystem.h"
#include "tools/content-builder/ZipWriter.h"

namespace Vorex::Tools::ContentBuilder {

namespace {

namespace VFileFormat = Vorex::Core::FileSystem::VFileFormat;

std::string ForwardSlashes(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

std::string AssetEntry(const std::string& path) {
    return std::string(VFileFormat::kArchiveAssetsPrefix) + path;
}

} // namespace

std::string PackageBuilder::DefaultContentFileName(std::int32_t index) {
    return VFileFormat::kContentFilePrefix + std::to_string(index);
}

PackageLayout PackageBuilder::Build(const PackageDescription& description, const PackageOptions& options) {
    if (options.basePath.empty())
        throw std::invalid_argument("PackageBuilder: no base archive path");
    const std::uint32_t alignment = std::max<std::uint32_t>(options.packAlignment, 1);

    std::size_t contentCount = description.contentFiles.size();
    for (const PackageFile& file : description.files) {
        if (!file.packed)
            continue;
        if (file.contentFile < 0)
            throw std::invalid_argument("PackageBuilder: negative content file index for '" + file.virtualPath + "'");
        contentCount = std::max(contentCount, static_cast<std::size_t>(file.contentFile) + 1);
    }
    std::vector<ContentFileDescription> contentDescriptions(contentCount);
    std::copy(description.contentFiles.begin(), description.contentFiles.end(), contentDescriptions.begin());
    PackageLayout layout;
    layout.contents.resize(contentCount);
    for (std::size_t i = 0; i < contentCount; ++i) {
        if (contentDescriptions[i].name.empty())
            contentDescriptions[i].name = DefaultContentFileName(static_cast<std::int32_t>(i));
        layout.contents[i].contentFile = contentDescriptions[i].name;
    }

    // Packed files back to back (at the alignment) in description order.
    std::vector<std::vector<std::uint8_t>> contentBytes(contentCount);
    std::unordered_set<std::string> packedPaths;
    for (const PackageFile& file : description.files) {
        if (!file.packed)
            continue;
        std::string path = ForwardSlashes(file.virtualPath);
        if (!packedPaths.insert(path).second)
            throw std::invalid_argument("PackageBuilder: '" + path + "' is packed twice");
        if (file.bytes.size() > std::numeric_limits<std::uint32_t>::max())
            throw std::invalid_argument("PackageBuilder: '" + path + "' is too large to pack");
        std::vector<std::uint8_t>& bytes = contentBytes[static_cast<std::size_t>(file.contentFile)];
        bytes.resize((bytes.size() + alignment - 1) / alignment * alignment);
        IndexFile entry{path, bytes.size(), static_cast<std::uint32_t>(file.bytes.size())};
        bytes.insert(bytes.end(), file.bytes.begin(), file.bytes.end());
        layout.contents[static_cast<std::size_t>(file.contentFile)].files.push_back(std::move(entry));
    }

    ZipWriter base(options.basePath);
    std::unique_ptr<ZipWriter> split;
    if (!options.splitPath.empty())
        split = std::make_unique<ZipWriter>(options.splitPath);
    auto writerFor = [&](ArchivePart part, const std::string& what) -> ZipWriter& {
        if (part == ArchivePart::Base)
            return base;
        if (!split)
            throw std::invalid_argument("PackageBuilder: '" + what + "' belongs to a split archive, but none is set");
        return *split;
    };

    for (const PackageFile& file : description.files) {
        if (file.packed)
            continue;
        std::string name = AssetEntry(ForwardSlashes(file.virtualPath));
        writerFor(file.part, name).AddFile(name, std::span<const std::uint8_t>(file.bytes), file.deflate);
    }
    for (std::size_t i = 0; i < contentCount; ++i) {
        const ContentFileDescription& content = contentDescriptions[i];
        if (i == 0 && !options.patchExpansionPath.empty()) {
            // The patch expansion file is read at the packed files' offsets from its first byte.
            Platform::FileSystem::WriteAllBytes(options.patchExpansionPath, contentBytes[0]);
            continue;
        }
        std::string name = AssetEntry(content.name);
        writerFor(content.part, name).AddFile(name, std::move(contentBytes[i]), content.deflate);
    }
    if (options.writeIndex) {
        layout.index = IndexWriter::Write(layout.contents);
        std::string name = AssetEntry(VFileFormat::kIndexFileName);
        writerFor(options.indexPart, name).AddFile(name, std::vector<std::uint8_t>(layout.index), options.deflateIndex);
    }
    for (const RawEntry& raw : description.rawEntries) {
        ZipWriter& writer = writerFor(raw.part, raw.name);
        if (raw.directory)
            writer.AddDirectory(raw.name);
        else
            writer.AddFile(raw.name, std::span<const std::uint8_t>(raw.bytes), raw.deflate);
    }

    base.Close();
    if (split)
        split->Close();
    return layout;
}

} // namespace Vorex::Tools::ContentBuilder
