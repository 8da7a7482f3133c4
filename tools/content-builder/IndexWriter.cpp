#include "tools/content-builder/IndexWriter.h"

#include "framework/core/filesystem/VFileIndex_generated.h"

namespace Vorex::Tools::ContentBuilder {

namespace FS = Vorex::Core::FileSystem;

std::vector<std::uint8_t> IndexWriter::Write(const std::vector<IndexContentFile>& contents,
                                             std::optional<std::int32_t> fileEntryCount) {
    flatbuffers::FlatBufferBuilder fbb(1024);
    std::int64_t total = 0;
    std::vector<flatbuffers::Offset<FS::VFileContentEntryFB>> contentOffsets;
    contentOffsets.reserve(contents.size());
    for (const IndexContentFile& content : contents) {
        std::vector<flatbuffers::Offset<FS::VFileEntryFB>> fileOffsets;
        fileOffsets.reserve(content.files.size());
        for (const IndexFile& file : content.files)
            fileOffsets.push_back(FS::CreateVFileEntryFB(fbb, fbb.CreateString(file.path), file.offset, file.length));
        total += static_cast<std::int64_t>(content.files.size());
        auto name =
            content.contentFile ? fbb.CreateString(*content.contentFile) : flatbuffers::Offset<flatbuffers::String>();
        contentOffsets.push_back(FS::CreateVFileContentEntryFB(fbb, name, fbb.CreateVector(fileOffsets)));
    }
    auto root = FS::CreateVFileContentFB(fbb, fbb.CreateVector(contentOffsets),
                                         fileEntryCount.value_or(static_cast<std::int32_t>(total)));
    FS::FinishVFileContentFBBuffer(fbb, root);
    return std::vector<std::uint8_t>(fbb.GetBufferPointer(), fbb.GetBufferPointer() + fbb.GetSize());
}

} // namespace Vorex::Tools::ContentBuilder
