// framework/core/filesystem/tests/AABAssetPackInfoWriter.h
//
// Writes the fast-follow pack table ("AABAssetPackInfoFB.txt", schema AABAssetPackInfoFB.fbs) as a build would:
// per pack its asset levels with resource names and, when given, the extracted size. Used by the setting's own
// tests, the subpackage extractor's fixtures and the fuzz seeds, so all of them read the same buffers.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <flatbuffers/flatbuffers.h>

#include "framework/core/filesystem/fb/AABAssetPackInfoFB_generated.h"

namespace Vorex::Testing {

struct AssetPackLevel {
    std::string name;
    std::vector<std::string> resNames;
    std::optional<std::int64_t> size; // absent: the field is left out of the buffer
};

struct AssetPackEntry {
    std::string name;
    std::vector<AssetPackLevel> levels;
};

inline std::vector<std::uint8_t> WriteAABAssetPackInfo(const std::vector<AssetPackEntry>& packs) {
    using namespace Vorex::Framework::Core::AAB;
    flatbuffers::FlatBufferBuilder b;
    std::vector<flatbuffers::Offset<AssetPackInfoFB>> packOffsets;
    for (const auto& pack : packs) {
        std::vector<flatbuffers::Offset<AssetLeveInfoFB>> levelOffsets;
        for (const auto& level : pack.levels) {
            auto names = b.CreateVectorOfStrings(level.resNames);
            auto levelName = b.CreateString(level.name);
            AssetLeveInfoFBBuilder lb(b);
            if (level.size)
                lb.add_Size(*level.size);
            lb.add_ResNames(names);
            lb.add_AssetLevel(levelName);
            levelOffsets.push_back(lb.Finish());
        }
        packOffsets.push_back(CreateAssetPackInfoFBDirect(b, pack.name.c_str(), &levelOffsets));
    }
    b.Finish(CreateAABAssetPackInfoFBDirect(b, &packOffsets));
    return {b.GetBufferPointer(), b.GetBufferPointer() + b.GetSize()};
}

} // namespace Vorex::Testing
