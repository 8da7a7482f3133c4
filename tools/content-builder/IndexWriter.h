// tools/content-builder/IndexWriter.h
//
// IndexWriter — writes the combined-content index "_vfileIndexV2.fb" with FlatBufferBuilder and the
// schema the client reads (framework/core/filesystem/VFileIndex.fbs): root VFileContentFB, one
// VFileContentEntryFB per content file in content-index order, one VFileEntryFB per packed file in the
// given order. Finished without size prefix or file identifier. Scalars equal to their default (0) are
// not written, as the FlatBuffers builder does.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Vorex::Tools::ContentBuilder {

struct IndexFile {
    std::string path;
    std::uint64_t offset = 0;
    std::uint32_t length = 0;
};

struct IndexContentFile {
    // Relative to the package's assets root. None leaves the field out.
    std::optional<std::string> contentFile;
    std::vector<IndexFile> files;
};

class IndexWriter {
public:
    // `fileEntryCount` defaults to the real total of packed files.
    static std::vector<std::uint8_t> Write(const std::vector<IndexContentFile>& contents,
                                           std::optional<std::int32_t> fileEntryCount = std::nullopt);
};

} // namespace Vorex::Tools::ContentBuilder
