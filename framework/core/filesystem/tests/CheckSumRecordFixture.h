// framework/core/filesystem/tests/CheckSumRecordFixture.h
//
// Writes checksum records (the flatbuffer the file system reads) from a list of entries, for the tests of the
// writable package and its checker.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <flatbuffers/flatbuffers.h>

#include "framework/core/filesystem/fb/RedundantFileCheckSumInfo_generated.h"

namespace Vorex::Testing {

struct CheckSumEntry {
    std::string path;
    std::string sum;
    bool subPackage = false;
};

inline std::vector<std::uint8_t> CheckSumRecordBytes(const std::vector<CheckSumEntry>& entries) {
    using namespace Vorex::Core::FileSystem;
    flatbuffers::FlatBufferBuilder builder;
    std::vector<flatbuffers::Offset<RelativePath2CheckSumInfoFB>> infos;
    for (const auto& e : entries)
        infos.push_back(CreateRelativePath2CheckSumInfoFBDirect(builder, e.path.c_str(), e.sum.c_str(), e.subPackage));
    builder.Finish(CreateRedundantFileCheckSumInfoFBDirect(builder, &infos));
    return {builder.GetBufferPointer(), builder.GetBufferPointer() + builder.GetSize()};
}

} // namespace Vorex::Testing
