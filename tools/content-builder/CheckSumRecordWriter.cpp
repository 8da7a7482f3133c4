#include "tools/content-builder/CheckSumRecordWriter.h"

#include <flatbuffers/flatbuffers.h>

#include "framework/core/filesystem/fb/RedundantFileCheckSumInfo_generated.h"
#include "tools/content-builder/Md5Hex.h"

namespace Vorex::Tools::ContentBuilder {

std::vector<std::uint8_t> CheckSumRecordWriter::Write(const std::vector<CheckSumEntry>& entries) {
    namespace FB = Vorex::Core::FileSystem;
    flatbuffers::FlatBufferBuilder builder;
    std::vector<flatbuffers::Offset<FB::RelativePath2CheckSumInfoFB>> infos;
    infos.reserve(entries.size());
    for (const auto& entry : entries) {
        auto path = builder.CreateString(entry.relativePath);
        auto sum = builder.CreateString(Md5Hex(entry.bytes));
        infos.push_back(FB::CreateRelativePath2CheckSumInfoFB(builder, path, sum, entry.isSubPackage));
    }
    builder.Finish(FB::CreateRedundantFileCheckSumInfoFB(builder, builder.CreateVector(infos)));
    return {builder.GetBufferPointer(), builder.GetBufferPointer() + builder.GetSize()};
}

} // namespace Vorex::Tools::ContentBuilder
